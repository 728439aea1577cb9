// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "base/File.h"
#include "base/FileIdentity.h"

namespace vantrel {

/// What an unpack does where something already stands at a file's name.
enum class Overwrite {
    Replace,  ///< remove it and write the file there (as the window always does)
    Never,    ///< leave it as it stands and write nothing
    KeepBoth, ///< leave it, and write the file beside it as "name (2).ext", "name (3).ext", ...
    /// ask the unpack's observer about each file that stands there (the window);
    /// a file is then written as under Never, or as the answer says
    Ask,
};

/// What CreateDestinationFile, or the naming of a written file, left at the
/// name instead of putting the file there.
enum class LeftStanding {
    TheArchive,  ///< the archive being read stands there
    WhatStands,  ///< Overwrite::Never: whatever stands there
    Changed,     ///< replacing one file: something else stands there now
};

/// `path` with " (n)" before the extension of its last piece ("d/a.txt", 2 gives
/// "d/a (2).txt"), or at its end when that piece has none ("a", ".profile").
std::string NumberedName(const std::string& path, int n);

/// What one unpack remembers of the names it gives: the next number to try
/// for each name kept beside what stands there (Overwrite::KeepBoth), so that
/// thousands of entries of one name cost one try each instead of a count from
/// 2 every time, and the folders it has already cleared of unfinished files.
/// Destinations are told by the paths they are shown as, which are distinct
/// within one unpack.
class DestinationNames {
public:
    /// The first number to try for `shownPath` (1: the name itself).
    int FirstTry(const std::string& shownPath) const;
    /// `n` was the number given to `shownPath`; the next one tries n + 1.
    void Given(const std::string& shownPath, int n);
    /// True the first time it is asked for `folder` in this unpack.
    bool FirstVisit(std::string_view folder);

private:
    std::unordered_map<std::string, int> m_next;
    std::unordered_set<std::string> m_visited;
};

/// How a file written without a name gets one.
enum class NamingRoute {
    ByDescriptor, ///< linkat(AT_EMPTY_PATH), which takes CAP_DAC_READ_SEARCH
    ThroughProc,  ///< linkat of /proc/self/fd/N, which takes a mounted /proc
    HiddenName,   ///< neither: the file is written under a hidden name and renamed
};

/// The route this process takes, found once by asking the kernel.
NamingRoute UsedNamingRoute();

/// The route, once the first unnamed file has asked for it; none before.
std::optional<NamingRoute> KnownNamingRoute();

/// Makes every later file take `route` (nothing: the one found); for tests.
void SetNamingRouteForTests(std::optional<NamingRoute> route);

/// True for the hidden names that files are written under ("." and a prefix
/// of ours, then 16 letters and digits), and only for those.
bool IsUnfinishedFileName(std::string_view name);

/// Removes, in the directory `dir` relative to `dirFd`, the unfinished files
/// that an unpack killed outright (SIGKILL, a crash) left under hidden names:
/// only names that IsUnfinishedFileName takes, only regular files of ours,
/// and only those no running unpack still writes (each holds a lock on its
/// file). Links are never followed; anything it cannot look at is left.
void RemoveUnfinishedFiles(int dirFd, const std::string& dir);

/// A file being written for a destination, where nothing at the name sees it
/// until it is whole: without a name (O_TMPFILE) where the file system makes
/// such files and the process can name them, otherwise under a hidden name of
/// the same folder that IsUnfinishedFileName takes. Destroyed before Name(), it
/// leaves nothing behind and what stands at the name as it was: a copy that an
/// error, a full disk, an archive ending early or a stop ended is discarded.
class PendingFile {
public:
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    /// Where the bytes go; its Path() is the shown destination.
    File& Out() { return m_file; }

