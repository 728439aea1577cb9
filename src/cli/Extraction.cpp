#include "cli/Extraction.h"

#include <algorithm>

#include "base/MultiByte.h"
#include "cli/Console.h"
#include "cli/DisplayText.h"
#include "unpack/FolderSelection.h"
#include "unpack/UnpackFolder.h"

namespace vantrel {

namespace {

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

/// A line per file written and folder made, unless quiet; a warning per entry
/// left out.
class ConsoleReport : public UnpackObserver {
public:
    ConsoleReport(Console& console, const ExtractionRequest& request) : m_console(console), m_request(request) {}

    void Written(const std::string& destination) override { Print(destination); }
    void FolderMade(const std::string& directory) override { Print(directory); }
    void Skipped(const SkippedEntry& skipped) override
    {
        SkippedEntry shown = skipped;
        if (!shown.destination.empty())
            shown.destination = ShownPath(shown.destination, m_request.printFrom);
        m_console.Complain("skipped " + DescribeSkip(shown));
    }

private:
    void Print(const std::string& path)
    {
        if (m_request.quiet)
            return;
        m_console.Out().Put(ForTerminal(ShownPath(path, m_request.printFrom)));
        m_console.Out().Put('\n');
    }

    Console& m_console;
    const ExtractionRequest& m_request;
};

} // namespace

ExtractionCounts ExtractArchive(const LoadedArchive& archive, const Catalog& catalog,
                                const ExtractionRequest& request, const CodePage& codePage,
                                Console& console)
{
    std::optional<std::string> folder = request.folder;
    if (folder && !EndsWithChar(*folder, '\\', codePage))
        folder->push_back('\\');
    ConsoleReport report(console, request);
    FolderRecords choice(folder, codePage);
    const UnpackCounts counts = UnpackRecords(archive, catalog, choice, request.targetDir, codePage, report);
    ExtractionCounts result;
    result.written = counts.written;
    result.skipped = counts.skipped;
    result.folderFound = !folder || counts.entries > 0;
    return result;
}

} // namespace vantrel
