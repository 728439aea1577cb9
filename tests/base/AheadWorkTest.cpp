// SPDX-License-Identifier: GPL-3.0-or-later
// Work done ahead: each piece runs once on a thread of its own kind, with no
// signal to take, or, not begun when its turn comes, never.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>

#include "base/AheadWork.h"

namespace vantrel {
namespace {

// Exercises AheadWork through the pieces that Start returns and the answer that Finish gives about
// each. The callables report through atomics, because they run on the work's own threads while the
// test goes on. The tests with threads end the AheadWork in an inner block and look at the results
// after it, when no piece can still be running; the last one does without threads.
TEST(AheadWorkTest, PiecesRunOnceOnThreadsThatTakeNoSignalAndOneNotBegunNeverRuns)
{
    constexpr int kPieces = 200;
    std::vector<std::atomic<int>> runs(kPieces);
    std::atomic<int> signalsOpen{0};
    std::atomic<int> onTheCallersThread{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::shared_ptr<AheadWork::Piece>> pieces;
    // Written by the calling thread alone, from the answers of Finish, so it needs no atomics.
    std::vector<bool> ran(kPieces);
    {
        AheadWork work(3);
        ASSERT_EQ(work.Threads(), 3u);
        for (int i = 0; i < kPieces; ++i)
            pieces.push_back(work.Start([&, i] {
                ++runs[static_cast<std::size_t>(i)];
                if (std::this_thread::get_id() == caller)
                    ++onTheCallersThread;
                // With a null set, pthread_sigmask changes nothing and only fills in the thread's
                // current mask.
                sigset_t mask;
                ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
                if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGTERM) || !sigismember(&mask, SIGHUP))
                    ++signalsOpen;
            }));
        for (int i = 0; i < kPieces; ++i)
            ran[static_cast<std::size_t>(i)] = work.Finish(*pieces[static_cast<std::size_t>(i)]);
        // Asked again, the answer stays.
        EXPECT_EQ(work.Finish(*pieces.front()), ran.front());
    }
    for (int i = 0; i < kPieces; ++i) {
        SCOPED_TRACE(i);
        // Either answer is accepted, as timing decides whether a thread got to the piece first:
        // true goes with exactly one run, false with none.
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), ran[static_cast<std::size_t>(i)] ? 1 : 0);
    }
    EXPECT_EQ(onTheCallersThread.load(), 0);
    EXPECT_EQ(signalsOpen.load(), 0);
}

TEST(AheadWorkTest, TheEndWaitsForAPieceUnderWayAndDropsThoseNotBegun)
{
    std::atomic<bool> begun{false};
    std::atomic<bool> finished{false};
    std::atomic<int> laterRuns{0};
    {
        AheadWork work(1);
        // Eight pieces wake the thread.
        work.Start([&] {
            begun = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        for (int i = 0; i < 7; ++i)
            work.Start([&] { ++laterRuns; });
        // Without this wait the block could end before the first piece was begun; it would then be
        // dropped like the others and finished would stay false.
        while (!begun)
            std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(laterRuns.load(), 0);
}

TEST(AheadWorkTest, WithoutThreadsEveryPieceIsLeftToTheCaller)
{
    AheadWork work(0);
    EXPECT_EQ(work.Threads(), 0u);
    bool ran = false;
    const std::shared_ptr<AheadWork::Piece> piece = work.Start([&] { ran = true; });
    EXPECT_FALSE(work.Finish(*piece));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace vantrel
