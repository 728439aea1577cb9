// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "base/AheadWork.h"
#include "base/File.h"
#include "base/OwnedFd.h"
#include "encodings/CodePage.h"
#include "unpack/Destination.h"
#include "unpack/DestinationFolder.h"
#include "unpack/StoredEntry.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackCounts.h"
#include "unpack/UnpackObserver.h"
#include "unpack/WrittenFiles.h"

namespace vantrel {

/// One unpack of stored files below one target directory: the routine through
/// which every command writes each entry, and what it remembers from entry to
/// entry. For each entry it decides, in this order:
/// - a folder path or name with a ".." piece (DestinationFor) is left out;
/// - an entry with an empty file name (its stored name ends with a backslash)
///   writes no file: its folder's directory is made, as a folder entry; one
///   that holds bytes all the same is left out, so that they are not lost
///   without a word;
/// - a destination that a different stored name was written to earlier in this
///   unpack is left out, so that two stored files never become one without a
///   word; the same stored name again replaces what it wrote (under
///   Overwrite::KeepBoth, where nothing is ever replaced, neither is needed);
/// - its directory is walked to from the target (DestinationFolder): a
///   symbolic link on the way is never followed, and the entry is left out; a
///   folder that cannot be made is told once (CouldNotWrite), and the entries below
///   it are counted as failed without another word;
/// - under Overwrite::Ask, what stands at the name is looked at first: a
///   directory there is a file that cannot be written, the archive itself is
///   left out, and anything else is asked about (AskReplace), once the archive
///   has been checked; nothing is written before the answer. Cancel ends the
///   run (Ended()) with nothing more written;
/// - the file is copied (CopyStoredFileAt, through the held DestinationFolder):
///   the archive, opened once for the run and held (HeldForOneCommand), is
///   checked to be the loaded one before each file, what stands at the name is
///   dealt with as the Overwrite rule or the answer says (replaced, left, or
///   kept beside the file), and the archive itself at the destination is left
///   out. A file the answer replaces is replaced only while it is the one the
///   question named; anything else that turns up there meanwhile is left as
///   it is and asked about anew.
/// An error of the archive ends the unpack at that entry as an exception; so
/// does one of the destination unless the observer's CouldNotWrite goes on or
/// stops (which ends the run as Cancel does), and always a full disk, a used-up quota or a read-only file system, which no
/// later file would escape (StopsTheUnpack). What was written stays.
///
/// Entries given ahead (Ahead) are unpacked in that order by UnpackNext. Small
/// files among them whose directory is held already are copied ahead into
/// unnamed files by a few threads (AheadWork, WriteUnnamedCopy), so that the
/// run only names them in their turn; a file copied ahead is never seen before
/// its entry takes it, and one it does not take is closed and gone. Whatever
/// fails ahead leaves the entry to be copied in its turn. Everything above happens for
/// each entry in its turn all the same, and a file copied ahead only saves the
/// copy of the one that its entry makes when it gets there.
class UnpackRun {
public:
    /// `targetDir` is a file-system path (UTF-8), "" for the current directory;
    /// an entry's folder path lands below it from the entry's folderFrom on. The
    /// code page and the observer must outlive the run.
    UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage, UnpackObserver& observer,
              Overwrite overwrite = Overwrite::Replace);

    /// Unpacks one entry: its folder path and name say where it goes below the
    /// target (DestinationFor), `range` where its bytes are. The entry's views
    /// must stay valid until the run ends. Only while none is given ahead.
    void UnpackEntry(const StoredEntry& entry, const StoredRange& range);

    /// Gives an entry, as UnpackEntry takes it, to be unpacked by UnpackNext
    /// after those given before it; its file may be copied ahead from now on.
    void Ahead(const StoredEntry& entry, const StoredRange& range);
    /// True while the run wants more entries given ahead (one at a time where
    /// nothing is copied ahead).
    bool WantsAhead() const { return m_upcoming.size() < m_aheadWanted; }
    /// True while an entry given ahead waits for UnpackNext.
    bool HasNext() const { return !m_upcoming.empty(); }
    /// Unpacks the first entry given ahead, as UnpackEntry does.
    void UnpackNext();

    /// Room to remember `entries` written files, when their number is known.
    void Reserve(std::size_t entries) { m_written.Reserve(entries); }

    const UnpackCounts& Counts() const { return m_counts; }

    /// True once an answer (Cancel, Stop) ended the run: no later entry may be given.
    bool Ended() const { return m_ended; }

    /// True for the errors of the destination after which nothing more can be
    /// written: ENOSPC, EDQUOT, EROFS.
    static bool StopsTheUnpack(const FileError& error);

private:
    /// A file being copied ahead: the directory it is made in and, once the
    /// copy has run, the unnamed file that holds all of its bytes.
    struct CopiedAhead {
        std::shared_ptr<const OwnedFd> directory;
        std::optional<File> file;
    };

    /// An entry given ahead: where it lands, decided once, and its copy ahead.
    struct Upcoming {
        StoredEntry entry;
        StoredRange range;
        Landing landing;
        bool mayCopyAhead = false; ///< a small file that lands, with a name
        std::shared_ptr<CopiedAhead> copied;   ///< once it is being copied ahead
        std::shared_ptr<AheadWork::Piece> copy; ///< the copy, until the entry takes it
    };

    /// How a file is to be written: the rule, and the one file it may replace.
    struct Decision {
        Overwrite rule = Overwrite::Replace;
        std::optional<FileIdentity> replacing;
    };

    std::optional<Decision> Decide(const StoredEntry& entry, const Landing& landing, const StoredRange& range);
    bool EnterFor(const StoredEntry& entry, const Landing& landing, const std::string& directory);
    void Unpack(Upcoming& upcoming);
    std::optional<File> TakeCopiedAhead(Upcoming& upcoming);
    void CopyAhead(Upcoming& upcoming);
    void CopyAheadWhatWaits();
    /// From here on every entry is copied in its turn alone.
    void StopCopyingAhead();
    bool DropCopiesAhead();
    void DestinationFailed(const FileError& error, const std::string& shownEntry);
    void Skip(SkipReason reason, const StoredEntry& entry, const Landing& landing, const std::string& destination = {},
              const std::string& otherShown = {}, std::int64_t size = 0);

    LoadedArchive m_archive;
    std::string m_targetDir;
    const CodePage& m_codePage;
    UnpackObserver& m_observer;
    Overwrite m_overwrite;
    DestinationFolder m_folder; ///< after m_targetDir, from which it is made
    DestinationNames m_names;
    WrittenFiles m_written;
    UnpackCounts m_counts;
    bool m_ended = false;
    unsigned m_aheadWorkers;
    std::size_t m_aheadWanted;
    std::deque<Upcoming> m_upcoming;
    std::size_t m_aheadWaiting = 0; ///< entries given ahead that may be copied ahead and are not yet
    std::uint64_t m_walksSeen = 0;
    std::unique_ptr<AheadWork> m_ahead; ///< last: its threads end before anything they read from goes
};

} // namespace vantrel
