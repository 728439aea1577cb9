// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MimeApplications.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "desktop/ExecLine.h"
#include "desktop/KeyFile.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// A desktop file or a list is a few kilobytes; anything far larger is no such file.
constexpr std::uintmax_t kLargestFile = 4u << 20;
// Deep enough for the kde4/ and vendor folders of real systems, short of a loop.
constexpr int kDeepestFolder = 8;

// Changes ASCII letters only and does not depend on the process locale; the bytes of other UTF-8
// characters pass through whole.
std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> ReadSmallFile(const fs::path& path)
{
    std::error_code failed;
    // Asking for a regular file first keeps pipes and devices from being opened, where reading
    // could block. When file_size() fails it returns the largest value of its type, so the size
    // test refuses that as well.
    if (!fs::is_regular_file(path, failed) || fs::file_size(path, failed) > kLargestFile || failed)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty string, not nothing. For a desktop file that matters: it was
    // read, so it still takes its ID.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An unset variable and one set to nothing look the same to the callers, and both lead to the
// fallbacks.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// An absolute path from `name`, else `fallback`.
std::string AbsoluteOr(const char* name, const std::string& fallback)
{
    const std::string value = Variable(name);
    return !value.empty() && value.front() == '/' ? value : fallback;
}

// Relative pieces are dropped, and the fallback steps in only when no piece is left:
// "share:/opt/share" gives /opt/share alone, without the defaults added.
std::vector<std::string> AbsoluteListOr(const char* name, const std::vector<std::string>& fallback)
{
    std::vector<std::string> dirs;
    std::stringstream pieces(Variable(name));
    for (std::string piece; std::getline(pieces, piece, ':');)
        if (!piece.empty() && piece.front() == '/')
            dirs.push_back(piece);
    return dirs.empty() ? fallback : dirs;
}

/// The list's groups as ID lists per type.
void ReadGroup(const KeyFile& file, const char* group, std::map<std::string, std::vector<std::string>>& into)
{
    // A missing group leaves the map as it was. Types cannot repeat within one group, since
    // KeyFile keeps the first of equal keys.
    if (const KeyFile::Group* found = file.FindGroup(group))
        for (const KeyFile::Entry& entry : found->entries)
            into[entry.key] = SplitList(entry.value);
}

} // namespace

XdgDirectories XdgDirectories::FromEnvironment()
{
    XdgDirectories dirs;
    const std::string home = Variable("HOME");
    dirs.configHome = AbsoluteOr("XDG_CONFIG_HOME", home + "/.config");
    dirs.configDirs = AbsoluteListOr("XDG_CONFIG_DIRS", {"/etc/xdg"});
    dirs.dataHome = AbsoluteOr("XDG_DATA_HOME", home + "/.local/share");
    dirs.dataDirs = AbsoluteListOr("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
    // The order is kept, as it decides which desktop's list is read first: "Foo:Bar" puts
    // foo-mimeapps.list before bar-mimeapps.list.
    std::stringstream desktops(Variable("XDG_CURRENT_DESKTOP"));
    for (std::string desktop; std::getline(desktops, desktop, ':');)
        if (!desktop.empty())
            dirs.desktops.push_back(desktop);
    // The first variable that is not empty decides, so LC_ALL set to nothing does not hide LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!Variable(name).empty()) {
            dirs.locale = Variable(name);
            break;
        }
    dirs.searchPath = Variable("PATH");
    return dirs;
}

