// The queue of pending event-handler runs: events wait in order and run one
// at a time; a running flag keeps a handler whose command causes new events
// from starting a second run inside the first. Events of a data-set change
// are queued once per handler and set when the handler asks for it, window
// events of one window and code coalesce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "data/UserButtonSet.h"

class EventQueue {
public:
    // Code of a data-set event in values[2].
    static constexpr double kSetEventCode = 513;

    struct Event {
        int32_t distance = 0;   // handler key = base of the set - distance
        int32_t setKey = 0;     // set number + 1 for a data-set event, else 0
        // values[0] entries of head (values[1] window id or set number + 1,
        // values[2] the event code, values[3] the distance), then
        // values[values[0] - 1] values.
        std::vector<double> values;
    };

    // Runs a handler's command; what it throws is swallowed by RunNext.
    using Runner = std::function<void(const UserButtonSet::Entry& handler)>;

    // With unique, an event already queued for the handler and set (the
    // running one aside) is not added again.
    void AddSetEvent(int32_t setKey, int32_t distance, bool unique);
    // A queued event of the handler with equal values[1] and values[2] (the
    // running one aside) takes the new values; with exact it is kept only
    // when its values are identical. Otherwise a copy is appended.
    void AddWindowEvent(const std::vector<double>& values, int32_t distance, bool exact);
    // Takes the first event and runs its handler, when no handler is running
    // and the handler still exists; true when an event was taken.
    bool RunNext(const UserButtonSet& handlers, const Runner& run);
    // The event now running, or null.
    const Event* Current() const;
    // The values the command language gets of an event: the whole array, or
    // the values that follow its head; never more than the event holds.
    static std::vector<double> RequestValues(const Event& event, bool whole);
    // The values of a data-set event of a handler: {5, set number + 1, 513,
    // distance, n + 2 (3 for n = 0), 0, n, the n data-set triggers + 1}.
    static std::vector<double> SetEventValues(const UserButtonSet::Entry& handler, int32_t setKey,
                                              int32_t distance);
    // Removes every event but the running one (which goes when it ends).
    void Clear();

    bool Empty() const { return events_.size() <= (running_ ? 1u : 0u); }
    size_t Size() const { return events_.size(); }
    bool Running() const { return running_; }

private:
    static uint64_t SetIndexKey(int32_t setKey, int32_t distance)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(distance)) << 32) | static_cast<uint32_t>(setKey);
    }
    void Unindex(const Event& event);

    std::deque<Event> events_;
    // Queued data-set events by handler and set (the running one not
    // counted), so a unique event is found without walking the queue.
    std::unordered_map<uint64_t, uint32_t> queuedSets_;
    bool running_ = false;
};
