// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FrameWindow.h"

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "framework/Application.h"
#include "framework/Document.h"
#include "framework/ShownText.h"
#include "framework/View.h"

namespace vantrel {

namespace {

// The paths as bytes: a URL keeps the bytes of a name that is not UTF-8 percent-
// encoded ("caf%E9.snarv"), which toLocalFile would turn into U+FFFD.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    return paths;
}

} // namespace

FrameWindow::FrameWindow(Document& document, QString windowTitle)
    : m_document(document), m_strWindowTitle(std::move(windowTitle))
{
    setAcceptDrops(true);
    connect(&document, &Document::titleChanged, this, &FrameWindow::OnUpdateFrameTitle);
    connect(qApp, &QApplication::focusChanged, this, &FrameWindow::OnFocusChanged);
}

FrameWindow::~FrameWindow()
{
    // The panes go with the base class; no focus change may ask for them then.
    disconnect(qApp, nullptr, this, nullptr);
}

void FrameWindow::SetActiveView(View* view)
{
    m_pActiveView = view;
}

void FrameWindow::OnFocusChanged(QWidget*, QWidget* now)
{
    for (View* view : Panes())
        if (now && (now == view->Widget() || view->Widget()->isAncestorOf(now)))
            m_pActiveView = view;
}

void FrameWindow::OnUpdateFrameTitle()
{
    // The title is the archive's file name, which anyone may have chosen.
    setWindowTitle(m_strWindowTitle + QStringLiteral(" - ") + ShownText(m_document.GetTitle()));
}

void FrameWindow::ActivateFrame()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void FrameWindow::InitialUpdateFrame()
{
    const QList<View*> panes = Panes();
    const bool first = !m_bShownDocument && !m_pActiveView && !panes.isEmpty();
    if (first)
        m_pActiveView = panes.constFirst();
    m_document.SendInitialUpdate();
    OnUpdateFrameTitle();
    if (first)
        m_pActiveView->Widget()->setFocus(Qt::OtherFocusReason);
    m_bShownDocument = true;
}

void FrameWindow::ShowStatusMessage(const QString&, int)
{
}

bool FrameWindow::OnCommand(int)
{
    return false;
}

QAction* FrameWindow::AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    const QString prompt = Application::Instance()->LoadString(id);
    action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [id] { Application::Instance()->ExecuteCommand(id); });
    if (menu)
        menu->addAction(action);
    else
        addAction(action);
    return action;
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void FrameWindow::closeEvent(QCloseEvent* event)
{
    if (!m_document.SaveModified()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void FrameWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has finished, so the program the files came from is
    // not kept waiting through the loads and any message box.
    QTimer::singleShot(0, this, [paths] {
        if (Application* app = Application::Instance())
            app->OpenDroppedFiles(paths);
    });
}

} // namespace vantrel
