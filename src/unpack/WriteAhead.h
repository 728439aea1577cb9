// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/File.h"
#include "base/OwnedFd.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// Small stored files copied ahead of the unpack, each into an unnamed file
/// of its directory, by a few threads of their own.
///
/// Most of the time of many small files is the kernel's: making each file,
/// writing it, giving it its name. Only the name is seen, so only the naming
/// has to keep the archive's order; the unnamed files are made and filled
/// ahead, side by side, while the unpack names the ones before them. Nothing
/// of this is ever seen: a file written ahead has no name until the unpack
/// takes it for its entry and names it in its turn, in the one way every file
/// is named, and one it does not take (the entry is left out, an error or a
/// Cancel ends the unpack first) is closed and gone. Whatever goes wrong
/// ahead (a cut archive, a full disk, a stop) leaves the entry to be copied
/// in its turn, as if nothing had been tried, so every message, every error
/// and every stop comes where and as it would without the threads.
class WriteAhead {
public:
    /// One stored file to copy ahead, and then what became of it.
    class Copy;

    /// The threads it takes on this machine: none where one core would only
    /// take turns with the unpack itself.
    static unsigned WorkersHere();

    explicit WriteAhead(unsigned workers);
    ~WriteAhead();
    WriteAhead(const WriteAhead&) = delete;
    WriteAhead& operator=(const WriteAhead&) = delete;

    /// The threads it got, which may be fewer than were asked for, or none.
    std::size_t Workers() const { return m_threads.size(); }

    /// Queues a copy of `range` out of `archive` (held by `hold`, which keeps
    /// it open) into an unnamed file of the directory `dir`, named `shown` in
    /// the messages of whoever later takes it.
    std::shared_ptr<Copy> Start(std::shared_ptr<HeldArchive> hold, File& archive, const StoredRange& range,
                                std::shared_ptr<const OwnedFd> dir, std::string shown);

    /// The unnamed file holding all of `copy`'s bytes, waiting for a copy under
    /// way; nothing where it failed, or where it had not begun (it never will).
    std::optional<File> Take(Copy& copy);

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Copy>> m_queue;
    bool m_stopping = false;
    std::size_t m_idle = 0; ///< threads waiting for a copy
    std::vector<std::thread> m_threads;
};

/// Makes every later WriteAhead::WorkersHere give `workers` (nothing: as the
/// machine has it), so that tests take the threads, or not, on any machine.
void SetWriteAheadWorkersForTests(std::optional<unsigned> workers);

/// A copy given to WriteAhead::Start: the directory it is made in, which the
/// unpack compares with where the entry lands in its turn.
class WriteAhead::Copy {
public:
    const OwnedFd& Directory() const { return *m_dir; }

private:
    friend class WriteAhead;
    enum class State { Queued, Running, Done, Dropped };

    std::shared_ptr<HeldArchive> m_hold;
    File* m_archive = nullptr;
    StoredRange m_range;
    std::shared_ptr<const OwnedFd> m_dir;
    std::string m_shown;
    State m_state = State::Queued;
    std::optional<File> m_file;
};

} // namespace vantrel
