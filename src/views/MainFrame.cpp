// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QChildEvent>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

#include "app/NameEncodings.h"
#include "app/Resource.h"
#include "app/StringTable.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "encodings/CodePageDetector.h"
#include "framework/ErrorGuard.h"
#include "framework/ShownText.h"
#include "views/FindField.h"
#include "views/LeftView.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {

namespace {
constexpr int kLeftPaneWidth = 200;
constexpr int kRecentFileTextLength = 30;
// Kept beside the recent-file list.
const QString kFrameSizeKey = QStringLiteral("Settings/FrameSize");
const QString kFrameMaximizedKey = QStringLiteral("Settings/FrameMaximized");
const QString kTreeWidthKey = QStringLiteral("Settings/TreeWidth");

} // namespace

CMainFrame::CMainFrame(CVantrelExplorerDoc& document)
    : FrameWindow(document, theApp.GetDocTemplate().m_strWindowTitle)
{
    setObjectName("mainFrame");
    // No accessible name: a screen reader reads the caption, archive's name and all.
    setWindowIcon(QApplication::windowIcon());

    OnCreateClient(document);
    OnCreate();
    OnUpdateFrameTitle();
    RestoreFrameSettings();
    connect(&document, &Document::viewsInitialised, this, &CMainFrame::OnDocumentShown);
}

void CMainFrame::OnDocumentShown()
{
    const bool archive = !GetDocument().GetPathName().isEmpty();
    m_pUnsnarvAllAction->setEnabled(archive);
}

CMainFrame::~CMainFrame()
{
    // Ended without closing (a signal): the size is kept all the same.
    if (isVisible())
        SaveFrameSettings();
}

