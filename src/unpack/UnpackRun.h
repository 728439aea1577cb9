#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/CodePage.h"
#include "unpack/DestinationFolder.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackObserver.h"

namespace vantrel {

/// What one unpack did.
struct UnpackCounts {
    std::size_t entries = 0; ///< entries the unpack took (Begin's count), also any not reached
    std::size_t written = 0; ///< stored files written
    std::size_t folders = 0; ///< folder entries made
    std::size_t skipped = 0; ///< entries left out, each reported to the observer
};

/// One unpack of stored files below one target directory: the routine through
/// which every command writes each entry, and what it remembers from entry to
/// entry. For each entry it decides, in this order:
/// - a folder path or name with a ".." piece (DestinationFor) is left out;
/// - an entry with an empty file name (its stored name ends with a backslash)
///   writes no file: its folder's directory is made, as a folder entry;
/// - a destination that a different stored name was written to earlier in this
///   unpack is left out, so that two stored files never become one without a
///   word; the same stored name again replaces what it wrote;
/// - the file is copied (CopyStoredFile, through the held DestinationFolder):
///   the archive is checked to be the loaded one, what stands at the name is
///   replaced, and the archive itself at the destination is left out.
/// Errors end the unpack at that entry as exceptions; what was written stays.
class UnpackRun {
public:
    /// `targetDir` is a file-system path (UTF-8), "" for the current directory.
    /// The code page and the observer must outlive the run.
    UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage, UnpackObserver& observer);

    /// Unpacks one entry: the part of `folderPath` from `prefixLength` on and
    /// `name` say where it goes below the target (DestinationFor), `range` where
    /// its bytes are. `storedName` is the whole stored name, which tells entries
    /// apart and names them in messages.
    void UnpackEntry(std::string_view folderPath, std::size_t prefixLength, std::string_view name,
                     std::string_view storedName, const StoredRange& range);

    const UnpackCounts& Counts() const { return m_counts; }

private:
    void Skip(SkipReason reason, std::string_view storedName, const std::string& destination = {},
              std::string_view other = {});

    LoadedArchive m_archive;
    std::string m_targetDir;
    const CodePage& m_codePage;
    UnpackObserver& m_observer;
    DestinationFolder m_folder;
    /// Destination written (its path without doubled '/' or "." pieces, so that
    /// two spellings of one file are one key) -> the stored name written there.
    std::unordered_map<std::string, std::string> m_written;
    UnpackCounts m_counts;
};

} // namespace vantrel
