#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vantrel::test {

/// Turns a hang on a FIFO into a failure instead of a test that never ends. If
/// the guard still lives after `limit`, it opens the FIFO for writing and closes
/// it again, so that whoever waits in an open or a read of it (this process or a
/// child) goes on and meets the end of the file; Fired() then tells.
class FifoHangGuard {
public:
    FifoHangGuard(std::string fifoPath, std::chrono::seconds limit = std::chrono::seconds(20));
    ~FifoHangGuard();
    FifoHangGuard(const FifoHangGuard&) = delete;
    FifoHangGuard& operator=(const FifoHangGuard&) = delete;

    /// True once the limit passed while the guard lived.
    bool Fired() const;

private:
    void Watch(std::chrono::seconds limit);

    std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_bStopping = false;
    bool m_bFired = false;
    std::thread m_thread;
};

} // namespace vantrel::test