void CMainFrame::RestoreFrameSettings()
{
    // The starting size comes before the first initial update, so the panes
    // already have their real widths then.
    const QSettings settings = theApp.ProfileSettings();
    const QSize saved = settings.value(kFrameSizeKey).toSize();
    const bool fresh = !saved.isValid() || saved.isEmpty();
    QSize size = fresh ? QSize(900, 600) : saved;
    // A first window leaves room around it; a kept one only has to fit the screen it opens on.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * (fresh ? 9 : 10) / 10);
    resize(size);
    if (settings.value(kFrameMaximizedKey, false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);

    // Lay the still hidden window out now: the list's first initial update
    // takes its column widths from the list's real width.
    layout()->activate();
    const int available = m_wndSplitter->width() - m_wndSplitter->handleWidth();
    int left = settings.value(kTreeWidthKey, kLeftPaneWidth).toInt();
    if (left <= 0 || left >= available)
        left = kLeftPaneWidth;
    m_wndSplitter->setSizes({left, qMax(1, available - left)});
    m_pRightView->parentWidget()->layout()->activate(); // the list inside its pane, too
}

void CMainFrame::SaveFrameSettings() const
{
    QSettings settings = theApp.ProfileSettings();
    const bool maximized = isMaximized();
    settings.setValue(kFrameSizeKey, maximized ? normalGeometry().size() : size());
    settings.setValue(kFrameMaximizedKey, maximized);
    settings.setValue(kTreeWidthKey, m_wndSplitter->sizes().value(0, kLeftPaneWidth));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveFrameSettings();
    FrameWindow::closeEvent(event);
}

void CMainFrame::ShowStatusMessage(const QString& text, int milliseconds)
{
    if (m_nOpenMenus > 0)
        return;
    SetStatusText(text);
    m_pMessageTimer->start(milliseconds);
}

std::unique_ptr<FrameWindow> CMainFrame::Create(Document& document)
{
    return std::make_unique<CMainFrame>(static_cast<CVantrelExplorerDoc&>(document));
}

void CMainFrame::OnCreateClient(CVantrelExplorerDoc& document)
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName("splitter");
    m_wndSplitter->setAccessibleName(QStringLiteral("Folders and files"));
    m_wndSplitter->setAccessibleDescription(QStringLiteral("The folder tree beside the file list; its handle "
                                                           "shares the width between them"));
    m_wndSplitter->setChildrenCollapsible(false);
    m_pLeftView = new CLeftView(document, m_wndSplitter);
    // The right pane: the find field, shown only while it is used, above the list.
    auto* rightPane = new QWidget(m_wndSplitter);
    rightPane->setObjectName("filePane");
    auto* rightLayout = new QVBoxLayout(rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_pFindField = new CFindField(rightPane);
    m_pFindField->hide();
    m_pRightView = new CVantrelExplorerView(document, rightPane);
    rightLayout->addWidget(m_pFindField);
    rightLayout->addWidget(m_pRightView, 1);
    connect(m_pFindField, &QLineEdit::textChanged, m_pRightView, &CVantrelExplorerView::FindFiles);
    connect(m_pFindField, &CFindField::escapePressed, this, &CMainFrame::CloseFind);
    connect(m_pFindField, &CFindField::downPressed, this, [this] { m_pRightView->setFocus(Qt::OtherFocusReason); });
    connect(m_pRightView, &CVantrelExplorerView::findEnded, this, &CMainFrame::HideFindField);
    m_wndSplitter->addWidget(m_pLeftView);
    m_wndSplitter->addWidget(rightPane);
    // The tree keeps its width when the window is resized; the list takes the rest.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({kLeftPaneWidth, qMax(1, width() - kLeftPaneWidth)});
    setCentralWidget(m_wndSplitter);
}

QMenu* CMainFrame::AddPopup(const QString& title, const QString& accessibleName)
{
    QMenu* menu = menuBar()->addMenu(title);
    menu->setAccessibleName(accessibleName);
    connect(menu, &QMenu::aboutToShow, this, [this] { OnMenuShown(true); });
    connect(menu, &QMenu::aboutToHide, this, [this] { OnMenuShown(false); });
    return menu;
}

void CMainFrame::OnCreate()
{
    menuBar()->setObjectName("menuBar");
    menuBar()->setAccessibleName(QStringLiteral("Menu bar"));

    m_pFileMenu = AddPopup(QStringLiteral("&File"), QStringLiteral("File"));
    m_pFileMenu->setObjectName("fileMenu");
    AddCommand(m_pFileMenu, ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"), QKeySequence(Qt::CTRL | Qt::Key_O));
    // The only way to the files at the archive's top level, which no tree folder lists.
    m_pUnsnarvAllAction = AddCommand(m_pFileMenu, ID_UNSNARV_ALL, QStringLiteral("Unsnarv &all to...\tCtrl+U"),
                                     QKeySequence(Qt::CTRL | Qt::Key_U));
    m_pUnsnarvAllAction->setObjectName("unsnarvAllAction");
    m_pUnsnarvAllAction->setEnabled(false);
    m_pFileMenu->addSeparator();
    m_pRecentPlace = m_pFileMenu->addAction(QStringLiteral("Letzte Datei"));
    m_pRecentPlace->setObjectName("recentFilePlace");
    m_pRecentPlace->setEnabled(false);
    m_pRecentPlace->setStatusTip(ResourcePrompt(ID_FILE_MRU_FIRST));
    m_pFileMenu->installEventFilter(this);
    m_pFileMenu->addSeparator();
    QAction* exit =
        AddCommand(m_pFileMenu, ID_APP_EXIT, QStringLiteral("&Exit\tCtrl+E"), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+Q ends a program on every Linux desktop; the menu keeps showing Ctrl+E.
    exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    connect(m_pFileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);

    QMenu* viewMenu = AddPopup(QStringLiteral("&View"), QStringLiteral("View"));
    viewMenu->setObjectName("viewMenu");
    m_pStatusBarAction = AddCommand(viewMenu, ID_VIEW_STATUS_BAR, QStringLiteral("Status&bar"));
    m_pStatusBarAction->setCheckable(true);
    m_pStatusBarAction->setChecked(true);
    AddNameEncodingMenu(viewMenu);
    viewMenu->addSeparator();
    QAction* find = AddCommand(viewMenu, ID_VIEW_FIND, QStringLiteral("&Find...\tCtrl+F"), QKeySequence::Find);
    find->setObjectName("findAction");

    QMenu* helpMenu = AddPopup(QStringLiteral("&Help"), QStringLiteral("Help"));
    helpMenu->setObjectName("helpMenu");
    AddCommand(helpMenu, ID_APP_ABOUT, QStringLiteral("&About VantrelExplorer...\tCtrl+A"),
               QKeySequence(Qt::CTRL | Qt::Key_A));

    // The menu bar makes its own popup for the menus that do not fit a narrow
    // window when it lays itself out; it gets its name as it comes.
    menuBar()->installEventFilter(this);

    // Keys without a menu item.
    AddCommand(nullptr, ID_NEXT_PANE, QStringLiteral("Next Pane"), QKeySequence(Qt::Key_F6));
    AddCommand(nullptr, ID_PREV_PANE, QStringLiteral("Previous Pane"), QKeySequence(Qt::SHIFT | Qt::Key_F6));

    m_wndStatusBar = statusBar();
    m_wndStatusBar->setObjectName("statusBar");
    m_wndStatusBar->setSizeGripEnabled(true);
    // The pane is a label that every prompt is written into (see event()), so
    // that what it shows is also what a screen reader reads from it.
    m_pIdleText = new QLabel(theApp.LoadString(IDS_IDLE_MESSAGE), m_wndStatusBar);
    m_pIdleText->setObjectName("statusText");
    m_pIdleText->setTextFormat(Qt::PlainText);
    m_wndStatusBar->addWidget(m_pIdleText, 1);
    // A label too, for the same reason; no accessible name, which would hide its text.
    m_pSelectionText = new QLabel(m_wndStatusBar);
    m_pSelectionText->setObjectName("selectionText");
    m_pSelectionText->setTextFormat(Qt::PlainText);
    m_wndStatusBar->addPermanentWidget(m_pSelectionText);
    connect(m_pRightView, &CVantrelExplorerView::summaryChanged, this,
            [this] { m_pSelectionText->setText(m_pRightView->SelectionSummary()); });
    m_pMessageTimer = new QTimer(this);
    m_pMessageTimer->setObjectName("statusMessageTimer");
    m_pMessageTimer->setSingleShot(true);
    connect(m_pMessageTimer, &QTimer::timeout, this, [this] {
        if (m_nOpenMenus == 0)
            SetStatusText(theApp.LoadString(IDS_IDLE_MESSAGE));
    });
}

void CMainFrame::AddNameEncodingMenu(QMenu* viewMenu)
{
    QMenu* menu = viewMenu->addMenu(QStringLiteral("Name &Encoding"));
    menu->setObjectName("nameEncodingMenu");
    menu->setAccessibleName(QStringLiteral("Name Encoding"));
    menu->menuAction()->setStatusTip(QStringLiteral("Choose how the names stored in archives are read."));
    connect(menu, &QMenu::aboutToShow, this, [this] { OnMenuShown(true); });
    connect(menu, &QMenu::aboutToHide, this, [this] { OnMenuShown(false); });
    // Checks the entry of the code page in force, whoever set it (-O or a choice).
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateNameEncodingMenu);
    m_pEncodingGroup = new QActionGroup(this);
    m_pEncodingGroup->setExclusive(true);
    for (const NameEncoding& encoding : NameEncodings()) {
        QAction* action = menu->addAction(QString::fromUtf8(encoding.menuText));
        action->setObjectName(QStringLiteral("encoding-%1").arg(QString::fromUtf8(encoding.codePage)));
        action->setCheckable(true);
        action->setStatusTip(QString::fromUtf8(encoding.prompt));
        action->setData(QString::fromUtf8(encoding.codePage));
        m_pEncodingGroup->addAction(action);
        const std::string codePage = encoding.codePage;
        connect(action, &QAction::triggered, this, [this, codePage] {
            // The folder the user was in stays selected when the new page still has it.
            const QModelIndex current = m_pLeftView->currentIndex();
            const std::optional<std::string> folder =
                current.isValid() ? std::optional(m_pLeftView->GetItemPath(current, "")) : std::nullopt;
            RunGuarded(theApp.GetMainWnd(), GuardContext::Command, [&] { theApp.SetNameEncoding(codePage); });
            if (folder)
                SelectTreeFolder(*folder);
        });
    }
    UpdateNameEncodingMenu();
}

void CMainFrame::SelectTreeFolder(const std::string& folderPath)
{
    // Paths, not the cut names, are compared: a double-byte name may hold the value of a backslash.
    const QAbstractItemModel* model = m_pLeftView->model();
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex item = model->index(row, 0, parent);
            const std::string path = m_pLeftView->GetItemPath(item, "");
            if (path == folderPath) {
                m_pLeftView->setCurrentIndex(item);
                m_pLeftView->scrollTo(item);
                return;
            }
            if (folderPath.starts_with(path))
                pending.push_back(item);
        }
    }
}

