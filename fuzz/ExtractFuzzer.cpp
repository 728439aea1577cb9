// Arbitrary bytes as an archive, listed and then extracted into a private
// directory the way `unsnarv ARCHIVE -d DIR` does it. After every input: nothing
// was written outside the private directory, nothing but plain files and
// directories was made in it, and every file written holds exactly the bytes of
// its stored range in the input, clipped where the input ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzPages.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "base/MultiByte.h"
#include "catalog/DirectoryReader.h"
#include "cli/Console.h"
#include "cli/Extraction.h"
#include "scratch/ScratchFolder.h"
#include "unpack/Destination.h"
#include "unpack/FolderSelection.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::string kSentinelContent = "left alone";

// <cwd>/extract-fuzz-<pid>/box/{private,sentinel/keep}: an escape by one or two
// ".." lands in box or in extract-fuzz-<pid>, both of which are checked whole.
struct WorkArea {
    fs::path top;
    fs::path box;
    fs::path target; // the private directory
    fs::path sentinel;

    WorkArea()
        : top(fs::current_path() / ("extract-fuzz-" + std::to_string(::getpid()))),
          box(top / "box"), target(box / "private"), sentinel(box / "sentinel")
    {
        fs::remove_all(top);
        fs::create_directories(sentinel);
        // EmptyFolder only clears a directory that is private to its owner.
        ::mkdir(target.c_str(), 0700);
        File keep = File::CreateForWriting(sentinel / "keep");
        keep.Write(kSentinelContent.data(), kSentinelContent.size());
        keep.Close();
    }
    ~WorkArea() { fs::remove_all(top); }
};

WorkArea& Area()
{
    static WorkArea area;
    return area;
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string ReadAll(const fs::path& path)
{
    File file = File::OpenForReading(path);
    std::string bytes(file.Length(), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// What a record's file must hold: its range of the input, clipped at the input's
// end; nothing at all when the 32-bit offset wraps negative or the size is.
std::string ExpectedBytes(std::string_view input, const Catalog& catalog, const FileRecord& record)
{
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(catalog.m_nDataStart) +
                                                  static_cast<std::uint32_t>(record.nPosition));
    if (offset < 0 || record.nSize < 0 || static_cast<std::size_t>(offset) >= input.size())
        return {};
    return std::string(input.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(record.nSize)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Skipped entries are complained about on standard error; keep that off the
    // fuzzer's log (libFuzzer keeps its own output and crash reports). Placed
    // first, so that a -close_fd_mask given on the command line still wins.
    static std::vector<char*> args;
    static char quiet[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WorkArea& area = Area();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::InMemoryFile archive(data, size);

    // The first byte (the count's low byte) picks the code page, the last one
    // whether the whole archive or one of its folders is extracted.
    const CodePage& page = fuzz::PickPage(size ? data[0] : 0);
    const unsigned folderChoice = size ? data[size - 1] : 0;

    Catalog catalog;
    {
        File file = File::OpenForReading(archive.Path());
        if (file.Length() == 0)
            return 0;
        LoadStream in(file, 4096);
        try {
            ReadDirectory(in, catalog, page);
        } catch (const FormatError&) {
            return 0; // as unsnarv: a broken directory leaves the data area unknown
        }
    }

    ExtractionRequest request;
    request.targetDir = area.target.string();
    request.quiet = true;
    if (folderChoice % 4 != 0 && !catalog.m_folderList.empty())
        request.folder = catalog.m_folderList[(folderChoice / 4) % catalog.m_folderList.size()];

    Console console;
    bool finished = true;
    try {
        ExtractArchive(archive.Path(), catalog, request, page, console);
    } catch (const Error&) {
        finished = false; // the first file that cannot be written ends the run
    }

    // Where each considered record may land, derived the way the extraction
    // chooses its records, with the destination rules (fuzzed on their own).
    std::string folder;
    std::size_t prefix = 0;
    if (request.folder) {
        folder = *request.folder;
        if (!EndsWithChar(folder, '\\', page))
            folder.push_back('\\');
        prefix = PrefixLength(folder, page);
    }
    std::map<fs::path, std::vector<const FileRecord*>> candidates;
    std::set<fs::path> allowedDirs{area.target};
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folderPath = catalog.FolderPathOf(record);
        std::string_view name = record.strName;
        if (request.folder) {
            if (!folderPath || !IsInFolder(*folderPath, folder))
                continue;
        } else if (!folderPath) {
            name.remove_prefix(1);
        }
        const auto destination = DestinationFor(request.targetDir, folderPath ? *folderPath : "", prefix, name, page);
        if (!destination)
            continue;
        const fs::path normal = fs::path(*destination).lexically_normal();
        const fs::path relative = normal.lexically_relative(area.target);
        Check(!relative.empty() && *relative.begin() != "..");
        candidates[normal].push_back(&record);
        for (fs::path dir = normal.parent_path(); dir != area.target && dir.has_relative_path();
             dir = dir.parent_path())
            allowedDirs.insert(dir);
    }

    // Nothing beside the private directory changed.
    Check(Names(area.top) == std::set<std::string>{"box"});
    Check(Names(area.box) == (std::set<std::string>{"private", "sentinel"}));
    Check(Names(area.sentinel) == std::set<std::string>{"keep"});
    Check(ReadAll(area.sentinel / "keep") == kSentinelContent);

    // Inside it only plain files and directories, each where a record put it.
    std::set<fs::path> written;
    for (auto it = fs::recursive_directory_iterator(area.target); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        const fs::path path = it->path().lexically_normal();
        if (fs::is_directory(status)) {
            Check(allowedDirs.count(path) == 1);
            continue;
        }
        Check(fs::is_regular_file(status));
        const auto found = candidates.find(path);
        Check(found != candidates.end());
        const std::string bytes = ReadAll(path);
        bool matches = false;
        for (const FileRecord* record : found->second)
            matches = matches || bytes == ExpectedBytes(input, catalog, *record);
        Check(matches);
        // Of several records with one destination, the last one replaced the others.
        if (finished)
            Check(bytes == ExpectedBytes(input, catalog, *found->second.back()));
        written.insert(path);
    }
    // A run that ended normally wrote every record it considered.
    if (finished)
        Check(written.size() == candidates.size());

    EmptyFolder(area.target.string());
    return 0;
}
