// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AheadWork.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <sched.h>

namespace vantrel {

namespace {

// The command's own thread keeps what must stay in order, which takes about
// as long as what a thread does ahead for it: beyond three threads more of
// them only wait.
constexpr unsigned kMostThreads = 3;

// Waking a thread costs the command about as much as naming a small file; a
// thread woken for a few pieces at a time, well ahead of their turn, costs it
// little.
constexpr std::size_t kWakeFor = 8;

constexpr int kNotForced = -1;
std::atomic<int> g_forcedThreads{kNotForced};

unsigned CoresWeMayUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

void SetAheadThreadsForTests(std::optional<unsigned> threads)
{
    g_forcedThreads.store(threads ? static_cast<int>(*threads) : kNotForced);
}

unsigned AheadWork::ThreadsHere()
{
    if (const int forced = g_forcedThreads.load(); forced != kNotForced)
        return static_cast<unsigned>(forced);
    const unsigned cores = CoresWeMayUse();
    return cores <= 1 ? 0 : std::min(kMostThreads, cores - 1);
}

AheadWork::AheadWork(unsigned threads)
{
    // The threads are born with every signal blocked.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // A process that may start no more threads goes on with those it got.
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

AheadWork::~AheadWork()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const std::shared_ptr<Piece>& piece : m_queue)
            piece->m_state = Piece::State::Dropped;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::shared_ptr<AheadWork::Piece> AheadWork::Start(std::function<void()> work)
{
    auto piece = std::make_shared<Piece>();
    piece->m_work = std::move(work);
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(piece);
        wake = m_idle > 0 && m_queue.size() >= kWakeFor;
    }
    if (wake)
        m_queued.notify_one();
    return piece;
}

bool AheadWork::Finish(Piece& piece)
{
    std::unique_lock lock(m_mutex);
    if (piece.m_state == Piece::State::Queued) {
        // The threads are woken for the pieces that follow it.
        piece.m_state = Piece::State::Dropped;
        lock.unlock();
        m_queued.notify_all();
        return false;
    }
    m_done.wait(lock, [&] { return piece.m_state != Piece::State::Running; });
    return piece.m_state == Piece::State::Ran;
}

void AheadWork::Work()
{
    for (;;) {
        std::shared_ptr<Piece> piece;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
            if (piece->m_state != Piece::State::Queued)
                continue;
            piece->m_state = Piece::State::Running;
        }
        piece->m_work();
        {
            const std::lock_guard lock(m_mutex);
            piece->m_state = Piece::State::Ran;
            piece->m_work = nullptr;
        }
        m_done.notify_all();
    }
}

} // namespace vantrel
