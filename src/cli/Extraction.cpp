// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Extraction.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "base/DigitGroups.h"
#include "cli/Console.h"
#include "cli/DisplayText.h"
#include "unpack/CopyStop.h"
#include "unpack/FolderSelection.h"
#include "unpack/UnpackFolder.h"

namespace vantrel {

namespace {

// A terminal shows no more than this often what a person can read anyway;
// drawing per file would cost more than many small files take to write.
constexpr std::chrono::milliseconds kProgressPace{200};

// A folder path that begins with a backslash (\docs\) gives "./out//docs/a.txt";
// the doubled slash would read like a path outside the target once "./" is cut.
std::string ShownPath(std::string_view destination, std::size_t from)
{
    std::string shown;
    for (const char c : destination) {
        if (c != '/' || shown.empty() || shown.back() != '/')
            shown.push_back(c);
    }
    return shown.substr(std::min(from, shown.size()));
}

/// "2 of 316 files could not be written", or what else was not written; nothing
/// when every file was.
std::optional<std::string> NotWrittenSummary(const UnpackCounts& counts)
{
    const std::size_t files = counts.entries - counts.folders;
    const std::size_t notWritten = counts.failed + counts.skipped + counts.existing;
    // Entries left out have had their warnings, and need no sum on their own.
    if (counts.failed == 0 && counts.existing == 0)
        return std::nullopt;
    const std::string of = std::to_string(notWritten) + " of " + std::to_string(files) + (files == 1 ? " file" : " files");
    if (notWritten == counts.failed)
        return of + " could not be written";
    if (notWritten == counts.existing)
        return of + (notWritten == 1 ? " was" : " were") + " already there and kept";
    std::string parts;
    const auto add = [&](std::size_t n, const char* what) {
        if (n == 0)
            return;
        parts += parts.empty() ? ": " : ", ";
        parts += std::to_string(n) + what;
    };
    add(counts.failed, " could not be written");
    add(counts.skipped, " skipped");
    add(counts.existing, " already there and kept");
    return of + (notWritten == 1 ? " was" : " were") + " not written" + parts;
}

/// A line per file written and folder made, unless quiet; a warning per entry
/// left out; a message per file that could not be written, after which the
/// extraction goes on.
class ConsoleReport : public UnpackObserver {
public:
    ConsoleReport(Console& console, const ExtractionRequest& request) : m_console(console), m_request(request) {}
    ~ConsoleReport() override { m_console.ClearStatus(); }
    ConsoleReport(const ConsoleReport&) = delete;
    ConsoleReport& operator=(const ConsoleReport&) = delete;

    void Begin(std::size_t entries) override
    {
        m_total = entries;
        if (m_request.progress)
            DrawProgress();
    }
    void EntryDone() override
    {
        ++m_done;
        if (m_request.progress && Clock::now() - m_drawn >= kProgressPace)
            DrawProgress();
    }
    bool Continue() override { return CopyStopSignal() == 0; }
    void End(const UnpackCounts&) override { m_console.ClearStatus(); }
    void Written(const std::string& destination) override { Print(destination); }
    void FolderMade(const std::string& directory) override { Print(directory); }
    void Skipped(const SkippedEntry& skipped) override
    {
        SkippedEntry shown = skipped;
        if (!shown.destination.empty())
            shown.destination = Shown(shown.destination);
        m_console.Complain("skipped " + DescribeSkip(shown));
    }
    AfterFailure CouldNotWrite(const FileError& error, const std::string&) override
    {
        // The message names the destination as the program gave it; it is
        // spelt as the lines of the files written spell it.
        std::string message = error.what();
        const std::string given = "\"" + error.Path() + "\"";
        if (const std::size_t at = message.find(given); at != std::string::npos)
            message.replace(at, given.size(), "\"" + Shown(error.Path()) + "\"");
        m_console.Complain(message);
        return AfterFailure::GoOn;
    }

private:
    using Clock = std::chrono::steady_clock;

    std::string Shown(const std::string& path) const { return ShownPath(path, m_request.printFrom); }

    void DrawProgress()
    {
        m_console.ShowStatus("unsnarv: " + WithDigitGroups(static_cast<std::int64_t>(m_done)) + " of " +
                             WithDigitGroups(static_cast<std::int64_t>(m_total)) + (m_total == 1 ? " file" : " files"));
        m_drawn = Clock::now();
    }

    void Print(const std::string& path)
    {
        if (m_request.quiet)
            return;
        m_console.PutLine(ForTerminal(Shown(path)));
    }

    Console& m_console;
    const ExtractionRequest& m_request;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    Clock::time_point m_drawn;
};

} // namespace

UnpackCounts ExtractArchive(const LoadedArchive& archive, const Catalog& catalog,
                            const ExtractionRequest& request, const CodePage& codePage, Console& console)
{
    ConsoleReport report(console, request);
    FolderRecords all(std::nullopt, codePage);
    RecordChoice& choice = request.choice ? *request.choice : all;
    UnpackCounts counts;
    try {
        counts = UnpackRecords(archive, catalog, choice, request.targetDir, codePage, report, request.overwrite);
    } catch (const CopyStopped& stopped) {
        console.Complain("interrupted: \"" + ShownPath(stopped.Destination(), request.printFrom) +
                         "\" was not finished");
        throw;
    }
    if (CopyStopSignal() != 0) {
        // Stopped between two files: every file written is whole.
        console.Complain("interrupted");
        return counts;
    }
    if (const std::optional<std::string> summary = NotWrittenSummary(counts))
        console.Complain(*summary);
    return counts;
}

} // namespace vantrel
