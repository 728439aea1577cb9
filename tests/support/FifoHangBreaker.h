#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace vantrel::test {

/// A time limit on a FIFO planted in a test: while the breaker lives, a
/// program that opened the FIFO at `path` and now waits for its other end is
/// released after `limit` (the breaker opens the other end), so that a test
/// that would hang for ever fails instead. Released() tells whether it had to.
class FifoHangBreaker {
public:
    FifoHangBreaker(std::filesystem::path path, std::chrono::seconds limit);
    ~FifoHangBreaker();
    FifoHangBreaker(const FifoHangBreaker&) = delete;
    FifoHangBreaker& operator=(const FifoHangBreaker&) = delete;

    bool Released() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vantrel::test
