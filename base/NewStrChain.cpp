// Chains of zero-terminated texts in one NewStr block: appending entries and
// whole chains, copying, and walking the links. The layout is a stored format,
// so link words are read and written as little-endian 32-bit integers.
#include "base/NewStr.h"

#include <cstring>
#include <string>

namespace {

int32_t LoadLink(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    uint32_t v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return static_cast<int32_t>(v);
}

void StoreLink(char* p, int32_t link)
{
    auto v = static_cast<uint32_t>(link);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Link of an entry whose text has length L: the next link word lies at the
// first multiple of 4 that is at least L + 5 bytes behind this one.
int32_t LinkFor(size_t textLength)
{
    return static_cast<int32_t>(((textLength + 4) >> 2) + 1);
}

// Offset (from the first link word) of the link word of the last entry.
int64_t LastLinkOffset(const char* text)
{
    const char* last = nullptr;
    MultiStrCount(text, &last);
    return last - (text - 4);
}

}  // namespace

int MultiStrCount(const char* text, const char** lastLink)
{
    if (lastLink)
        *lastLink = nullptr;
    if (!text)
        return 0;
    const char* link = text - 4;
    int count = 1;
    for (int32_t d = LoadLink(link); d != 0; d = LoadLink(link)) {
        link += int64_t{d} * 4;
        ++count;
    }
    if (lastLink)
        *lastLink = link;
    return count;
}

uint32_t MultiStrSize(const char* text)
{
    if (!text)
        return 0;
    const char* last = nullptr;
    MultiStrCount(text, &last);
    return static_cast<uint32_t>(last - (text - 4) + 4 + std::strlen(last + 4) + 1);
}

const char* MultiStrEntry(const NewStr& s, int n)
{
    const char* text = s.Text();
    if (!text || n < 0)
        return nullptr;
    const char* link = text - 4;
    for (int i = 0; i < n; ++i) {
        int32_t d = LoadLink(link);
        if (d == 0)
            return nullptr;
        link += int64_t{d} * 4;
    }
    return link + 4;
}

char* MultiStrEntry(NewStr& s, int n)
{
    return const_cast<char*>(MultiStrEntry(static_cast<const NewStr&>(s), n));
}

bool MultiStrValid(const char* text, uint32_t capacity)
{
    if (!text)
        return false;
    const char* block = text - 4;
    int64_t end = int64_t{capacity} + 4;   // block size
    int64_t off = 0;
    for (;;) {
        if (off + 4 >= end)
            return false;
        const void* zero = std::memchr(block + off + 4, 0, static_cast<size_t>(end - off - 4));
        if (!zero)
            return false;
        int64_t textEnd = static_cast<const char*>(zero) - block + 1;
        int32_t d = LoadLink(block + off);
        if (d == 0)
            return true;
        int64_t next = off + int64_t{d} * 4;
        if (d < 0 || next < textEnd)
            return false;
        off = next;
    }
}

bool MultiStrMap(const char* text, NewStr& out, std::string (*map)(const char* entry))
{
    if (!text)
        return false;
    std::string chain;
    bool changed = false;
    size_t lastLink = 0;
    for (const char* link = text - 4;;) {
        const std::string entry = map(link + 4);
        changed = changed || entry != link + 4;
        // Link word (set below), text, terminator, filler to a multiple of 4.
        lastLink = chain.size();
        chain.append(4, '\0');
        chain += entry.c_str();
        chain.resize(chain.size() + 1, '\0');
        const int32_t d = LoadLink(link);
        if (d == 0)
            break;
        StoreLink(&chain[lastLink], LinkFor(std::strlen(entry.c_str())));
        chain.resize(lastLink + 4 * size_t(LinkFor(std::strlen(entry.c_str()))), '\0');
        link += int64_t{d} * 4;
    }
    if (!changed)
        return false;
    out.SetCapacity(static_cast<int64_t>(chain.size()) - 4);
    std::memcpy(out.Text() - 4, chain.data(), chain.size());
    return true;
}

void NewStr::AddEntry(const char* text, int extra)
{
    if (!text)
        text = "";
    if (!text_) {
        AssignReserve(text, extra);
        return;
    }
    // The new entry is a link word 0 followed by the text: a chain of one,
    // built apart, so the text may come from this string's own block.
    std::string entry(4, '\0');
    entry += text;
    PlaceChain(entry.data(), static_cast<int64_t>(entry.size()) + 1, extra);
}

void NewStr::AppendChain(const char* otherText)
{
    if (!otherText)
        return;
    if (!text_) {
        CopyChain(otherText);
        return;
    }
    std::string copy(otherText - 4, MultiStrSize(otherText));
    PlaceChain(copy.data(), static_cast<int64_t>(copy.size()), 0);
}

// Puts `size` bytes of a chain (from its first link word) behind the last
// entry. The capacity needed is the new chain size less the first link word;
// when it reaches the capacity, a block of that need + extra + 1 first takes
// the bytes in use.
void NewStr::PlaceChain(const char* bytes, int64_t size, int64_t extra)
{
    char* block = text_ - 4;
    int64_t lastOff = LastLinkOffset(text_);
    size_t lastLen = std::strlen(block + lastOff + 4);
    int64_t nextOff = lastOff + int64_t{LinkFor(lastLen)} * 4;
    int64_t need = nextOff + size - 4;
    if (need >= capacity_) {
        int64_t used = lastOff + 4 + static_cast<int64_t>(lastLen) + 1;
        char* grown = AllocBlock(need + extra + 1);
        std::memcpy(grown - 4, block, static_cast<size_t>(used));
        SetBlock(grown, need + extra + 1);
        block = text_ - 4;
    }
    // Filler bytes are zeroed so that a stored chain carries no stale bytes.
    int64_t filler = lastOff + 4 + static_cast<int64_t>(lastLen) + 1;
    std::memset(block + filler, 0, static_cast<size_t>(nextOff - filler));
    StoreLink(block + lastOff, LinkFor(lastLen));
    std::memcpy(block + nextOff, bytes, static_cast<size_t>(size));
}

void NewStr::CopyChain(const char* otherText)
{
    if (!otherText) {
        Free();
        return;
    }
    int64_t size = MultiStrSize(otherText);
    char* block = AllocBlock(size - 4);
    std::memcpy(block - 4, otherText - 4, static_cast<size_t>(size));
    SetBlock(block, size - 4);
}

void NewStr::CopyAll(const NewStr& other)
{
    if (this == &other)
        return;
    if (!other.text_) {
        Free();
        return;
    }
    char* block = AllocBlock(other.capacity_);
    std::memcpy(block - 4, other.text_ - 4, size_t{other.capacity_} + 4);
    SetBlock(block, other.capacity_);
}