void CMainFrame::UpdateNameEncodingMenu()
{
    const CodePage& chosen = theApp.NameEncoding();
    const QString current = QString::fromStdString(chosen.Name());
    for (QAction* action : m_pEncodingGroup->actions()) {
        action->setChecked(action->data().toString() == current);
        if (action->data().toString() != QLatin1String("auto"))
            continue;
        // Automatic says what it chose for the archive that is open.
        QString text = QString::fromUtf8(NameEncodings().front().menuText);
        if (const CodePage& read = theApp.m_catalog.m_codePage; chosen.IsAuto() && !read.IsAuto())
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(DescribeCodePage(read)));
        action->setText(text);
    }
}

void CMainFrame::OnMenuShown(bool shown)
{
    // While a menu is open the pane shows the highlighted item's prompt and is
    // empty between items; "Ready" comes back when the menus close.
    m_nOpenMenus = qMax(0, m_nOpenMenus + (shown ? 1 : -1));
    if (!shown)
        m_pHoveredGrayed = nullptr;
    SetStatusText(m_nOpenMenus > 0 ? QString() : theApp.LoadString(IDS_IDLE_MESSAGE));
}

void CMainFrame::SetStatusText(const QString& text)
{
    m_pMessageTimer->stop(); // whatever comes next replaces a message
    if (m_pIdleText->text() != text)
        m_pIdleText->setText(text);
}

