// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "desktop/DesktopEntry.h"

namespace vantrel {

/// Where the desktop keeps its applications and their associations, and what
/// else choosing among them needs from the environment.
struct XdgDirectories {
    std::string configHome;              ///< $XDG_CONFIG_HOME, else ~/.config
    std::vector<std::string> configDirs; ///< $XDG_CONFIG_DIRS, else /etc/xdg
    std::string dataHome;                ///< $XDG_DATA_HOME, else ~/.local/share
    std::vector<std::string> dataDirs;   ///< $XDG_DATA_DIRS, else /usr/local/share and /usr/share
    std::vector<std::string> desktops;   ///< $XDG_CURRENT_DESKTOP's names, as given ("GNOME", "KDE")
    std::string locale;                  ///< for the names: $LC_ALL, $LC_MESSAGES or $LANG
    std::string searchPath;              ///< $PATH, for TryExec

    /// Read from this process's environment; a value that is not an absolute
    /// path counts as not set, as the base directory rules say.
    static XdgDirectories FromEnvironment();
};

/// The applications of the desktop and which of them open which types, read as
/// the MIME applications rules say: desktop entries by their file IDs from
/// $XDG_DATA_HOME/applications and then $XDG_DATA_DIRS/applications (the first
/// of an ID counts); mimeapps.list files, the desktop's own before each
/// general one, in $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications
/// and $XDG_DATA_DIRS/applications in that order, each with [Default Applications],
/// [Added Associations] and [Removed Associations]; mimeinfo.cache in each
/// applications folder after the lists of that folder, and after the cache the
/// MimeType keys of the folder's entries, which a cache made before they came
/// would not name.
class MimeApplications {
public:
    explicit MimeApplications(const XdgDirectories& dirs);

    /// The applications that open files of `types`, the file's own type first and
    /// then the types it derives from: the default first, then the associations
    /// of each type in turn, each once. Only entries that can be started on a file.
    std::vector<const DesktopEntry*> ForTypes(const std::vector<std::string>& types) const;

    /// The default application for `types` as ForTypes finds it, or null.
    const DesktopEntry* DefaultFor(const std::vector<std::string>& types) const;

    /// Every application that can be started on a file and is shown on this
    /// desktop (not NoDisplay, OnlyShowIn and NotShowIn honoured), by name.
    std::vector<const DesktopEntry*> All() const;

    /// The entry of `id` when it can be started on a file, else null.
    const DesktopEntry* Find(const std::string& id) const;

private:
    /// One mimeapps.list or mimeinfo.cache, in its place in the order.
    struct AssociationSource {
        std::map<std::string, std::vector<std::string>> defaults;
        std::map<std::string, std::vector<std::string>> added;
        std::map<std::string, std::vector<std::string>> removed;
    };

    bool Usable(const DesktopEntry& entry) const;
    std::vector<std::string> AssociationsOf(const std::string& type) const;

    XdgDirectories m_dirs;
    std::map<std::string, DesktopEntry> m_entries; ///< by ID, the first found of each
    std::vector<AssociationSource> m_sources;      ///< most important first
};

} // namespace vantrel
