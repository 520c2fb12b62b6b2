// The data-set store: list surgery for inserting, deleting, exchanging and
// moving sets. Every operation checks its positions first and changes nothing
// when it refuses.
#include "data/DDataHead.h"

#include <cstring>
#include <new>
#include <string>

#include "base/TextEncoding.h"

// Keeps the data sets in a singly linked list that starts at first_, with count_ as its length and
// positions counted from 0. Inserting, deleting and moving work through LinkAt, Unlink and LinkIn,
// which do not check their positions; the callers must do so first. The store owns its nodes and
// frees them in DeleteSets and Clear. Each lookup by position walks from the head.
QuelmoData* DDataHead::GetSet(uint32_t i) const
{
    if (i >= count_)
        return nullptr;
    DSetList* node = first_;
    while (i-- > 0)
        node = node->next;
    return static_cast<QuelmoData*>(node);
}

// Returns the address of the pointer that leads to set i: first_ for 0, otherwise the next field
// of the set before. The head thus needs no special case. i may equal count_, which gives the null
// link at the end, but must not exceed it.
DSetList** DDataHead::LinkAt(uint32_t i)
{
    DSetList** link = &first_;
    while (i-- > 0)
        link = &(*link)->next;
    return link;
}

// Needs n of at least 1 and at + n within count_; with n 0 one node would still be cut out while
// count_ stayed the same. The run comes out as a chain ending in null and is not freed.
void DDataHead::Unlink(uint32_t at, uint32_t n, DSetList** first, DSetList** last)
{
    DSetList** link = LinkAt(at);
    *first = *link;
    DSetList* node = *first;
    for (uint32_t k = 1; k < n; ++k)
        node = node->next;
    *last = node;
    *link = node->next;
    node->next = nullptr;
    count_ -= n;
}

void DDataHead::LinkIn(uint32_t at, DSetList* first, DSetList* last, uint32_t n)
{
    DSetList** link = LinkAt(at);
    // The tail must be attached before the link is overwritten, or the rest of the list would be
    // lost.
    last->next = *link;
    *link = first;
    count_ += n;
}

QuelmoData* DDataHead::InsertSets(uint32_t at, uint32_t n)
{
    if (at > count_)
        return nullptr;
    for (uint32_t k = 0; k < n; ++k) {
        QuelmoData* node = new (std::nothrow) QuelmoData;
        // Sets inserted before memory ran out stay in the list and are counted.
        if (!node)
            return nullptr;
        LinkIn(at, node, node, 1);
    }
    return GetSet(at);
}

uint32_t DDataHead::DeleteSets(uint32_t at, uint32_t n)
{
    if (at >= count_ || n == 0)
        return 0;
    // Comparing with count_ - at avoids the overflow that at + n could have. With 5 sets, at 3 and
    // n 10, two are deleted.
    if (n > count_ - at)
        n = count_ - at;
    DSetList* first = nullptr;
    DSetList* last = nullptr;
    Unlink(at, n, &first, &last);
    while (first) {
        DSetList* next = first->next;
        delete first;
        first = next;
    }
    return n;
}

// The arguments choose the operation: to -1 inserts n new sets at from, to equal to from deletes n
// sets, n 0 exchanges the sets at from and to, and anything else moves the block before the set at
// to. That position counts before the move: in A B C D E, from 1, to 4 and n 2 give A D B C E.
bool DDataHead::MoveSets(uint32_t from, int32_t to, uint32_t n)
{
    if (to == -1) {
        const uint32_t before = count_;
        InsertSets(from, n);
        // Judged by the count, so a partly completed insertion also returns true.
        return count_ > before;
    }
    if (to < 0)
        return false;
    const uint32_t t = static_cast<uint32_t>(to);
    // 64-bit sums: positions near the top of the range must not wrap.
    const uint64_t end = uint64_t(from) + n;
    if (end > count_ || t > count_ || (t > from && t < end))
        return false;
    if (n > 0 && t == from)
        return DeleteSets(from, n) > 0;
    if (n == 0) {
        if (from >= count_ || t >= count_)
            return false;
        if (from == t)
            return true;
        const uint32_t lo = from < t ? from : t;
        const uint32_t hi = from < t ? t : from;
        // hi before lo, then the old lo (now one further) into hi's place.
        DSetList* first = nullptr;
        DSetList* last = nullptr;
        // The higher position goes first so that lo stays valid. Exchanging 1 and 3 in A B C D
        // runs through A B C, A D B C and A D C to A D C B.
        Unlink(hi, 1, &first, &last);
        LinkIn(lo, first, last, 1);
        Unlink(lo + 1, 1, &first, &last);
        LinkIn(hi, first, last, 1);
        return true;
    }
    // Moving the block before the set that already follows it would change nothing, so it is
    // refused.
    if (t == end)
        return false;
    DSetList* first = nullptr;
    DSetList* last = nullptr;
    Unlink(from, n, &first, &last);
    // The set that was at t now stands n places earlier when it followed the block.
    LinkIn(t > from ? t - n : t, first, last, n);
    return true;
}

void DDataHead::Clear()
{
    while (first_) {
        DSetList* next = first_->next;
        delete first_;
        first_ = next;
    }
    count_ = 0;
}

// Without a match, index receives count_, one past the last position.
QuelmoData* DDataHead::FindSetByWindow(int32_t windowId, uint32_t* index) const
{
    uint32_t i = 0;
    // Id 0 is no window: sets without one must not match it.
    if (windowId == 0)
        i = count_;
    for (DSetList* node = windowId != 0 ? first_ : nullptr; node; node = node->next, ++i) {
        QuelmoData* set = static_cast<QuelmoData*>(node);
        if (set->inputWindowId == windowId) {
            if (index)
                *index = i;
            return set;
        }
    }
    if (index)
        *index = i;
    return nullptr;
}

void DDataHead::SetFlagsOfAllSets(uint8_t on, uint32_t bits)
{
    for (DSetList* node = first_; node; node = node->next)
        node->SetFlags(on, bits);
}

// A marker equal to value means that nothing has been merged yet. Starting from -1 and -1, merging
// 3 sets value to 3, another 3 changes nothing, and 5 puts -1 back into value and sets the marker
// to mixed, after which further values are ignored. The starting marker must therefore be a value
// that no merged item has.
void MergeTriState(TriState& state, int32_t value)
{
    if (state.marker == kTriStateMixed)
        return;
    if (state.marker == state.value) {
        state.value = value;
    } else if (value != state.value) {
        state.value = state.marker;
        state.marker = kTriStateMixed;
    }
}

// The buffer fits the shortened title and its terminator exactly, so a longer title needs a new
// buffer. Null text gives an empty title, not a null buffer.
void NewTitleBuffer(std::unique_ptr<char[]>& out, const char* text)
{
    const std::string title = FitStoredText(text ? text : "", QuelmoData::kTitleSize - 1);
    out = std::make_unique<char[]>(title.size() + 1);
    std::memcpy(out.get(), title.c_str(), title.size() + 1);
}
