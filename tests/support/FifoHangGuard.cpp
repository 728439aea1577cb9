#include "FifoHangGuard.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::test {

FifoHangGuard::FifoHangGuard(std::string fifoPath, std::chrono::seconds limit)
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
    // A reader waiting in open counts as a reader, so a writer's open that does
    // not wait succeeds and lets it go; until someone waits, there is none to free.
    while (!m_bStopping) {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_stop.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bStopping; });
    }
}

} // namespace vantrel::test
