// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an archive, listed and then unpacked into a private
// directory through the one folder unpack (UnpackFolder), the whole archive or
// one of its folders, with a link to a file outside, a hard link to it and a
// FIFO already standing at names the unpack writes. After every input: what
// the unpack reported, entry by entry, is what an expectation derived here says,
// nothing outside the private directory changed or was waited for, nothing
// but plain files and directories was made in it, and every file written holds
// exactly the bytes of its stored range in the input, clipped where it ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "FuzzPages.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "scratch/ScratchFolder.h"
#include "unpack/Destination.h"
#include "unpack/FolderSelection.h"
#include "unpack/UnpackFolder.h"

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
    fs::path keep;

    WorkArea()
        : top(fs::current_path() / ("extract-fuzz-" + std::to_string(::getpid()))),
          box(top / "box"), target(box / "private"), sentinel(box / "sentinel"), keep(sentinel / "keep")
    {
        fs::remove_all(top);
        fs::create_directories(sentinel);
        // EmptyFolder only clears a directory that is private to its owner.
        ::mkdir(target.c_str(), 0700);
        File keepFile = File::CreateForWriting(keep);
        keepFile.Write(kSentinelContent.data(), kSentinelContent.size());
        keepFile.Close();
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

/// The file a destination names, whichever way it is spelt.
fs::path FileOf(const std::string& destination)
{
    fs::path normal = fs::path(destination).lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

/// One thing an unpack reports, in the order it reports them.
struct Event {
    char kind = 0;                            // 'w' written, 'f' folder made, 's' skipped
    std::string path;                         // destination or directory; empty for skips
    SkipReason reason = SkipReason::LeavesTarget;
    std::string entry;                        // skips: the entry and the other name, as shown
    std::string other;
    friend bool operator==(const Event&, const Event&) = default;

    static Event Written(std::string destination) { return {'w', std::move(destination), {}, {}, {}}; }
    static Event Folder(std::string directory) { return {'f', std::move(directory), {}, {}, {}}; }
    static Event Skip(SkipReason reason, std::string entry, std::string other = {})
    {
        return {'s', {}, reason, std::move(entry), std::move(other)};
    }
};

class Recorder : public UnpackObserver {
public:
    void Written(const std::string& destination) override { events.push_back(Event::Written(destination)); }
    void FolderMade(const std::string& directory) override { events.push_back(Event::Folder(directory)); }
    void Skipped(const SkippedEntry& skipped) override
    {
        events.push_back(Event::Skip(skipped.reason, skipped.entry, skipped.other));
    }
    std::vector<Event> events;
};

} // namespace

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
    const std::string target = area.target.string();
    std::optional<std::string> folder;
    if (folderChoice % 4 != 0 && !catalog.m_folderList.empty())
        folder = catalog.m_folderList[(folderChoice / 4) % catalog.m_folderList.size()];

    // What the unpack must report, derived here in its own words: the records in
    // catalog order, all of them or those whose folder path begins with the
    // folder's bytes; where each goes by the destination rules (fuzzed on their
    // own); of different stored names for one file only the first is written.
    const std::size_t prefix = folder ? PrefixLength(*folder, page) : 0;
    std::vector<Event> expected;
    std::map<fs::path, std::string> storedNameAt;               // file -> the stored name written there
    std::map<fs::path, std::vector<const FileRecord*>> writers; // file -> every record written there
    std::set<fs::path> allowedDirs{area.target};
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folderPath = catalog.FolderPathOf(record);
        if (folder && (!folderPath || !folderPath->starts_with(*folder)))
            continue;
        const std::string folderText = folderPath ? *folderPath : std::string();
        const std::string ownName(catalog.NameOf(record));
        const std::string stored = folderText + ownName;
        const std::string name = folderPath ? ownName : ownName.substr(1);
        const std::optional<std::string> destination =
            DestinationFor(target, {folderText, name, 0, prefix}, page).destination;
        if (!destination) {
            expected.push_back(Event::Skip(SkipReason::LeavesTarget, page.ToUtf8(stored)));
            continue;
        }
        const fs::path file = FileOf(*destination);
        const fs::path relative = file.lexically_relative(area.target);
        Check(!relative.empty() && *relative.begin() != "..");
        for (fs::path dir = file.parent_path(); dir != area.target && dir.has_relative_path(); dir = dir.parent_path())
            allowedDirs.insert(dir);
        if (name.empty() && record.nSize > 0) {
            // Bytes without a file name to hold them: told, never dropped.
            expected.push_back(Event::Skip(SkipReason::NoFileName, page.ToUtf8(stored)));
            continue;
        }
        if (name.empty()) {
            expected.push_back(Event::Folder(*DestinationFor(target, {folderText, "", 0, prefix}, page).destination));
            allowedDirs.insert(file);
            continue;
        }
        const auto [at, first] = storedNameAt.emplace(file, stored);
        if (!first && at->second != stored) {
            expected.push_back(
                Event::Skip(SkipReason::SameDestination, page.ToUtf8(stored), page.ToUtf8(at->second)));
            continue;
        }
        expected.push_back(Event::Written(*destination));
        writers[file].push_back(&record);
    }

    // What stands in the way at the first three files: a link to the file
    // outside, a second name of it, a FIFO that would block whoever opened it.
    std::map<fs::path, char> planted;
    // Never at a name that is also a folder on the way of another record: a
    // link there leaves out what lies below it, which the unit tests of the walk
    // cover; this expectation knows names, not the walk.
    for (const auto& [file, records] : writers) {
        if (planted.size() == 3)
            break;
        if (allowedDirs.count(file) != 0)
            continue;
        std::error_code error;
        fs::create_directories(file.parent_path(), error);
        const char kind = "lhp"[planted.size()];
        if (kind == 'l')
            fs::create_symlink(area.keep, file, error);
        else if (kind == 'h')
            fs::create_hard_link(area.keep, file, error);
        else if (::mkfifo(file.c_str(), 0600) != 0)
            error.assign(errno, std::generic_category());
        if (!error)
            planted[file] = kind;
    }

    Recorder recorder;
    bool finished = true;
    try {
        UnpackFolder(archive.Path(), catalog, folder, target, page, recorder);
    } catch (const Error&) {
        finished = false; // the first file that cannot be written ends the run
    }

    // Reported as expected, as far as the run got; a run that ended on an error
    // ended at an entry that reports nothing.
    Check(recorder.events.size() <= expected.size());
    Check(std::equal(recorder.events.begin(), recorder.events.end(), expected.begin()));
    if (finished)
        Check(recorder.events.size() == expected.size());
    else
        Check(recorder.events.size() < expected.size());

    // Nothing beside the private directory changed.
    Check(Names(area.top) == std::set<std::string>{"box"});
    Check(Names(area.box) == (std::set<std::string>{"private", "sentinel"}));
    Check(Names(area.sentinel) == std::set<std::string>{"keep"});
    Check(ReadAll(area.keep) == kSentinelContent);

    // Inside it only plain files and directories, each where a record put it;
    // what was planted may stand only where the run did not get to.
    std::set<fs::path> written;
    for (auto it = fs::recursive_directory_iterator(area.target); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        const fs::path path = it->path().lexically_normal();
        if (fs::is_directory(status)) {
            Check(allowedDirs.count(path) == 1);
            continue;
        }
        const auto plant = planted.find(path);
        const bool stillPlanted = plant != planted.end() &&
                                  (plant->second == 'h' ? fs::is_regular_file(status) && fs::equivalent(path, area.keep)
                                                        : !fs::is_regular_file(status));
        if (stillPlanted) {
            Check(!finished);
            continue;
        }
        Check(fs::is_regular_file(status));
        const auto found = writers.find(path);
        Check(found != writers.end());
        const std::string bytes = ReadAll(path);
        bool matches = false;
        for (const FileRecord* record : found->second)
            matches = matches || bytes == ExpectedBytes(input, catalog, *record);
        Check(matches);
        // Of several records of one stored name, the last one replaced the others.
        if (finished)
            Check(bytes == ExpectedBytes(input, catalog, *found->second.back()));
        written.insert(path);
    }
    // A run that ended normally wrote every file it was to write.
    if (finished)
        Check(written.size() == writers.size());
    // The file outside kept its one name, or the second one planted where the run did not get to.
    const std::uintmax_t links = fs::hard_link_count(area.keep);
    Check(links == 1 || (links == 2 && !finished));

    EmptyFolder(area.target.string());
    return 0;
}
