// User buttons and event handlers: the ordered set, its trigger searches and
// its "User-Button" records (see UserButtonSet.h).
#include "data/UserButtonSet.h"

#include <algorithm>
#include <cstring>

#include "base/LeBytes.h"
#include "base/NewMem.h"
#include "base/TextEncoding.h"
#include "data/MoveRecord.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"

namespace {

// Keeps buttons and event handlers in one vector sorted by key, where the key is base_ plus the
// number. Negative numbers are handlers, whose data is a row of 32-bit triggers, possibly led by a
// mask word; the others are buttons, whose data is a zero-terminated text. Define and LoadRecord
// both insert through Put, which keeps the keys sorted and unique for the binary searches. Record
// writes the layout that LoadRecord reads. Entry pointers handed out point into the vector and
// hold only until the next insertion or removal.
constexpr size_t kMaxData = 0xFFFF;

void AppendWord(std::vector<uint8_t>& data, uint32_t word)
{
    uint8_t b[4];
    PutU32LE(b, word);
    data.insert(data.end(), b, b + 4);
}

// The length of a zero-terminated text starting at bytes + at within size,
// or -1 when no zero ends it there.
int64_t TerminatedLength(const uint8_t* bytes, size_t size, size_t at)
{
    if (at >= size)
        return -1;
    const void* zero = std::memchr(bytes + at, 0, size - at);
    return zero ? static_cast<const uint8_t*>(zero) - (bytes + at) : -1;
}

std::vector<uint8_t> TextData(std::string_view text)
{
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

}  // namespace

// The index is not checked here; callers keep it from 0 to TriggerCount() - 1.
int32_t UserButtonSet::Entry::Trigger(int32_t i) const
{
    return GetI32LE(&data[static_cast<size_t>(i) * 4]);
}

std::string UserButtonSet::Entry::Text() const
{
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    return std::string(data.begin(), zero);
}

bool UserButtonSet::HasMask(const Entry& e) const
{
    // The mask has no field of its own: it is the first word, told from a trigger by kMaskBit. A
    // plain first trigger must therefore not carry that bit.
    return e.TriggerCount() > 0 && (static_cast<uint32_t>(e.Trigger(0)) & kMaskBit) != 0;
}

const UserButtonSet::Entry* UserButtonSet::Define(int32_t number, const UserButtonSource& source,
                                                  std::string_view command, int32_t flags)
{
    return Put(number, source, command, flags);
}

UserButtonSet::Entry* UserButtonSet::Put(int32_t number, const UserButtonSource& source, std::string_view command,
                                         int32_t flags)
{
    if (command.empty() || number < kLowestHandler || number >= kButtonCount)
        return nullptr;
    std::vector<uint8_t> data;
    bool hasData = false;
    if (number < 0) {
        if (const auto* triggers = std::get_if<TriggerDescription>(&source)) {
            if (triggers->mask != 0)
                AppendWord(data, static_cast<uint32_t>(triggers->mask) | kMaskBit);
            // 65535 / 4 allows 16383 words, or 16382 triggers behind a mask, so the byte length
            // fits the 16-bit field of a record.
            if (triggers->triggers.size() > kMaxData / 4 - data.size() / 4)
                return nullptr;
            for (int32_t t : triggers->triggers)
                AppendWord(data, static_cast<uint32_t>(t));
            hasData = true;
        }
    } else if (const auto* text = std::get_if<std::string>(&source)) {
        // The caption gets a second line with the number counted from 1: text "Fit" and command
        // "run" for number 0 give "Fit\nToolButton 1: run".
        std::string caption = *text;
        caption += "\nToolButton " + std::to_string(number + 1) + ": ";
        caption.append(command);
        if (caption.size() + 1 > kMaxData)
            return nullptr;
        data = TextData(caption);
        hasData = true;
    }
    // Every refusal lies above this point, so a null result leaves the set unchanged.
    const int32_t key = base_ + number;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, int32_t k) { return e.key < k; });
    if (at == entries_.end() || at->key != key) {
        Entry fresh;
        fresh.key = key;
        at = entries_.insert(at, std::move(fresh));
    }
    // Without a source that suits the number, an existing entry keeps its data and only command
    // and flags are replaced; a new entry starts with empty data.
    if (hasData)
        at->data = std::move(data);
    at->command = std::string(command);
    at->flags = static_cast<uint8_t>(flags);
    return &*at;
}

