// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vantrel::test {

/// Turns a hang on a FIFO into a failure instead of a test that never ends. If
/// the guard still lives after `limit`, it opens the other end of the FIFO at
/// `fifoPath` again and again, both ends and without blocking, until it is
/// destroyed: whoever waits in an open, a read or a write of it (this process or
/// a child) goes on, and a reader meets the end of the file. Fired() then tells.
/// Once something else stands at the path, there is nobody to free and the
/// guard opens nothing.
class FifoHangGuard {
public:
    explicit FifoHangGuard(std::filesystem::path fifoPath, std::chrono::seconds limit = std::chrono::seconds(20));
    ~FifoHangGuard();
    FifoHangGuard(const FifoHangGuard&) = delete;
    FifoHangGuard& operator=(const FifoHangGuard&) = delete;

    /// True once the limit passed while the guard lived.
    bool Fired() const;

private:
    void Watch(std::chrono::seconds limit);

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_bStopping = false;
    bool m_bFired = false;
    std::thread m_thread;
};

} // namespace vantrel::test
