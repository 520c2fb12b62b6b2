// The user's own tool buttons and the event handlers of the command language:
// one set ordered by key (base + number), buttons numbered 0 to 19 and
// handlers -127 to -1, each with its flags, its data (a button's caption and
// hint, a handler's trigger words) and the command text it runs. The set is
// stored in projects and xdf files as one "User-Button" record per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class xdfile;
struct MoveRecord;

// What a handler is bound to: an event mask (bits 4-11 event classes, bits
// 0-3 a sub-code, 0 = any event) and the triggers: window ids, window kinds
// below 10, and data sets as set number + kSetTrigger.
struct TriggerDescription {
    int32_t mask = 0;
    std::vector<int32_t> triggers;
};

// The source of an entry's data: none (the data stays), a button's caption
// text, or a handler's triggers.
using UserButtonSource = std::variant<std::monostate, std::string, TriggerDescription>;

class UserButtonSet {
public:
    static constexpr int32_t kClientBase = 15970;
    static constexpr int32_t kButtonCount = 20;
    static constexpr int32_t kLowestHandler = -127;
    // A data-set trigger is the set number plus this.
    static constexpr int32_t kSetTrigger = 0x10000;
    // The first trigger word with this bit set is the event mask.
    static constexpr uint32_t kMaskBit = 0x80000000u;
    // Record layout: the data follows a 10-byte head.
    static constexpr size_t kHeadSize = 10;

    struct Entry {
        int32_t key = 0;
        uint8_t flags = 0;
        // A button: its text with the terminating zero; a handler: its
        // trigger words, little-endian.
        std::vector<uint8_t> data;
        std::string command;

        int32_t TriggerCount() const { return static_cast<int32_t>(data.size() / 4); }
        int32_t Trigger(int32_t i) const;
        // A button's caption and hint (the data up to its zero).
        std::string Text() const;
    };

    explicit UserButtonSet(int32_t base = kClientBase) : base_(base) {}

    int32_t Base() const { return base_; }
    const std::vector<Entry>& Entries() const { return entries_; }

    // The entry with key base + number, created at its place when missing;
    // null for an empty command text, a number out of range or data beyond
    // what a record holds. Without a source the data stays as it was.
    const Entry* Define(int32_t number, const UserButtonSource& source, std::string_view command, int32_t flags);
    // Loads one record's bytes; a record that breaks the head rules, whose
    // data or command text runs past its end, is ignored (false).
    bool LoadRecord(const uint8_t* bytes, size_t size);
    const Entry* Find(int32_t key) const;
    bool Remove(int32_t number);
    // Bit 0 removes the buttons, bit 1 the handlers; true when any went.
    bool Clear(int32_t kinds);
    int32_t CountButtons() const;
    // The lowest free handler number from -127 on, 0 when all are used.
    int32_t NextFreeHandlerNumber() const;
    // Every handler loses the triggers equal to this one; a handler left
    // without triggers is removed.
    void DropTrigger(int32_t trigger);
    // The data-set triggers follow the sets through a change of order.
    void RenumberSets(const MoveRecord& move);

    // Searches from position on (an index into Entries(); left at the entry
    // found) for the next handler with a data-set trigger whose set has its
    // notification bit, as changed(set number) says; setKey receives set
    // number + 1. Null at the end.
    template <class Changed>
    const Entry* NextChangedSetHandler(size_t& position, Changed&& changed, int32_t& setKey) const;
    // The next handler from position on whose mask (when it has one) shares
    // an event class with the code and, with a sub-code, has the same one,
    // and whose triggers hold the window id or the window's kind.
    const Entry* NextWindowEventHandler(size_t& position, int32_t windowId, int32_t windowKind,
                                        int32_t eventCode) const;

    // The record of one entry, as written to a file.
    std::vector<uint8_t> Record(const Entry& entry) const;
    // Reads count records, moving to the next directory entry before each.
    [[nodiscard]] const char* ReadFromProject(xdfile& file, int32_t count);
    // Loads the record at a directory entry.
    [[nodiscard]] const char* LoadObject(xdfile& file, uint32_t entry);
    // Every entry in order; the first error ends the writing.
    [[nodiscard]] const char* WriteToProject(xdfile& file) const;

private:
    static bool IsHandler(const Entry& e, int32_t base) { return e.key < base; }
    bool HasMask(const Entry& e) const;
    Entry* Put(int32_t number, const UserButtonSource& source, std::string_view command, int32_t flags);
    const char* ReadCurrent(xdfile& file);

    int32_t base_;
    std::vector<Entry> entries_;
};

template <class Changed>
const UserButtonSet::Entry* UserButtonSet::NextChangedSetHandler(size_t& position, Changed&& changed,
                                                                 int32_t& setKey) const
{
    for (; position < entries_.size(); ++position) {
        const Entry& e = entries_[position];
        if (!IsHandler(e, base_))
            continue;
        for (int32_t i = HasMask(e) ? 1 : 0; i < e.TriggerCount(); ++i) {
            const int32_t t = e.Trigger(i);
            if (t >= kSetTrigger && changed(t - kSetTrigger)) {
                setKey = t - kSetTrigger + 1;
                return &e;
            }
        }
    }
    return nullptr;
}