bool UserButtonSet::LoadRecord(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kHeadSize || bytes[0] != 0 || static_cast<int8_t>(bytes[1]) <= 0 || bytes[4] != 0)
        return false;
    const size_t dataAt = bytes[1];
    const int32_t number = static_cast<int8_t>(bytes[2]);
    size_t length = GetU16LE(bytes + 8);
    // A stored length of 0 means the data is a text that ends at its own zero: "Fit" gives 3 + 1 =
    // 4, and the command starts right behind it.
    if (length == 0) {
        const int64_t text = TerminatedLength(bytes, size, dataAt);
        if (text < 0)
            return false;
        length = static_cast<size_t>(text) + 1;
    }
    // The offset is compared first, as size - dataAt would wrap around if it lay beyond the end.
    if (dataAt > size || length > size - dataAt)
        return false;
    const int64_t commandLength = TerminatedLength(bytes, size, dataAt + length);
    if (commandLength < 0)
        return false;
    const std::string command =
        DecodeStoredText(std::string_view(reinterpret_cast<const char*>(bytes + dataAt + length),
                                          static_cast<size_t>(commandLength)));
    std::vector<uint8_t> data(bytes + dataAt, bytes + dataAt + length);
    if (number >= 0) {
        const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
        data = TextData(DecodeStoredText(std::string_view(reinterpret_cast<const char*>(data.data()),
                                                          static_cast<size_t>(zero - data.begin()))));
        // Decoding can change the length of the text, so the limit is tested on the result.
        if (data.size() > kMaxData)
            return false;
    } else {
        // Handler data is cut to whole words: 10 bytes become 8.
        data.resize(data.size() / 4 * 4);
    }
    // Put gets no source, so it checks number and command but does not add the "ToolButton" line
    // again to a caption that was stored with it.
    Entry* e = Put(number, std::monostate{}, command, bytes[3]);
    if (!e)
        return false;
    e->data = std::move(data);
    return true;
}

const UserButtonSet::Entry* UserButtonSet::Find(int32_t key) const
{
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, int32_t k) { return e.key < k; });
    return at != entries_.end() && at->key == key ? &*at : nullptr;
}

bool UserButtonSet::Remove(int32_t number)
{
    const Entry* e = Find(base_ + number);
    if (!e)
        return false;
    entries_.erase(entries_.begin() + (e - entries_.data()));
    return true;
}

bool UserButtonSet::Clear(int32_t kinds)
{
    const size_t before = entries_.size();
    // Bit 1 of kinds selects the buttons and bit 2 the handlers, so 3 empties the set.
    std::erase_if(entries_, [&](const Entry& e) {
        return IsHandler(e, base_) ? (kinds & 2) != 0 : (kinds & 1) != 0;
    });
    return entries_.size() != before;
}

int32_t UserButtonSet::CountButtons() const
{
    return static_cast<int32_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return !IsHandler(e, base_); }));
}

int32_t UserButtonSet::NextFreeHandlerNumber() const
{
    for (int32_t n = kLowestHandler; n < 0; ++n)
        if (!Find(base_ + n))
            return n;
    // 0 is a button's number and so can signal that every handler number is taken.
    return 0;
}

void UserButtonSet::DropTrigger(int32_t trigger)
{
    std::erase_if(entries_, [&](Entry& e) {
        if (!IsHandler(e, base_))
            return false;
        const int32_t first = HasMask(e) ? 1 : 0;
        std::vector<uint8_t> kept(e.data.begin(), e.data.begin() + first * 4);
        for (int32_t i = first; i < e.TriggerCount(); ++i)
            if (e.Trigger(i) != trigger)
                AppendWord(kept, static_cast<uint32_t>(e.Trigger(i)));
        // A handler that did not hold the trigger stays, even if it has no triggers at all.
        if (kept.size() == e.data.size())
            return false;
        e.data = std::move(kept);
        // Only the mask word, or nothing, is left, so no window could match the handler any more
        // and it goes.
        return e.TriggerCount() <= first;
    });
}

