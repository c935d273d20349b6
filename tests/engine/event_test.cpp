// One-shot raises of an event: emptied before its callbacks run, so re-raising from a callback cannot loop and a
// callback added meanwhile waits for the next raise.
#include "engine/event.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using engine::Event;
using engine::LogType;

TEST(EventInvokeAndClear, RunsEachCallbackOnceInOrderAndLeavesTheListEmpty)
{
    Event<int> event;
    std::string calls;
    event.Add([&](int n) { calls += "a" + std::to_string(n); });
    event.Add([&](int n) { calls += "b" + std::to_string(n); });

    event.InvokeAndClear(1);
    event.InvokeAndClear(2);

    EXPECT_EQ(calls, "a1b1");
    EXPECT_TRUE(event.IsEmpty());
}

TEST(EventInvokeAndClear, ACallbackThatRaisesTheSameEventAgainIsNotRunAgain)
{
    Event<> event;
    int runs = 0;
    event.Add([&] {
        ++runs;
        event.InvokeAndClear(); // a plain raise-then-empty would recurse here without end
    });

    event.InvokeAndClear();

    EXPECT_EQ(runs, 1);
}

TEST(EventInvokeAndClear, ACallbackAddedAndRaisedFromACallbackRunsInThatInnerRaise)
{
    Event<> event;
    std::string calls;
    event.Add([&] {
        calls += "outer ";
        event.Add([&] { calls += "inner"; });
        event.InvokeAndClear();
    });

    event.InvokeAndClear();

    EXPECT_EQ(calls, "outer inner");
    EXPECT_TRUE(event.IsEmpty());
}

TEST(EventInvokeAndClear, ACallbackAddedDuringTheRaiseWaitsForTheNextOne)
{
    Event<> event;
    int late = 0;
    event.Add([&] { event.Add([&] { ++late; }); });

    event.InvokeAndClear();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(event.Count(), 1u);

    event.InvokeAndClear();
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(event.IsEmpty());
}

TEST(EventInvokeAndClear, TokensOfARaisedCallbackNoLongerRemoveAnything)
{
    Event<> event;
    engine::CallbackToken second = 0;
    bool removedDuring = true;
    int secondRuns = 0;
    event.Add([&] { removedDuring = event.Remove(second); });
    second = event.Add([&] { ++secondRuns; });

    event.InvokeAndClear();

    EXPECT_FALSE(removedDuring);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_FALSE(event.Remove(second));
}

TEST(EventInvokeAndClear, AThrowingCallbackIsLoggedAndTheOthersStillRun)
{
    CorvaneTest::LogCapture log;
    Event<> event;
    bool after = false;
    event.Add([] { throw std::runtime_error("handler failed"); });
    event.Add([&] { after = true; });

    event.InvokeAndClear();

    EXPECT_TRUE(after);
    EXPECT_EQ(log.CountContaining(LogType::Exception, "handler failed"), 1);
    EXPECT_TRUE(event.IsEmpty());
}

TEST(EventInvokeAndClear, DuringAnOrdinaryRaiseItEmptiesTheListWithoutDisturbingThatRun)
{
    Event<> event;
    std::string calls;
    event.Add([&] {
        calls += "a";
        event.InvokeAndClear();
    });
    event.Add([&] { calls += "b"; });

    event.Invoke();

    // The nested one-shot raise ran a and b once each; the outer run then skips them as removed.
    EXPECT_EQ(calls, "aab");
    EXPECT_TRUE(event.IsEmpty());
}

} // namespace
