// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include "desktop/KeyFile.h"

namespace vantrel {

namespace {

// Turns the text of a desktop entry into a DesktopEntry, and tells whether a program can be found
// to run. KeyFile splits the text into groups and raw values; its helpers then undo escapes, split
// lists and read booleans, so the struct holds plain values. ProgramExists works apart from that,
// on the file system and a search path.
const std::string kGroup = "Desktop Entry";

// The test for a regular file is needed because access() with X_OK also succeeds on a folder that
// may be entered. stat() follows symbolic links, so a link to a program counts.
bool IsExecutableFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string id, std::string path,
                                              std::string_view locale)
{
    const KeyFile file = KeyFile::Parse(text);
    // A file whose first group is another one is no desktop entry.
    if (file.Groups().empty() || file.Groups().front().name != kGroup)
        return std::nullopt;
    const std::string* type = file.Find(kGroup, "Type");
    if (!type || UnescapeString(*type) != "Application")
        return std::nullopt;
    const auto string = [&](const char* key) {
        const std::string* value = file.Find(kGroup, key);
        return value ? UnescapeString(*value) : std::string();
    };
    const auto list = [&](const char* key) {
        const std::string* value = file.Find(kGroup, key);
        return value ? SplitList(*value) : std::vector<std::string>();
    };
    DesktopEntry entry;
    entry.id = std::move(id);
    entry.path = std::move(path);
    const std::string* name = file.FindLocalized(kGroup, "Name", locale);
    entry.name = name ? UnescapeString(*name) : std::string();
    entry.icon = string("Icon");
    // One layer of escapes goes here: "\\$" in the file becomes "\$", which SplitExecLine then
    // reads as a plain "$" inside quotes.
    entry.exec = string("Exec");
    entry.tryExec = string("TryExec");
    entry.workingDirectory = string("Path");
    entry.mimeTypes = list("MimeType");
    entry.onlyShowIn = list("OnlyShowIn");
    entry.notShowIn = list("NotShowIn");
    entry.hidden = IsTrue(file.Find(kGroup, "Hidden"));
    entry.noDisplay = IsTrue(file.Find(kGroup, "NoDisplay"));
    entry.terminal = IsTrue(file.Find(kGroup, "Terminal"));
    return entry;
}

bool ProgramExists(const std::string& program, std::string_view searchPath)
{
    if (program.empty())
        return false;
    // A name with a slash is not searched for: "/opt/x/run" is tested as it stands, while
    // "bin/run" is refused, as it would depend on the working folder.
    if (program.find('/') != std::string::npos)
        return program.front() == '/' && IsExecutableFile(program);
    while (true) {
        const auto colon = searchPath.find(':');
        // Without a colon left, substr() takes the whole rest as the last folder.
        // "/usr/bin:bin:/bin" tries /usr/bin and /bin.
        const std::string_view folder = searchPath.substr(0, colon);
        // An empty piece of $PATH would mean the working folder: never looked in.
        if (!folder.empty() && folder.front() == '/' && IsExecutableFile(std::string(folder) + "/" + program))
            return true;
        if (colon == std::string_view::npos)
            return false;
        searchPath.remove_prefix(colon + 1);
    }
}

} // namespace vantrel
