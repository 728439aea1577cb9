// SPDX-License-Identifier: GPL-3.0-or-later
// The unpack commands of the document: "Unsnarv files to..." from the file
// list, "Unsnarv folder to..." from the folder tree and "Unsnarv all to..."
// from the File menu.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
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
#include "unpackui/UnpackPrompts.h"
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
/// finished first), the questions before a file is replaced and after one
/// could not be written, and the entries left out and the files not written,
/// which one box lists at the end. What the unpack did comes with its End.
class WindowReport : public UnpackObserver {
public:
    void Begin(std::size_t entries) override { m_progress.emplace(MainWindow(), static_cast<int>(entries)); }
    void TotalBytes(std::uint64_t bytes) override
    {
        if (m_progress)
            m_progress->SetTotalBytes(bytes);
    }
    bool Continue() override
    {
        m_cancelled = m_cancelled || (m_progress && m_progress->Cancelled());
        return !m_cancelled && !m_stopped && !QuitOnSignal::Requested();
    }
    void Writing(const std::string& entry, const std::string&, std::uint64_t bytes) override
    {
        if (m_progress)
            m_progress->Writing(ShownText(entry), bytes);
    }
    void EntryDone() override
    {
        if (m_progress)
            m_progress->Step();
    }
    void Skipped(const SkippedEntry& skipped) override
    {
        Note(DescribeSkip(skipped));
        ++m_skipped;
    }
    ReplaceAnswer AskReplace(const ReplaceQuestion& question) override
    {
        if (m_replaceAll)
            return ReplaceAnswer::Replace;
        if (m_skipAll)
            return ReplaceAnswer::Skip;
        switch (Ask([&] { return AskReplaceFile(MainWindow(), question); })) {
        case ReplaceChoice::ReplaceAll:
            m_replaceAll = true;
            [[fallthrough]];
        case ReplaceChoice::Replace:
            return ReplaceAnswer::Replace;
        case ReplaceChoice::SkipAll:
            m_skipAll = true;
            [[fallthrough]];
        case ReplaceChoice::Skip:
            return ReplaceAnswer::Skip;
        case ReplaceChoice::KeepBoth:
            return ReplaceAnswer::KeepBoth;
        case ReplaceChoice::Cancel:
            break;
        }
        m_cancelled = true;
        return ReplaceAnswer::Cancel;
    }
    AfterFailure CouldNotWrite(const FileError& error, const std::string& entry) override
    {
        Note("\"" + entry + "\": " + error.what());
        ++m_failuresTold;
        if (m_skipFailures)
            return AfterFailure::GoOn;
        switch (Ask([&] { return AskAfterFailure(MainWindow(), entry, error.what()); })) {
        case FailureChoice::SkipAll:
            m_skipFailures = true;
            [[fallthrough]];
        case FailureChoice::Skip:
            return AfterFailure::GoOn;
        case FailureChoice::Stop:
            break;
        }
        m_stopped = true;
        return AfterFailure::Stop;
    }

    /// Runs the unpack `work` into `target`; then, also when it failed, one box
    /// lists what it left out and what could not be written, before an error
    /// goes on to the framework's error box. An unpack that ran to its end (or
    /// was cancelled or stopped) is summed up in the status bar.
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
        UnpackEnd end;
        end.how = m_cancelled ? UnpackEnd::How::Cancelled : m_stopped ? UnpackEnd::How::Stopped : UnpackEnd::How::Done;
        end.written = static_cast<int>(m_counts.written);
        end.total = static_cast<int>(m_counts.entries);
        end.failed = static_cast<int>(m_counts.failed);
        end.kept = static_cast<int>(m_counts.existing);
        ShowUnpackSummary(theApp.GetMainWnd(), end, target);
    }
    void End(const UnpackCounts& counts) override { m_counts = counts; }

private:
    /// A question, while the progress window shows where the unpack stands and
    /// its clock, which guesses the time left, waits for the answer.
    template <typename Question>
    auto Ask(Question&& question) -> decltype(question())
    {
        if (m_progress) {
            m_progress->ShowNow();
            m_progress->Pause();
        }
        // The arrow, for the buttons; the wait cursor again for the work.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        auto answer = question();
        QApplication::restoreOverrideCursor();
        if (m_progress)
            m_progress->Resume();
        return answer;
    }
    void Note(const std::string& line)
    {
        if (m_named.size() < kSkipsNamed)
            m_named.push_back(line);
    }
    void ShowSkipped()
    {
        m_progress.reset();
        // The files below a folder that could not be made are counted with
        // it, though only the folder was told.
        const std::size_t notWritten = m_skipped + std::max(m_failuresTold, m_counts.failed);
        // A program that is ending shows nothing more.
        if (notWritten == 0 || QuitOnSignal::Requested())
            return;
        QString text = notWritten == 1 ? QStringLiteral("1 file was not unsnarved:")
                                       : QStringLiteral("%1 files were not unsnarved:").arg(notWritten);
        for (const std::string& line : m_named)
            text += QLatin1Char('\n') + ShownText(line);
        if (notWritten > m_named.size())
            text += QStringLiteral("\nand %1 more.").arg(notWritten - m_named.size());
        ShowMessageBox(MainWindow(), QMessageBox::Warning, text);
    }

    std::optional<UnpackProgress> m_progress;
    std::vector<std::string> m_named;
    std::size_t m_skipped = 0;      ///< entries left out
    std::size_t m_failuresTold = 0; ///< files that could not be written, each told
    UnpackCounts m_counts;
    bool m_cancelled = false;
    bool m_stopped = false;
    bool m_replaceAll = false;
    bool m_skipAll = false;
    bool m_skipFailures = false;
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
        UnpackFolder(ArchivePathOf(document), theApp.m_catalog, folder, *target, theApp.m_catalog.m_codePage, report,
                     Overwrite::Ask);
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
                    report, Overwrite::Ask);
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
