// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files from the list: a double-click or Enter on a row copies the
// stored file into a folder of the window's own and hands the copy to the
// desktop's application for its type, or to one the user chooses ("Open With...").
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QMessageBox>
#include <QMimeType>
#include <QPushButton>

#include "app/DesktopOpener.h"
#include "app/FileListView.h"
#include "app/ListItemRange.h"
#include "app/OpenWithDialog.h"
#include "app/OpenedFiles.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "framework/ErrorGuard.h"
#include "framework/FrameWindow.h"
#include "framework/ShownText.h"
#include "framework/WaitCursor.h"
#include "unpack/OpenedCopy.h"

namespace vantrel {

namespace {

// More rows than this are opened only once the user has said so: each one
// starts an application.
constexpr std::size_t kOpenWithoutAsking = 10;

// Each opened file gets a fresh folder of its own beside the skeleton, so that
// two rows of one name, or one row opened twice, never share a copy.
const std::string kOpenedFolderPrefix = "opened-";

QWidget* MainWindow() { return theApp.GetMainWnd(); }

QString Quoted(const std::string& storedName)
{
    return QLatin1Char('"') + ShownText(theApp.m_catalog.m_codePage.ToUtf8(storedName)) + QLatin1Char('"');
}

/// "PNG image, image/png"
QString TypeText(const QMimeType& type)
{
    return type.comment().isEmpty() ? type.name() : type.comment() + QStringLiteral(", ") + type.name();
}

bool AskToOpen(std::size_t count)
{
    QMessageBox ask(QMessageBox::Question, theApp.LoadString(IDS_APP_NAME), QStringLiteral("Open %1 files?").arg(count),
                    QMessageBox::Yes | QMessageBox::No, MainWindow());
    ask.setObjectName("openManyBox");
    ask.setDefaultButton(QMessageBox::No);
    return ask.exec() == QMessageBox::Yes;
}

/// "Open With..." on a box, for the one file it names.
QPushButton* AddOpenWithButton(QMessageBox& box, const char* objectName)
{
    QPushButton* button = box.addButton(QStringLiteral("Open With..."), QMessageBox::ActionRole);
    button->setObjectName(objectName);
    return button;
}

/// One box for everything that was not opened, one line per file; true when
/// the user chose "Open With...", which is offered when one file is named and
/// an application could still open it.
bool ShowNotOpened(const QStringList& lines, bool offerOpenWith)
{
    if (lines.isEmpty())
        return false;
    const QString head = lines.size() == 1 ? QStringLiteral("The file was not opened:")
                                           : QStringLiteral("%1 files were not opened:").arg(lines.size());
    if (!offerOpenWith || lines.size() != 1) {
        ShowMessageBox(MainWindow(), QMessageBox::Warning, head + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        return false;
    }
    QMessageBox box(QMessageBox::Warning, theApp.LoadString(IDS_APP_NAME),
                    ShownMessage(head + QLatin1Char('\n') + lines.front()), QMessageBox::Ok, MainWindow());
    box.setObjectName("notOpenedBox");
    QPushButton* openWith = AddOpenWithButton(box, "openWithNotOpenedButton");
    box.exec();
    return box.clickedButton() == openWith;
}

/// What the user makes of programs and scripts that were not opened.
enum class ProgramsAnswer { Cancel, Unsnarv, OpenWith };

/// Says that programs and scripts are not opened and offers to unsnarv them,
/// or, for one file, to open it with an application of the user's choosing.
ProgramsAnswer OfferToUnsnarv(const QStringList& programs)
{
    const bool one = programs.size() == 1;
    QString text = one ? programs.front() + QStringLiteral(" is a program or a script.")
                       : QStringLiteral("These files are programs or scripts:\n") + programs.join(QLatin1Char('\n'));
    text += QStringLiteral("\nFiles that the desktop would run instead of showing are not opened from an archive, "
                           "so that a double-click never runs one. ");
    text += one ? QStringLiteral("Unsnarv it to a folder instead, or open it with an application you choose?")
                : QStringLiteral("Unsnarv them to a folder instead?");
    QMessageBox box(QMessageBox::Warning, theApp.LoadString(IDS_APP_NAME), text, QMessageBox::Cancel, MainWindow());
    box.setObjectName("programsBox");
    QPushButton* unsnarv = box.addButton(QStringLiteral("Unsnarv files to..."), QMessageBox::AcceptRole);
    unsnarv->setObjectName("unsnarvProgramsButton");
    QPushButton* openWith = one ? AddOpenWithButton(box, "openWithProgramsButton") : nullptr;
    box.setDefaultButton(unsnarv);
    box.exec();
    if (box.clickedButton() == unsnarv)
        return ProgramsAnswer::Unsnarv;
    return openWith && box.clickedButton() == openWith ? ProgramsAnswer::OpenWith : ProgramsAnswer::Cancel;
}

/// A row copied out for opening.
struct CopiedRow {
    int item = -1;
    std::string name; ///< the stored name
    QString path;     ///< the copy
    QMimeType type;   ///< the copy's, by its name and content
    OpenedFiles::Entry opened;
};

/// The selected rows of `list`, in its order.
std::vector<int> SelectedItems(const FileListView& list)
{
    std::vector<int> items;
    for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item))
        items.push_back(item);
    return items;
}

/// The rows a command opens: the selected ones, in the list's order; none where
/// nothing is selected, or where the user, asked about many, says no.
std::vector<int> ItemsToOpen(const FileListView& list)
{
    std::vector<int> items = SelectedItems(list);
    if (items.size() > kOpenWithoutAsking && !AskToOpen(items.size()))
        items.clear();
    return items;
}

/// Copies `item` into a fresh folder of the window's own; nothing, and a line
/// in `notOpened`, when the row cannot be. A copy that fails ends the command
/// with the error box.
std::optional<CopiedRow> CopyRow(const FileListView& list, int item, const LoadedArchive& archive,
                                 QStringList& notOpened)
{
    const std::string name = list.GetItemName(item);
    if (name.empty()) {
        // The stored name ends with a backslash: it stands for its folder.
        notOpened << QStringLiteral("A row without a name stands for its folder, not for a file.");
        return std::nullopt;
    }
    const OpenedCopy copy = CopyForOpening(archive, theApp.m_privateFolder.MakeFolder(kOpenedFolderPrefix), name,
                                           RangeOfItem(list, item), theApp.m_catalog.m_codePage);
    if (copy.path.empty()) {
        notOpened << ShownText(DescribeSkip(*copy.skipped));
        return std::nullopt;
    }
    CopiedRow row;
    row.item = item;
    row.name = name;
    row.path = QFile::decodeName(QByteArray::fromStdString(copy.path));
    row.type = TypeOfFile(row.path);
    row.opened = {copy, archive, RangeOfItem(list, item), ShownText(theApp.m_catalog.m_codePage.ToUtf8(name))};
    return row;
}

/// Asks which application opens `rows` (the first one's type decides the list)
/// and starts it on them; what could not be started is said in one box.
void ChooseApplicationFor(const std::vector<CopiedRow>& rows)
{
    if (rows.empty())
        return;
    const MimeApplications applications(XdgDirectories::FromEnvironment());
    const QString what = rows.size() == 1 ? Quoted(rows.front().name) + QStringLiteral(" (") +
                                                TypeText(rows.front().type) + QLatin1Char(')')
                                          : QStringLiteral("%1 files").arg(rows.size());
    OpenWithDialog dialog(applications, rows.front().type, what, MainWindow());
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen())
        return;
    std::vector<std::string> paths;
    for (const CopiedRow& row : rows) {
        paths.push_back(row.opened.copy.path);
        theApp.m_openedFiles.Add(row.opened);
    }
    const QString failed = StartApplication(*dialog.Chosen(), paths);
    if (!failed.isEmpty())
        ShowMessageBox(MainWindow(), QMessageBox::Warning, QStringLiteral("The application was not started:\n") + failed);
}

} // namespace

