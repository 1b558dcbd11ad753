/*
 * Checks ParallelInOrder::Run at several thread counts: items are computed side by side, each in a
 * slot that is used again later, and their results are handed over one by one in item order. The
 * hand-over and stop callbacks use plain variables without a lock, so the tests count on those
 * calls never overlapping. Run returns true when the items are used up and false when the stop
 * callback ended it, and it lets an exception from a callback through to the caller.
 */
#include "infra/ParallelInOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Items finish out of order: every third one takes longer.
void Work(int i)
{
    if (i % 3 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(300));
}

class InOrder : public testing::TestWithParam<int> {};

TEST_P(InOrder, HandsEveryResultBackInItemOrder)
{
    const int threads = GetParam();
    for (int count : {0, 1, 2, 57}) {
        // One entry per slot, not per item, so a slot must be read before another item may fill
        // it. The value names its item: item 2 stores 2007, and a slot refilled too early would
        // show a different number.
        std::vector<long> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)), -1);
        std::vector<int> seen;
        const bool done = ParallelInOrder::Run(
            count, threads,
            [&](int i, int slot) {
                Work(i);
                slots[static_cast<std::size_t>(slot)] = 1000L * i + 7;
            },
            [&](int i, int slot) {
                EXPECT_EQ(slots[static_cast<std::size_t>(slot)], 1000L * i + 7) << "item " << i;
                seen.push_back(i);
            },
            [] { return false; });
        EXPECT_TRUE(done);
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
}

TEST_P(InOrder, StopsBetweenItemsAndStartsNoNewOnes)
{
    const int threads = GetParam();
    // Atomic because several threads may compute at once.
    std::atomic<int> computed{0};
    int consumed = 0;
    const bool done = ParallelInOrder::Run(
        200, threads,
        [&](int i, int) {
            Work(i);
            ++computed;
        },
        [&](int, int) { ++consumed; }, [&] { return consumed == 10; });
    EXPECT_FALSE(done);
    EXPECT_EQ(consumed, 10);
    // Work never runs further ahead than the slots allow.
    EXPECT_LE(computed.load(), 10 + ParallelInOrder::Slots(threads));
}

TEST_P(InOrder, AnExceptionEndsTheRunAndReachesTheCaller)
{
    const int threads = GetParam();
    int consumed = 0;
    EXPECT_THROW(ParallelInOrder::Run(
                     100, threads,
                     [&](int i, int) {
                         Work(i);
                         if (i == 13)
                             throw std::runtime_error("item 13");
                     },
                     [&](int, int) { ++consumed; }, [] { return false; }),
                 std::runtime_error);
    // Items 0 to 12 come before the failing one; fewer may have been consumed by then, so this is
    // only an upper bound.
    EXPECT_LE(consumed, 13);

    consumed = 0;
    EXPECT_THROW(ParallelInOrder::Run(
                     100, threads, [&](int i, int) { Work(i); },
                     [&](int i, int) {
                         if (i == 5)
                             throw std::runtime_error("consume 5");
                         ++consumed;
                     },
                     [] { return false; }),
                 std::runtime_error);
    // Consuming goes in order, so exactly items 0 to 4 were counted before the throw.
    EXPECT_EQ(consumed, 5);
}

TEST_P(InOrder, ItemsSetUpInOrderUntilThereAreNoMore)
{
    // A running value carried from item to item, as the rows of a map carry their z.
    const int threads = GetParam();
    std::vector<double> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    std::vector<double> seen;
    double z = -1;
    const bool done = ParallelInOrder::Run(
        threads,
        [&](int, int slot) {
            // Returning false ends the run. z goes from -1 to 1 in steps of 0.125, which makes 2 /
            // 0.125 + 1 = 17 items; these steps are exact in binary, so the results can be
            // compared without a tolerance.
            if (!(z <= 1))
                return false;
            slots[static_cast<std::size_t>(slot)] = z;
            z += 0.125;
            return true;
        },
        [&](int i, int slot) {
            Work(i);
            slots[static_cast<std::size_t>(slot)] *= 2;
        },
        [&](int, int slot) { seen.push_back(slots[static_cast<std::size_t>(slot)]); }, [] { return false; });
    EXPECT_TRUE(done);
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 2 * (-1 + 0.125 * static_cast<double>(i)));
}

INSTANTIATE_TEST_SUITE_P(Threads, InOrder, testing::Values(1, 2, 3, 8));

TEST(RunThreadCount, ForcedOrOnePerCore)
{
    EXPECT_EQ(RunThreadCount(3), 3);
    // The core count depends on the machine, so only the lower bound is checked.
    EXPECT_GE(RunThreadCount(0), 1);
}

}  // namespace
