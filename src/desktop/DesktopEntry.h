// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// An application's desktop entry, as far as starting it on a file needs.
struct DesktopEntry {
    std::string id;   ///< the desktop file ID: "org.example.Viewer.desktop", "kde-foo.desktop"
    std::string path; ///< where it was read
    std::string name; ///< Name, for the locale
    std::string icon;
    std::string exec;             ///< Exec, its string escapes undone
    std::string tryExec;          ///< TryExec, empty when not given
    std::string workingDirectory; ///< Path
    std::vector<std::string> mimeTypes;
    std::vector<std::string> onlyShowIn;
    std::vector<std::string> notShowIn;
    bool hidden = false;    ///< Hidden: counts as deleted, and hides the entries of its ID below it
    bool noDisplay = false; ///< NoDisplay: kept out of lists of applications, still used for types
    bool terminal = false;
};

/// The application entry in `text`, read for `locale`; nothing when it is no
/// desktop entry of Type=Application (a link, a directory, another file).
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string id, std::string path,
                                              std::string_view locale);

/// True when `program` can be found: an absolute path that is an executable
/// file, or a name found so in one of the folders of `searchPath` (as $PATH).
bool ProgramExists(const std::string& program, std::string_view searchPath);

} // namespace vantrel
