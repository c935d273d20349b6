// The keyed queue: oldest-first removal, removal by key, lookups that keep order, newest-first iteration.
#include "core/dictionary_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::ArgumentException;
using Corvane::Common::DictionaryQueue;

namespace {

// Exercises one string-to-int queue to show that removal by age, removal by key, lookup and
// iteration agree on a single order. The fixture refills the queue before a test runs, so its
// tests start from a=1, b=2, c=3 with a as the oldest. Values copies the newest-first walk into a
// vector and takes nothing out, which lets a test check the order and then go on dequeuing. The
// last test builds its own empty queues instead.
std::vector<int> Values(const DictionaryQueue<std::string, int>& queue) { return {queue.begin(), queue.end()}; }

class AbcQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.Add("a", 1);
        queue.Add("b", 2);
        queue.Add("c", 3);
    }
    DictionaryQueue<std::string, int> queue;
};

TEST_F(AbcQueue, DequeuesOldestFirst)
{
    EXPECT_EQ(queue.Dequeue(), 1);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Dequeue(), 3);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(AbcQueue, RemovingAKeyTakesItOutOfTheOrder)
{
    // Taking b from the middle must leave its neighbours linked: Dequeue gives 1 and then 3.
    queue.Remove("b");
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.Dequeue(), 1);
    EXPECT_EQ(queue.Dequeue(), 3);
    // Removing an absent key does nothing and throws nothing.
    queue.Remove("missing");
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(AbcQueue, IteratesNewestToOldestWithoutRemoving)
{
    EXPECT_EQ(Values(queue), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Values(queue), (std::vector<int>{3, 2, 1})); // a new iteration starts again at the newest
    EXPECT_EQ(queue.Count(), 3u);
}

TEST_F(AbcQueue, AddingAPresentKeyThrowsAndKeepsTheEntry)
{
    try {
        queue.Add("a", 10);
        FAIL() << "no exception";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Key exist");
    }
    EXPECT_EQ(queue.Count(), 3u);
    EXPECT_EQ(Values(queue), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(queue.Dequeue(), 1);
}

TEST_F(AbcQueue, TryGetValueFindsWithoutReordering)
{
    // Starting from -1 shows both writes: a hit stores 1, and a miss resets the variable to 0.
    int value = -1;
    EXPECT_TRUE(queue.TryGetValue("a", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(queue.TryGetValue("z", value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(queue.Dequeue(), 1);
}

TEST_F(AbcQueue, AKeyCanComeBackAfterItsRemoval)
{
    EXPECT_EQ(queue.Dequeue(), 1);
    // The returning key joins as the newest and does not regain its old place, so oldest to newest
    // is now b, c, a.
    queue.Add("a", 4);
    EXPECT_EQ(Values(queue), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(queue.Dequeue(), 2);
}

TEST_F(AbcQueue, ACopyIsIndependentOfItsSource)
{
    DictionaryQueue<std::string, int> copy = queue;
    copy.Remove("b");
    EXPECT_EQ(copy.Dequeue(), 1);
    EXPECT_EQ(Values(queue), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Values(copy), (std::vector<int>{3}));
    queue = copy;
    queue.Remove("c");
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(copy.Count(), 1u);
}

TEST(DictionaryQueue, DequeueOfAnEmptyQueueGivesTheDefaultValue)
{
    DictionaryQueue<int, std::shared_ptr<std::string>> queue;
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.Count(), 0u);
    DictionaryQueue<std::string, int> numbers;
    EXPECT_EQ(numbers.Dequeue(), 0);
    EXPECT_EQ(numbers.begin(), numbers.end());
}

} // namespace
