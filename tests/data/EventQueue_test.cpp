// The queue of event-handler runs: the values of a data-set event, what the
// command language gets of them, the queuing rules while a handler runs,
// and a queue that goes on after a failing handler.
#include "data/EventQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kS = UserButtonSet::kSetTrigger;

// A client's handlers: -1 queues every event, -2 (flag bits 1-2) once.
class EventQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        set_.Define(-1, TriggerDescription{0, {4 + kS, 6 + kS, 25303}}, "A=1", 0);
        set_.Define(-2, TriggerDescription{0, {4 + kS, 25303}}, "B=1", 2);
    }

    // Runs the first event; the runner may queue more while it runs.
    void RunOne(const EventQueue::Runner& inside)
    {
        ASSERT_TRUE(queue_.RunNext(set_, inside));
    }

    UserButtonSet set_;
    EventQueue queue_;
};

}  // namespace

TEST_F(EventQueueTest, SetEventValuesNameTheHandlersSets)
{
    queue_.AddSetEvent(5, 1, false);
    std::vector<double> seen, whole, tail;
    RunOne([&](const UserButtonSet::Entry& h) {
        EXPECT_EQ(h.command, "A=1");
        ASSERT_NE(queue_.Current(), nullptr);
        seen = queue_.Current()->values;
        whole = EventQueue::RequestValues(*queue_.Current(), true);
        tail = EventQueue::RequestValues(*queue_.Current(), false);
    });
    EXPECT_EQ(seen, (std::vector<double>{5, 5, 513, 1, 4, 0, 2, 5, 7}));
    EXPECT_EQ(whole, seen);
    EXPECT_EQ(tail, (std::vector<double>{0, 2, 5, 7}));
    EXPECT_EQ(queue_.Current(), nullptr);
    EXPECT_TRUE(queue_.Empty());
}

TEST(EventQueue, RequestValuesNeverReachPastTheEvent)
{
    struct Case {
        std::vector<double> values;
        std::vector<double> whole;
        std::vector<double> tail;
    } cases[] = {
        {{5, 1, 2, 3, 2, 8, 9}, {5, 1, 2, 3, 2, 8, 9}, {8, 9}},
        {{5, 1, 2, 3, 100, 8}, {5, 1, 2, 3, 100, 8}, {8}},   // the count claims more
        {{9, 1, 2}, {}, {}},                                   // head longer than the array
        {{0}, {}, {}},
        {{}, {}, {}},
        {{2, -4, 1}, {2, -4}, {}},
    };
    for (const Case& c : cases) {
        EventQueue::Event e{1, 0, c.values};
        EXPECT_EQ(EventQueue::RequestValues(e, true), c.whole);
        EXPECT_EQ(EventQueue::RequestValues(e, false), c.tail);
    }
}

TEST_F(EventQueueTest, ChangesWhileAHandlerRunsQueueByItsFlags)
{
    queue_.AddSetEvent(5, 2, true);
    RunOne([&](const UserButtonSet::Entry&) {
        // The running event for handler 2 and set 5 is not counted.
        for (int i = 0; i < 2; ++i) {
            queue_.AddSetEvent(5, 2, true);
            queue_.AddSetEvent(5, 1, false);
        }
        EXPECT_FALSE(queue_.RunNext(set_, [](const UserButtonSet::Entry&) { FAIL() << "ran inside a run"; }));
    });
    EXPECT_EQ(queue_.Size(), 3u);
    std::vector<std::string> ran;
    while (queue_.RunNext(set_, [&](const UserButtonSet::Entry& h) { ran.push_back(h.command); })) {
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"B=1", "A=1", "A=1"}));
}

TEST_F(EventQueueTest, WindowEventsCoalesceUnlessExact)
{
    queue_.AddWindowEvent({4, 25303, 33, 0, 1}, 1, false);
    queue_.AddWindowEvent({4, 25303, 33, 0, 2}, 1, false);
    queue_.AddWindowEvent({4, 25303, 34, 0, 2}, 1, false);
    queue_.AddWindowEvent({4, 25303, 33, 0, 1}, 2, true);
    queue_.AddWindowEvent({4, 25303, 33, 0, 1}, 2, true);
    queue_.AddWindowEvent({4, 25303, 33, 0, 2}, 2, true);
    ASSERT_EQ(queue_.Size(), 4u);
    std::vector<std::vector<double>> seen;
    while (queue_.RunNext(set_, [&](const UserButtonSet::Entry&) { seen.push_back(queue_.Current()->values); })) {
    }
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{
                        {4, 25303, 33, 1, 2}, {4, 25303, 34, 1, 2}, {4, 25303, 33, 2, 1}, {4, 25303, 33, 2, 2}}));
}

TEST_F(EventQueueTest, FailingHandlersAndGoneHandlersDoNotStopTheQueue)
{
    queue_.AddSetEvent(5, 1, false);
    queue_.AddSetEvent(5, 9, false);   // no handler -9
    queue_.AddSetEvent(5, 2, false);
    std::vector<std::string> ran;
    const auto run = [&](const UserButtonSet::Entry& h) {
        ran.push_back(h.command);
        if (h.command == "A=1")
            throw std::runtime_error("Fehler");
    };
    int taken = 0;
    while (queue_.RunNext(set_, run))
        ++taken;
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"A=1", "B=1"}));
    EXPECT_FALSE(queue_.Running());
}

TEST_F(EventQueueTest, ClearingInsideARunKeepsTheRunningEvent)
{
    queue_.AddWindowEvent({4, 25303, 33, 0, 1}, 1, false);
    queue_.AddSetEvent(5, 2, true);
    RunOne([&](const UserButtonSet::Entry&) {
        queue_.Clear();
        ASSERT_NE(queue_.Current(), nullptr);
        EXPECT_EQ(queue_.Current()->values[2], 33);
    });
    EXPECT_EQ(queue_.Size(), 0u);
    // The index of unique events was cleared with them.
    queue_.AddSetEvent(5, 2, true);
    EXPECT_EQ(queue_.Size(), 1u);
}

}  // namespace ORV_UNITY_ID