void CVantrelExplorerDoc::OnOpenFiles()
{
    FileListView* list = m_pListView;
    if (!list)
        return;
    const std::vector<int> items = ItemsToOpen(*list);
    if (items.empty())
        return;

    std::vector<CopiedRow> programRows;
    QStringList programs;
    QStringList notOpened;
    std::vector<CopiedRow> openWithRows; // what an application of the user's choosing could still open
    {
        WaitCursor wait;
        DesktopOpener& desktop = DesktopOpener::Current();
        const LoadedArchive archive{ArchivePathOf(*this), theApp.m_catalog.m_archiveIdentity};
        for (const int item : items) {
            std::optional<CopiedRow> row = CopyRow(*list, item, archive, notOpened);
            if (!row)
                continue;
            // What the desktop would run is decided first, whatever else the type is.
            if (DesktopWouldRunFile(row->path)) {
                programs << Quoted(row->name) + QStringLiteral(" (") + TypeText(row->type) + QLatin1Char(')');
                programRows.push_back(std::move(*row));
                continue;
            }
            if (IsUnknownType(row->type)) {
                notOpened << Quoted(row->name) + QStringLiteral(": its type is not known (") + TypeText(row->type) +
                                 QStringLiteral("), so no application opens it by default.");
                openWithRows.push_back(std::move(*row));
                continue;
            }
            // The desktop's opener reports success whether or not anything takes
            // the type, so the desktop is asked first.
            const std::optional<QString> application = desktop.DefaultApplication(row->type.name());
            if (!application) {
                notOpened << Quoted(row->name) + QStringLiteral(": the desktop could not be asked which application opens "
                                                                "it (xdg-mime, of xdg-utils, did not answer).");
                openWithRows.push_back(std::move(*row));
            } else if (application->isEmpty()) {
                notOpened << Quoted(row->name) + QStringLiteral(": no application is set up to open files of the type ") +
                                 TypeText(row->type) + QStringLiteral(". Choose one in the desktop's settings, or unsnarv "
                                                                      "the file and open it from its folder.");
                openWithRows.push_back(std::move(*row));
            } else {
                theApp.m_openedFiles.Add(row->opened);
                if (!desktop.Open(row->path))
                    notOpened << Quoted(row->name) + QStringLiteral(": xdg-open, of xdg-utils, could not be started.");
            }
        }
    }
    // "Open With..." where the one file named could still be opened so.
    if (ShowNotOpened(notOpened, openWithRows.size() == 1 && programRows.empty()))
        ChooseApplicationFor(openWithRows);
    if (programRows.empty())
        return;
    switch (OfferToUnsnarv(programs)) {
    case ProgramsAnswer::Unsnarv: {
        // "Unsnarv files to..." for exactly the files that were not opened.
        std::vector<int> programItems;
        for (const CopiedRow& row : programRows)
            programItems.push_back(row.item);
        list->SelectItems(programItems);
        OnUnsnarvFiles();
        break;
    }
    case ProgramsAnswer::OpenWith:
        ChooseApplicationFor(programRows);
        break;
    case ProgramsAnswer::Cancel:
        break;
    }
}

void CVantrelExplorerDoc::OnOpenWith()
{
    FileListView* list = m_pListView;
    if (!list)
        return;
    const std::vector<int> items = ItemsToOpen(*list);
    if (items.empty())
        return;
    std::vector<CopiedRow> rows;
    QStringList notOpened;
    {
        WaitCursor wait;
        const LoadedArchive archive{ArchivePathOf(*this), theApp.m_catalog.m_archiveIdentity};
        for (const int item : items)
            if (std::optional<CopiedRow> row = CopyRow(*list, item, archive, notOpened))
                rows.push_back(std::move(*row));
    }
    ShowNotOpened(notOpened, false);
    ChooseApplicationFor(rows);
}

} // namespace vantrel
