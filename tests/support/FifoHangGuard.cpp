// SPDX-License-Identifier: GPL-3.0-or-later
#include "FifoHangGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::test {

FifoHangGuard::FifoHangGuard(std::filesystem::path fifoPath, std::chrono::seconds limit)
    : m_path(std::move(fifoPath)), m_thread([this, limit] { Watch(limit); })
{
}

FifoHangGuard::~FifoHangGuard()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

bool FifoHangGuard::Fired() const
{
    const std::lock_guard lock(m_mutex);
    return m_bFired;
}

void FifoHangGuard::Watch(std::chrono::seconds limit)
{
    std::unique_lock lock(m_mutex);
    if (m_stop.wait_for(lock, limit, [this] { return m_bStopping; }))
        return;
    m_bFired = true;
    // Until someone waits there is nobody to free, so the ends are opened anew
    // every moment. A reader's open never waits; with it held, a writer's open
    // that does not wait succeeds too. Whoever waits to write gets the reader,
    // whoever waits to read gets the writer, which closes: the end of the file.
    while (!m_bStopping) {
        struct stat st {};
        if (::lstat(m_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            // The reader stays a moment, so that a waiting writer's open completes.
            m_stop.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bStopping; });
            if (reader >= 0)
                ::close(reader);
        } else {
            m_stop.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bStopping; });
        }
    }
}

} // namespace vantrel::test