void CMainFrame::OnStatusTip(const QString& tip)
{
    if (tip.isEmpty() && m_pHoveredGrayed && m_pHoveredGrayed->isVisible())
        SetStatusText(m_pHoveredGrayed->statusTip());
    else if (m_nOpenMenus > 0 || !tip.isEmpty())
        SetStatusText(tip);
    else
        SetStatusText(theApp.LoadString(IDS_IDLE_MESSAGE));
}

bool CMainFrame::event(QEvent* event)
{
    // Instead of QMainWindow's temporary message, which the bar paints itself
    // and no accessibility interface reads.
    if (event->type() == QEvent::StatusTip) {
        OnStatusTip(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return FrameWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFileMenu && event->type() == QEvent::MouseMove) {
        QAction* over = m_pFileMenu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (over && (over->isEnabled() || over->isSeparator() || over->statusTip().isEmpty()))
            over = nullptr;
        if (over != m_pHoveredGrayed) {
            m_pHoveredGrayed = over;
            OnStatusTip(QString());
        }
    }
    if (watched == menuBar() && event->type() == QEvent::ChildPolished)
        if (auto* overflow = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child());
            overflow && overflow->accessibleName().isEmpty())
            overflow->setAccessibleName(QStringLiteral("More menus"));
    return FrameWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateRecentFileMenu()
{
    for (QAction* action : std::as_const(m_recentActions))
        delete action;
    m_recentActions.clear();

    const RecentFileList& recent = theApp.GetRecentFileList();
    m_pRecentPlace->setVisible(recent.IsEmpty());
    for (int i = 0; i < recent.Count(); ++i) {
        auto* action = new QAction(ShownText(recent.MenuText(i, kRecentFileTextLength)), this);
        const int id = ID_FILE_MRU_FIRST + i;
        action->setData(id);
        action->setStatusTip(ResourcePrompt(id));
        action->setToolTip(ShownText(recent[i]));
        connect(action, &QAction::triggered, this, [id] { theApp.ExecuteCommand(id); });
        m_pFileMenu->insertAction(m_pRecentPlace, action);
        m_recentActions.append(action);
    }
}

QList<View*> CMainFrame::Panes() const
{
    return {m_pLeftView, m_pRightView};
}

void CMainFrame::OnFind()
{
    m_pFindField->show();
    m_pFindField->setFocus(Qt::ShortcutFocusReason);
    m_pFindField->selectAll();
    if (!GetDocument().GetPath().empty())
        m_pRightView->PrepareFind();
}

void CMainFrame::CloseFind()
{
    HideFindField();
    m_pRightView->EndFind();
    m_pRightView->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::HideFindField()
{
    const QSignalBlocker quiet(m_pFindField);
    m_pFindField->clear();
    m_pFindField->hide();
}

void CMainFrame::ActivateNextPane(int step)
{
    const QList<View*> panes = Panes();
    const qsizetype current = panes.indexOf(GetActiveView());
    const qsizetype next = ((current < 0 ? 0 : current) + step + panes.size()) % panes.size();
    SetActiveView(panes[next]);
    panes[next]->Widget()->setFocus(Qt::OtherFocusReason);
}

bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case ID_APP_EXIT:
        close();
        return true;
    case ID_VIEW_STATUS_BAR:
    {
        const bool show = m_wndStatusBar->isHidden();
        m_wndStatusBar->setVisible(show);
        m_pStatusBarAction->setChecked(show);
    }
        return true;
    case ID_VIEW_FIND:
        OnFind();
        return true;
    case ID_NEXT_PANE:
        ActivateNextPane(1);
        return true;
    case ID_PREV_PANE:
        ActivateNextPane(-1);
        return true;
    default:
        return false;
    }
}

} // namespace vantrel
