// The queue of event-handler runs (see EventQueue.h).
#include "data/EventQueue.h"

#include <algorithm>
#include <cmath>

// Set events are counted in queuedSets_ by handler distance and set, so AddSetEvent can refuse a
// duplicate without a search, while AddWindowEvent scans the deque itself. RunNext takes the front
// event out of the count, runs its handler with running_ set and pops the event last, so Current
// can hand out its values meanwhile. The front entry therefore has to stay in place during a run,
// which AddWindowEvent and Clear both respect.
void EventQueue::Unindex(const Event& event)
{
    if (event.setKey == 0)
        return;
    auto at = queuedSets_.find(SetIndexKey(event.setKey, event.distance));
    if (at != queuedSets_.end() && --at->second == 0)
        queuedSets_.erase(at);
}

void EventQueue::AddSetEvent(int32_t setKey, int32_t distance, bool unique)
{
    // A new key starts with a count of 0 here and is incremented below, so no zero entry stays
    // behind.
    uint32_t& queued = queuedSets_[SetIndexKey(setKey, distance)];
    if (unique && queued > 0)
        return;
    ++queued;
    events_.push_back(Event{distance, setKey, {}});
}

void EventQueue::AddWindowEvent(const std::vector<double>& values, int32_t distance, bool exact)
{
    std::vector<double> copy = values;
    if (copy.size() < 4)
        copy.resize(4, 0.0);
    copy[3] = distance;
    // During a run entry 0 is the event being handled; overwriting it would change the values
    // Current returns.
    for (size_t i = running_ ? 1 : 0; i < events_.size(); ++i) {
        Event& e = events_[i];
        if (e.distance != distance || e.setKey != 0 || e.values.size() < 3 || e.values[1] != copy[1] ||
            e.values[2] != copy[2])
            continue;
        if (!exact) {
            e.values = std::move(copy);
            return;
        }
        if (e.values == copy)
            return;
    }
    events_.push_back(Event{distance, 0, std::move(copy)});
}

std::vector<double> EventQueue::SetEventValues(const UserButtonSet::Entry& handler, int32_t setKey, int32_t distance)
{
    std::vector<double> sets;
    for (int32_t i = 0; i < handler.TriggerCount(); ++i) {
        const int32_t t = handler.Trigger(i);
        if (t >= UserButtonSet::kSetTrigger)
            sets.push_back(t - UserButtonSet::kSetTrigger + 1);
    }
    // values[4] counts what follows the five head values: with two triggers it is 4 (the 0, the 2
    // and both sets), with none it is 3 (three zeros).
    const double n = static_cast<double>(sets.size());
    std::vector<double> values = {5, static_cast<double>(setKey), kSetEventCode, static_cast<double>(distance),
                                  sets.empty() ? 3 : n + 2, 0, n};
    values.insert(values.end(), sets.begin(), sets.end());
    if (sets.empty())
        values.push_back(0);
    return values;
}

bool EventQueue::RunNext(const UserButtonSet& handlers, const Runner& run)
{
    if (running_ || events_.empty())
        return false;
    // Done before the run, so the handler can queue the same unique event again.
    Unindex(events_.front());
    const Event& event = events_.front();
    if (const UserButtonSet::Entry* handler = handlers.Find(handlers.Base() - event.distance)) {
        if (event.setKey != 0)
            events_.front().values = SetEventValues(*handler, event.setKey, event.distance);
        if (!events_.front().values.empty() && events_.front().values[0] != 0) {
            // The handler may change the set while it runs: run a copy.
            const UserButtonSet::Entry copy = *handler;
            running_ = true;
            try {
                run(copy);
            } catch (...) {
            }
            running_ = false;
        }
    }
    // Also reached when the handler is gone or has thrown, so such an event cannot block the
    // queue.
    events_.pop_front();
    return true;
}

const EventQueue::Event* EventQueue::Current() const
{
    return running_ && !events_.empty() && !events_.front().values.empty() ? &events_.front() : nullptr;
}

std::vector<double> EventQueue::RequestValues(const Event& event, bool whole)
{
    const std::vector<double>& v = event.values;
    if (v.empty() || !(v[0] >= 1) || v[0] > static_cast<double>(v.size()))
        return {};
    const size_t head = static_cast<size_t>(v[0]);
    const double tail = v[head - 1];
    const size_t room = v.size() - head;
    // For {5, 7, 513, 2, 3, 0, 0, 0} head is 5, tail 3 and room 3, giving all 8 values or the last
    // 3; a tail of 9 would be cut to 3.
    const size_t count = tail >= 0 ? static_cast<size_t>(std::min<double>(tail, static_cast<double>(room))) : 0;
    if (whole)
        return std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(head + count));
    return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(head),
                               v.begin() + static_cast<std::ptrdiff_t>(head + count));
}

void EventQueue::Clear()
{
    if (running_ && !events_.empty()) {
        events_.erase(events_.begin() + 1, events_.end());
    } else {
        events_.clear();
    }
    queuedSets_.clear();
}