// Reads everything once, in order of precedence. First come the desktop entries, where the first
// folder to hold an ID wins, then the association lists into m_sources, where earlier sources
// outrank later ones. The queries below only walk these two; the order of the steps here is what
// gives them their meaning.
MimeApplications::MimeApplications(const XdgDirectories& dirs) : m_dirs(dirs)
{
    // The user's own folder comes first, so an entry there replaces the one of the same ID in the
    // system's folders.
    std::vector<std::string> applicationDirs{dirs.dataHome + "/applications"};
    for (const std::string& data : dirs.dataDirs)
        applicationDirs.push_back(data + "/applications");

    // The entries, and in which folder each ID was found first.
    std::vector<std::vector<std::string>> idsByFolder(applicationDirs.size());
    for (std::size_t k = 0; k < applicationDirs.size(); ++k) {
        const fs::path root = applicationDirs[k];
        std::error_code failed;
        // With the error code nothing is thrown: a folder that does not exist ends the loop before
        // it starts and adds no entries.
        fs::recursive_directory_iterator walk(root, fs::directory_options::none, failed);
        std::vector<std::pair<std::string, fs::path>> found;
        for (; !failed && walk != fs::recursive_directory_iterator(); walk.increment(failed)) {
            // Must stand before the extension test, whose continue would skip it for folders.
            // Depth counts from 0 for what lies directly in the root, so files up to eight folders
            // down are still read.
            if (walk.depth() >= kDeepestFolder)
                walk.disable_recursion_pending();
            const fs::path& path = walk->path();
            if (path.extension() != ".desktop")
                continue;
            // The ID is the path below the root with dashes for slashes: kde/foo.desktop becomes
            // "kde-foo.desktop". A file kde-foo.desktop in the root has the same ID; the pairs
            // then sort by path, piece by piece, and kde/foo.desktop wins.
            std::string id = path.lexically_relative(root).string();
            std::replace(id.begin(), id.end(), '/', '-');
            found.emplace_back(std::move(id), path);
        }
        // The folder's order is the file system's: read in ID order, so that
        // which of two files of one ID wins never depends on it.
        std::sort(found.begin(), found.end());
        for (const auto& [id, path] : found) {
            if (m_entries.count(id))
                continue;
            // A file that cannot be read does not take its ID, so a later folder may still supply
            // it. This differs from a readable file that is no application.
            const std::optional<std::string> text = ReadSmallFile(path);
            if (!text)
                continue;
            std::optional<DesktopEntry> entry = ParseDesktopEntry(*text, id, path.string(), dirs.locale);
            if (!entry) {
                // Not an application: it still takes its ID from the folders below.
                entry = DesktopEntry{};
                entry->id = id;
                entry->path = path.string();
                entry->hidden = true;
            }
            m_entries.emplace(id, std::move(*entry));
            // Noted only for the folder whose file won, so the MimeType key of an overridden file
            // is not counted.
            idsByFolder[k].push_back(id);
        }
    }

    // A missing list adds no source. The order of the calls is the order of m_sources.
    const auto readList = [&](const fs::path& path) {
        const std::optional<std::string> text = ReadSmallFile(path);
        if (!text)
            return;
        const KeyFile file = KeyFile::Parse(*text);
        AssociationSource source;
        ReadGroup(file, "Default Applications", source.defaults);
        ReadGroup(file, "Added Associations", source.added);
        ReadGroup(file, "Removed Associations", source.removed);
        m_sources.push_back(std::move(source));
    };
    const auto readLists = [&](const std::string& folder) {
        // The lists for a desktop go before the general one of the same folder, so their defaults
        // win.
        for (const std::string& desktop : dirs.desktops)
            readList(fs::path(folder) / (Lowered(desktop) + "-mimeapps.list"));
        readList(fs::path(folder) / "mimeapps.list");
    };
    readLists(dirs.configHome);
    for (const std::string& config : dirs.configDirs)
        readLists(config);
    for (std::size_t k = 0; k < applicationDirs.size(); ++k) {
        readLists(applicationDirs[k]);
        // A source of its own, placed after the folder's lists: AssociationsOf applies removals
        // only to later sources, so the folder's mimeapps.list can strike out what its cache adds.
        AssociationSource cache;
        if (const std::optional<std::string> text = ReadSmallFile(fs::path(applicationDirs[k]) / "mimeinfo.cache"))
            ReadGroup(KeyFile::Parse(*text), "MIME Cache", cache.added);
        // The cache is only as new as the last update-desktop-database: an entry
        // put in the folder since (or in a folder nobody ran it in, as a user's
        // own often is) still counts by its MimeType key, after the cache's.
        for (const std::string& id : idsByFolder[k])
            for (const std::string& type : m_entries.at(id).mimeTypes)
                cache.added[type].push_back(id);
        m_sources.push_back(std::move(cache));
    }
}

