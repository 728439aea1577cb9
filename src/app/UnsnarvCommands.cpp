// The unpack commands of the document: "Unsnarv files to..." from the file
// list, "Unsnarv folder to..." from the folder tree and "Unsnarv all to..."
// from the File menu.
#include <optional>
#include <string>
#include <vector>

#include <QMessageBox>

#include "app/FileListView.h"
#include "app/ListItemRange.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "app/WindowUnpack.h"
#include "encodings/CodePage.h"
#include "framework/ErrorGuard.h"
#include "framework/FrameWindow.h"
#include "framework/QuitOnSignal.h"
#include "framework/ShownText.h"
#include "framework/WaitCursor.h"
#include "unpack/UnpackFiles.h"
#include "unpack/UnpackFolder.h"
#include "unpackui/FolderDialog.h"
#include "unpackui/UnpackProgress.h"
#include "unpackui/UnpackSummary.h"
#include "unpackui/UnpackTarget.h"

namespace vantrel {

namespace {

// The box after a command names this many of the entries it left out, and
// counts the rest, so that a hostile archive cannot make it taller than the screen.
constexpr std::size_t kSkipsNamed = 10;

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

/// The window's side of an unpack: the progress window with its Cancel, the
/// end of the run when the program is asked to end (the file being written is
/// finished first), and the entries left out, which one box lists at the end.
/// What the unpack did comes with its End.
class WindowReport : public UnpackObserver {
public:
    void Begin(std::size_t entries) override { m_progress.emplace(MainWindow(), static_cast<int>(entries)); }
    bool Continue() override
    {
        m_cancelled = m_cancelled || (m_progress && m_progress->Cancelled());
        return !m_cancelled && !QuitOnSignal::Requested();
    }
    void EntryDone() override
    {
        if (m_progress)
            m_progress->Step();
    }
    void Skipped(const SkippedEntry& skipped) override
    {
        if (m_named.size() < kSkipsNamed)
            m_named.push_back(DescribeSkip(skipped));
        ++m_skipped;
    }

    /// Runs the unpack `work` into `target`; then, also when it failed, one box
    /// lists what it left out, before an error goes on to the framework's error
    /// box. An unpack that ran to its end (or was cancelled) is summed up in the
    /// status bar.
    template <typename Work>
    void Run(const std::string& target, Work&& work)
    {
        try {
            work();
        } catch (...) {
            ShowSkipped();
            throw;
        }
        ShowSkipped();
        ShowUnpackSummary(theApp.GetMainWnd(), static_cast<int>(m_counts.written), static_cast<int>(m_counts.entries),
                          m_cancelled, target);
    }
    void End(const UnpackCounts& counts) override { m_counts = counts; }

private:
    void ShowSkipped()
    {
        m_progress.reset();
        // A program that is ending shows nothing more.
        if (m_skipped == 0 || QuitOnSignal::Requested())
            return;
        QString text = m_skipped == 1 ? QStringLiteral("1 file was not unsnarved:")
                                      : QStringLiteral("%1 files were not unsnarved:").arg(m_skipped);
        for (const std::string& line : m_named)
            text += QLatin1Char('\n') + ShownText(line);
        if (m_skipped > m_named.size())
            text += QStringLiteral("\nand %1 more.").arg(m_skipped - m_named.size());
        ShowMessageBox(MainWindow(), QMessageBox::Warning, text);
    }

    std::optional<UnpackProgress> m_progress;
    std::vector<std::string> m_named;
    std::size_t m_skipped = 0;
    UnpackCounts m_counts;
    bool m_cancelled = false;
};

/// A folder with its subfolders (`folder`), or everything (none), below the
/// directory the user chooses.
void UnsnarvFolderTo(const Document& document, const std::optional<std::string>& folder)
{
    const std::optional<std::string> target = ChooseTarget();
    if (!target)
        return;

    WaitCursor wait;
    WindowReport report;
    report.Run(*target, [&] {
        UnpackFolder(ArchivePathOf(document), theApp.m_catalog, folder, *target, theApp.m_catalog.m_codePage, report);
    });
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
    std::vector<NamedFile> files;
    files.reserve(static_cast<std::size_t>(count));
    for (int item = list ? list->GetNextSelectedItem(-1) : -1; item >= 0 && files.size() < files.capacity();
         item = list->GetNextSelectedItem(item)) {
        files.push_back({list->GetItemName(item), RangeOfItem(*list, item)});
    }
    WindowReport report;
    report.Run(*target, [&] {
        UnpackFiles({ArchivePathOf(*this), theApp.m_catalog.m_archiveIdentity}, files, *target, theApp.m_catalog.m_codePage,
                    report);
    });
}

void CVantrelExplorerDoc::OnUnsnarvFolder() { UnsnarvFolderTo(*this, theApp.m_strContextFolder); }

void CVantrelExplorerDoc::OnUnsnarvAll()
{
    // The menu item is grayed while no archive is open; a key that comes anyway finds nothing to do.
    if (!GetPathName().isEmpty())
        UnsnarvFolderTo(*this, std::nullopt);
}

} // namespace vantrel

namespace vantrel {

std::optional<std::string> ChooseUnsnarvTarget() { return ChooseTarget(); }

void UnsnarvRecordsTo(const std::string& archivePath, const Catalog& catalog, RecordChoice& choice,
                      const std::string& target)
{
    WaitCursor wait;
    WindowReport report;
    report.Run(target, [&] {
        UnpackRecords({archivePath, catalog.m_archiveIdentity}, catalog, choice, target, catalog.m_codePage, report);
    });
}

} // namespace vantrel