    /// Closes the whole file and gives it its name, by the rule it was created
    /// with: over what stands there now (Replace: in one rename, so the name
    /// holds the old file or the new one, never a part), or only where nothing
    /// stands (Never, KeepBoth: never over something that appeared while the
    /// file was written; KeepBoth then takes the next number). Replacing one
    /// file (CreateDestinationFile's `replacing`), that file alone is replaced,
    /// and only while it is what stands there; anything else is left as
    /// LeftStanding::Changed. Returns the
    /// shown path it got, or what it left standing; then the file is discarded.
    std::variant<std::string, LeftStanding> Name();

private:
    friend std::variant<PendingFile, LeftStanding> CreateDestinationFile(int, const std::string&, const std::string&,
                                                                         const FileIdentity&, Overwrite,
                                                                         DestinationNames*, const FileIdentity*,
                                                                         std::optional<File>);
    PendingFile(File file, int dirFd, std::string name, const FileIdentity& archive, Overwrite overwrite,
                DestinationNames* names);

    bool NameWhereFree(const std::string& name);
    std::variant<std::string, LeftStanding> NameReplacing();
    std::variant<std::string, LeftStanding> NameInPlaceOf(const FileIdentity& replacing);
    void GiveHiddenName();
    void Discard() noexcept;

    File m_file;
    int m_dirFd;
    std::string m_name;  ///< the destination, relative to m_dirFd
    std::string m_shown; ///< the destination as messages name it
    FileIdentity m_archive;
    Overwrite m_overwrite;
    DestinationNames* m_names;
    std::optional<FileIdentity> m_replacing;   ///< the one file it may replace, when it may replace only that
    std::optional<NamingRoute> m_unnamedRoute; ///< how an unnamed file gets a name; none once it has a hidden one
    std::string m_hidden;                      ///< its hidden name, relative to m_dirFd, once it has one
    bool m_done = false;                       ///< named, or discarded
};

/// Creates the file that a stored file is unpacked into, for the name `name`
/// (relative to the directory descriptor `dirFd`, or AT_FDCWD), named
/// `shownPath` in messages. The file is written where nothing sees it and
/// gets its name in PendingFile::Name(); `names`, when given, is what the
/// unpack remembers from file to file (the numbers kept beside, the folders
/// cleared of what a killed unpack left: the first file in a folder clears it).
///
/// Nothing that stands at the name is ever opened or followed, as GNU tar and
/// bsdtar do: a plain file, a symbolic link (dangling or not, to a directory
/// too), a hard link to a file elsewhere, a FIFO, a socket or a device node is
/// replaced by the rename, so nothing outside the name is written, created or
/// waited for through it, and the other names of a plain file keep their
/// contents. A directory at the name fails as a FileError ("Is a directory").
/// The name is left alone when what stands there is the archive being read
/// (`archive`'s device and inode): LeftStanding::TheArchive. Both are found
/// when Name() finds the name taken, which costs a free name nothing. With
/// Overwrite::Never, anything at the name is left as it is:
/// LeftStanding::WhatStands, from here already, so that nothing is written.
/// With Overwrite::KeepBoth the file gets the first of the name and its
/// NumberedName from 2 on that nothing stands at; Name() tells which.
/// Overwrite::Ask, at this level, replaces nothing, as Never does, but writes
/// the file: the question has been asked before. With Overwrite::Replace and
/// `replacing` (lstat's identity of the file the user was asked about), only
/// that file is replaced: it is exchanged with the whole file in one step and
/// looked at where it then lies, and anything else is put back at once.
/// `unnamed`, when given, is an unnamed file (O_TMPFILE) made in the directory
/// of `name` beforehand, which becomes the pending file instead of a new one,
/// after the same looks at the name and the folder; the process's route must
/// name unnamed files (UsedNamingRoute() is not HiddenName).
std::variant<PendingFile, LeftStanding> CreateDestinationFile(int dirFd, const std::string& name,
                                                              const std::string& shownPath,
                                                              const FileIdentity& archive,
                                                              Overwrite overwrite = Overwrite::Replace,
                                                              DestinationNames* names = nullptr,
                                                              const FileIdentity* replacing = nullptr,
                                                              std::optional<File> unnamed = std::nullopt);

} // namespace vantrel