// Asked anew at each query, so a program installed or deleted since the start is noticed. The
// search of the folders comes last, as the other tests need no file access. An entry with
// noDisplay passes; only All leaves it out.
bool MimeApplications::Usable(const DesktopEntry& entry) const
{
    // A terminal's program would start with nowhere to show itself.
    if (entry.hidden || entry.terminal || !ExecLineTakesFiles(entry.exec))
        return false;
    return entry.tryExec.empty() || ProgramExists(entry.tryExec, m_dirs.searchPath);
}

// An unknown ID and an unusable entry both give null, so callers can go on to their next
// candidate. The pointer leads into m_entries and is owned by this object.
const DesktopEntry* MimeApplications::Find(const std::string& id) const
{
    const auto found = m_entries.find(id);
    return found != m_entries.end() && Usable(found->second) ? &found->second : nullptr;
}

std::vector<std::string> MimeApplications::AssociationsOf(const std::string& type) const
{
    std::vector<std::string> ids;
    std::set<std::string> removed;
    // Additions of a source are taken before its removals count. If the first source adds
    // a.desktop and removes b.desktop, and the second adds b, a and c, the result is a, c. An ID
    // added by an earlier source stays even if a later one removes it.
    for (const AssociationSource& source : m_sources) {
        if (const auto added = source.added.find(type); added != source.added.end())
            for (const std::string& id : added->second)
                if (!removed.count(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
        if (const auto gone = source.removed.find(type); gone != source.removed.end())
            removed.insert(gone->second.begin(), gone->second.end());
    }
    return ids;
}

const DesktopEntry* MimeApplications::DefaultFor(const std::vector<std::string>& types) const
{
    // Types form the outer loop, so callers list the most fitting type first: any usable default
    // for it beats a default for the next type, even one from a higher source. An unusable ID
    // leads on to the next in its list, then to the next source.
    for (const std::string& type : types)
        for (const AssociationSource& source : m_sources)
            if (const auto defaults = source.defaults.find(type); defaults != source.defaults.end())
                for (const std::string& id : defaults->second)
                    if (const DesktopEntry* entry = Find(id))
                        return entry;
    return nullptr;
}

std::vector<const DesktopEntry*> MimeApplications::ForTypes(const std::vector<std::string>& types) const
{
    std::vector<const DesktopEntry*> list;
    const auto add = [&](const DesktopEntry* entry) {
        // One application often handles several of the types. Each ID has a single entry, so
        // comparing pointers is enough to list it once.
        if (entry && std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(entry);
    };
    // Goes first to head the list; the default need not be among the associations, and when it is,
    // the loop does not add it again.
    add(DefaultFor(types));
    for (const std::string& type : types)
        for (const std::string& id : AssociationsOf(type))
            add(Find(id));
    return list;
}

std::vector<const DesktopEntry*> MimeApplications::All() const
{
    const auto shownHere = [&](const DesktopEntry& entry) {
        const auto onThisDesktop = [&](const std::vector<std::string>& names) {
            return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return std::find(m_dirs.desktops.begin(), m_dirs.desktops.end(), name) != m_dirs.desktops.end();
            });
        };
        // An empty OnlyShowIn sets no limit. When no desktop is known, a filled one matches
        // nothing and the entry is left out. If both keys name this desktop, NotShowIn decides.
        if (!entry.onlyShowIn.empty() && !onThisDesktop(entry.onlyShowIn))
            return false;
        return !onThisDesktop(entry.notShowIn);
    };
    std::vector<const DesktopEntry*> all;
    for (const auto& [id, entry] : m_entries)
        if (!entry.noDisplay && Usable(entry) && shownHere(entry))
            all.push_back(&entry);
    // Names are compared without regard to ASCII case but otherwise byte by byte, so names
    // starting with other letters come after z. Equal names keep the order they have in m_entries.
    std::stable_sort(all.begin(), all.end(), [](const DesktopEntry* a, const DesktopEntry* b) {
        return Lowered(a->name) < Lowered(b->name);
    });
    return all;
}

} // namespace vantrel
