// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/WriteAhead.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <sched.h>

namespace vantrel {

namespace {

// Naming stays on the unpack's own thread and takes about as long as making
// and filling a small file: beyond three threads more of them only wait.
constexpr unsigned kMostWorkers = 3;

// Waking a thread costs the unpack about as much as naming a file; a thread
// woken for a few files at a time, well ahead of their turn, costs it little.
constexpr std::size_t kWakeFor = 8;

constexpr int kNotForced = -1;
std::atomic<int> g_forcedWorkers{kNotForced};

unsigned CoresWeMayUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

void SetWriteAheadWorkersForTests(std::optional<unsigned> workers)
{
    g_forcedWorkers.store(workers ? static_cast<int>(*workers) : kNotForced);
}

unsigned WriteAhead::WorkersHere()
{
    if (const int forced = g_forcedWorkers.load(); forced != kNotForced)
        return static_cast<unsigned>(forced);
    const unsigned cores = CoresWeMayUse();
    return cores <= 1 ? 0 : std::min(kMostWorkers, cores - 1);
}

WriteAhead::WriteAhead(unsigned workers)
{
    // Signals (Ctrl+C, SIGTERM) stay the unpack's own thread's, which stops
    // the copy as it does without these threads.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    // A process that may start no more threads unpacks with those it got,
    // or with none, one entry after the other.
    try {
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WriteAhead::~WriteAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const std::shared_ptr<Copy>& copy : m_queue)
            copy->m_state = Copy::State::Dropped;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::shared_ptr<WriteAhead::Copy> WriteAhead::Start(std::shared_ptr<HeldArchive> hold, File& archive,
                                                    const StoredRange& range, std::shared_ptr<const OwnedFd> dir,
                                                    std::string shown)
{
    auto copy = std::make_shared<Copy>();
    copy->m_hold = std::move(hold);
    copy->m_archive = &archive;
    copy->m_range = range;
    copy->m_dir = std::move(dir);
    copy->m_shown = std::move(shown);
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(copy);
        wake = m_idle > 0 && m_queue.size() >= kWakeFor;
    }
    if (wake)
        m_queued.notify_one();
    return copy;
}

std::optional<File> WriteAhead::Take(Copy& copy)
{
    std::unique_lock lock(m_mutex);
    if (copy.m_state == Copy::State::Queued) {
        // Not begun: the unpack copies it itself at once rather than wait,
        // and the threads are woken for those that follow it.
        copy.m_state = Copy::State::Dropped;
        lock.unlock();
        m_queued.notify_all();
        return std::nullopt;
    }
    m_done.wait(lock, [&] { return copy.m_state != Copy::State::Running; });
    copy.m_state = Copy::State::Dropped;
    std::optional<File> file;
    if (copy.m_file) {
        file.emplace(std::move(*copy.m_file));
        copy.m_file.reset();
    }
    return file;
}

void WriteAhead::Work()
{
    for (;;) {
        std::shared_ptr<Copy> copy;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            copy = std::move(m_queue.front());
            m_queue.pop_front();
            if (copy->m_state != Copy::State::Queued)
                continue;
            copy->m_state = Copy::State::Running;
        }
        std::optional<File> file =
            WriteUnnamedCopy(*copy->m_archive, copy->m_range, copy->m_dir->Get(), copy->m_shown);
        {
            const std::lock_guard lock(m_mutex);
            if (file)
                copy->m_file.emplace(std::move(*file));
            copy->m_state = Copy::State::Done;
        }
        m_done.notify_all();
    }
}

} // namespace vantrel
