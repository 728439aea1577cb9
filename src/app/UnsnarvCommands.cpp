// The two unpack commands of the document: "Unsnarv files to..." from the file
// list and "Unsnarv folder to..." from the folder tree.
#include <cstdlib>
#include <optional>
#include <string>

#include <QFile>
#include <QMessageBox>

#include "app/FileListView.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "framework/FrameWindow.h"
#include "framework/WaitCursor.h"
#include "unpack/Destination.h"
#include "unpack/DestinationFolder.h"
#include "unpack/FolderSelection.h"
#include "unpack/StoredFileCopy.h"
#include "unpackui/FolderDialog.h"
#include "unpackui/UnpackProgress.h"
#include "unpackui/UnpackSummary.h"
#include "unpackui/UnpackTarget.h"

namespace vantrel {

namespace {

constexpr int kColumnPosition = 3;

QWidget* MainWindow() { return theApp.GetMainWnd(); }

/// Asks for the target directory. Returns it, or nothing when the user
/// cancelled or chose something that is no folder (then after saying so).
std::optional<std::string> ChooseTarget()
{
    CFolderDialog dialog;
    dialog.m_strPrompt = "Select a folder. The files will be unsnarved there.";
    dialog.m_strInitialFolder = StartingUnpackFolder(); // the last target, else home
    dialog.Browse(MainWindow()); // judged by the path it leaves, not by its result
    if (dialog.m_strPath.empty())
        return std::nullopt;
    if (dialog.m_strPath.find('/') == std::string::npos) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), QStringLiteral("Please select a valid folder!"),
                        QMessageBox::Ok, MainWindow());
        box.setObjectName("invalidFolderBox");
        box.exec();
        return std::nullopt;
    }
    RememberUnpackFolder(dialog.m_strPath);
    return dialog.m_strPath;
}

/// The archive's path as the file system spells it.
std::string ArchivePath(const Document& document)
{
    return QFile::encodeName(document.GetPathName()).toStdString();
}

/// A stored name as the user reads it, for messages.
std::string Readable(const std::string& bytes) { return CurrentCodePage().ToUtf8(bytes); }

/// The "Position" text as a number: leading blanks and a sign allowed, stopping
/// at the first character that is no digit.
std::int32_t PositionFrom(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return static_cast<std::int32_t>(std::strtoll(bytes.constData(), nullptr, 10));
}

} // namespace

void CVantrelExplorerDoc::OnUnsnarvFiles()
{
    const std::optional<std::string> target = ChooseTarget();
    // The selection is read after the picker has closed.
    FileListView* list = m_pListView;
    const int count = list ? list->GetSelectedCount() : 0;
    if (!target)
        return;

    WaitCursor wait;
    UnpackProgress progress(MainWindow(), count);
    const std::string archive = ArchivePath(*this);
    int written = 0;
    int item = -1;
    for (int k = 0; k < count && !progress.Cancelled(); ++k) {
        item = list->GetNextSelectedItem(item);
        if (item < 0)
            break;
        const std::string name = list->GetItemName(item);
        // All files land directly in the target; a name that climbs out is skipped.
        const std::optional<std::string> destination = DestinationFor(*target, "", 0, name);
        if (destination) {
            const StoredRange range{theApp.m_catalog.m_nDataStart,
                                    PositionFrom(list->GetItemText(item, kColumnPosition)),
                                    list->GetItemData(item)};
            CopyStoredFile(archive, range, *destination, Readable(name));
            ++written;
        }
        progress.Step();
    }
    ShowUnpackSummary(theApp.GetMainWnd(), written, count, progress.Cancelled(), *target);
}

void CVantrelExplorerDoc::OnUnsnarvFolder()
{
    const std::optional<std::string> target = ChooseTarget();
    if (!target)
        return;

    WaitCursor wait;
    const Catalog& catalog = theApp.m_catalog;
    const std::string& context = theApp.m_strContextFolder;
    const std::size_t prefix = PrefixLength(context);
    int total = 0;
    for (const FileRecord& record : catalog.m_fileList)
        if (const std::string* folder = catalog.FolderPathOf(record); folder && IsInFolder(*folder, context))
            ++total;

    UnpackProgress progress(MainWindow(), total);
    const std::string archive = ArchivePath(*this);
    DestinationFolder folderOfFile;
    int written = 0;
    for (const FileRecord& record : catalog.m_fileList) {
        if (progress.Cancelled())
            break;
        const std::string* folder = catalog.FolderPathOf(record);
        if (!folder || !IsInFolder(*folder, context))
            continue; // no folder, or another one
        const std::optional<std::string> destination = DestinationFor(*target, *folder, prefix, record.strName);
        if (destination) {
            // Directories are made only where a file needs them; a folder's files
            // follow one another, so its directory is made and opened once for them.
            folderOfFile.Enter(*DestinationDirFor(*target, *folder, prefix));
            folderOfFile.Copy(archive, {catalog.m_nDataStart, record.nPosition, record.nSize}, *destination,
                              Readable(*folder + record.strName));
            ++written;
        }
        progress.Step();
    }
    ShowUnpackSummary(theApp.GetMainWnd(), written, total, progress.Cancelled(), *target);
}

} // namespace vantrel