void UserButtonSet::RenumberSets(const MoveRecord& move)
{
    for (Entry& e : entries_) {
        if (!IsHandler(e, base_))
            continue;
        // The mask word is skipped, since renumbering it as a set would change which events it
        // lets through.
        for (int32_t i = HasMask(e) ? 1 : 0; i < e.TriggerCount(); ++i) {
            const int32_t t = e.Trigger(i);
            if (t >= kSetTrigger)
                PutI32LE(&e.data[static_cast<size_t>(i) * 4], MovedIndex(t - kSetTrigger, move) + kSetTrigger);
        }
    }
}

const UserButtonSet::Entry* UserButtonSet::NextWindowEventHandler(size_t& position, int32_t windowId,
                                                                  int32_t windowKind, int32_t eventCode) const
{
    // The position stays on the entry returned, so the caller must advance it by one before asking
    // again, or the same handler comes back.
    for (; position < entries_.size(); ++position) {
        const Entry& e = entries_[position];
        if (!IsHandler(e, base_))
            continue;
        int32_t first = 0;
        if (HasMask(e)) {
            const uint32_t mask = static_cast<uint32_t>(e.Trigger(0));
            const uint32_t code = static_cast<uint32_t>(eventCode);
            // Mask and code must share a bit in 0xFF0, and a nonzero low digit must be equal. Mask
            // 0x012 refuses code 0x013, while mask 0x010 accepts it. A handler without a mask
            // takes any code.
            if ((mask & code & 0xFF0u) == 0 || ((mask & 0xFu) != 0 && (mask & 0xFu) != (code & 0xFu)))
                continue;
            first = 1;
        }
        for (int32_t i = first; i < e.TriggerCount(); ++i) {
            const int32_t t = e.Trigger(i);
            // Triggers 0 to 9 also stand for a whole window kind, besides matching a window id.
            if (t == windowId || (t >= 0 && t < 10 && t == windowKind))
                return &e;
        }
    }
    return nullptr;
}

std::vector<uint8_t> UserButtonSet::Record(const Entry& entry) const
{
    std::vector<uint8_t> data = entry.data;
    if (!IsHandler(entry, base_)) {
        const std::string stored = EncodeStoredText(entry.Text(), kMaxData - 1);
        data = TextData(stored);
    }
    const size_t length = std::min(data.size(), kMaxData);
    const std::string command = EncodeStoredText(entry.command);
    // The zero fill supplies the command's terminator and the zero bytes 0 and 4 that LoadRecord
    // insists on.
    std::vector<uint8_t> record(kHeadSize + length + command.size() + 1, 0);
    record[1] = static_cast<uint8_t>(kHeadSize);
    // The number is stored without base_ as a signed byte: -3 is written as 0xFD and read back as
    // -3.
    record[2] = static_cast<uint8_t>(static_cast<int8_t>(entry.key - base_));
    record[3] = entry.flags;
    PutU16LE(&record[8], static_cast<uint16_t>(length));
    std::copy_n(data.begin(), length, record.begin() + kHeadSize);
    std::copy(command.begin(), command.end(), record.begin() + static_cast<std::ptrdiff_t>(kHeadSize + length));
    return record;
}

const char* UserButtonSet::ReadCurrent(xdfile& file)
{
    NewMem<char> buffer;
    uint32_t size = 0;
    if (const char* error = file.ReadBlockInto(-1, XdfUserButton, buffer, nullptr, &size))
        return error;
    // A record that LoadRecord refuses is passed over without an error, so the entries after it
    // can still be read.
    LoadRecord(reinterpret_cast<const uint8_t*>(buffer.Data()), size);
    return nullptr;
}

const char* UserButtonSet::ReadFromProject(xdfile& file, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // The cursor moves before each read, so it must stand on the entry ahead of the first
        // record.
        file.NextEntry();
        if (const char* error = ReadCurrent(file))
            return error;
    }
    return nullptr;
}

const char* UserButtonSet::LoadObject(xdfile& file, uint32_t entry)
{
    file.SetCursor(entry);
    return ReadCurrent(file);
}

const char* UserButtonSet::WriteToProject(xdfile& file) const
{
    // Blocks go out in key order, handlers before buttons. The first error stops the loop, with
    // the earlier blocks already written.
    for (const Entry& e : entries_) {
        const std::vector<uint8_t> record = Record(e);
        if (const char* error = file.WriteBlock(XdfUserButton, record.data(), record.size(), 0))
            return error;
    }
    return nullptr;
}
