#include "FifoHangBreaker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::test {

struct FifoHangBreaker::State {
    std::filesystem::path path;
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    std::atomic<bool> released{false};
    std::thread thread;
};

FifoHangBreaker::FifoHangBreaker(std::filesystem::path path, std::chrono::seconds limit)
    : m_state(std::make_unique<State>())
{
    m_state->path = std::move(path);
    m_state->thread = std::thread([state = m_state.get(), limit] {
        std::unique_lock lock(state->mutex);
        if (state->stop.wait_for(lock, limit, [state] { return state->stopping; }))
            return;
        struct stat st {};
        if (::lstat(state->path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return; // replaced meanwhile: nobody can wait on it
        // Both ends, without blocking: whoever waits to write gets a reader,
        // whoever waits to read gets a writer (that closes at once: end of file).
        const int reader = ::open(state->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        const int writer = ::open(state->path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        state->released = reader >= 0 || writer >= 0;
        // Keep the reader open a moment, so that a writer's open can complete.
        if (reader >= 0) {
            state->stop.wait_for(lock, std::chrono::seconds(1), [state] { return state->stopping; });
            ::close(reader);
        }
        if (writer >= 0)
            ::close(writer);
    });
}

FifoHangBreaker::~FifoHangBreaker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->stop.notify_all();
    m_state->thread.join();
}

bool FifoHangBreaker::Released() const { return m_state->released; }

} // namespace vantrel::test
