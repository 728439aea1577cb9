// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel {

/// Work done ahead of its turn by a few threads of their own, for a command
/// that takes each piece in its own order when it gets there.
///
/// Making, filling, opening and reading many small files is the kernel's work,
/// one file after the other on one thread. What has to keep its order (a
/// file's name, a byte's place in an archive) is done on the command's own
/// thread, in order; what nobody sees until then is done here, side by side.
/// A piece that has not begun when its turn comes never begins: the command
/// does that one itself at once rather than wait for it. The threads take no
/// signal, so Ctrl+C and SIGTERM reach the command's own thread as without
/// them.
class AheadWork {
public:
    class Piece;

    /// The threads to take on this machine: none where one core would only
    /// take turns with the command itself, at most three.
    static unsigned ThreadsHere();

    /// Starts up to `threads` threads: fewer, or none, where the process may
    /// start no more (Threads() tells).
    explicit AheadWork(unsigned threads);
    /// Drops the pieces that have not begun and waits for those under way.
    ~AheadWork();
    AheadWork(const AheadWork&) = delete;
    AheadWork& operator=(const AheadWork&) = delete;

    std::size_t Threads() const { return m_threads.size(); }

    /// Queues `work`, which must throw nothing and keep what it made where
    /// the caller finds it once Finish says it ran.
    std::shared_ptr<Piece> Start(std::function<void()> work);

    /// True once `piece` has run, waiting for it while it runs; false when it
    /// had not begun, and then it never will.
    bool Finish(Piece& piece);

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Piece>> m_queue;
    bool m_stopping = false;
    std::size_t m_idle = 0; ///< threads waiting for a piece
    std::vector<std::thread> m_threads;
};

/// A piece of work given to AheadWork::Start.
class AheadWork::Piece {
private:
    friend class AheadWork;
    enum class State { Queued, Running, Ran, Dropped };
    std::function<void()> m_work;
    State m_state = State::Queued;
};

/// Makes every later AheadWork::ThreadsHere give `threads` (nothing: as the
/// machine has it), so that tests take the threads, or not, on any machine.
void SetAheadThreadsForTests(std::optional<unsigned> threads);

} // namespace vantrel
