// NewStr construction, ownership, assignment, formatting and appending. Every
// capacity is computed from the lengths involved and the fixed reserves; a
// formatted text longer than its reserve makes the capacity grow to fit it.
#include "base/NewStr.h"

#include "base/TextFuncs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// The capacity is stored in 32 bits and the block carries 4 more bytes.
constexpr int64_t kMaxCapacity = int64_t{UINT32_MAX} - 4;

// Formats into a stack buffer, or a heap buffer when the text is longer, so
// that the result never depends on the target's capacity and arguments may
// point into the target. A failing format gives an empty text.
class Scratch {
public:
    void VFormat(const char* format, va_list ap)
    {
        local_[0] = 0;
        len_ = 0;
        if (!format)
            return;
        va_list again;
        va_copy(again, ap);
        int n = std::vsnprintf(local_, sizeof local_, format, ap);
        if (n >= static_cast<int>(sizeof local_)) {
            heap_ = std::make_unique<char[]>(static_cast<size_t>(n) + 1);
            std::vsnprintf(heap_.get(), static_cast<size_t>(n) + 1, format, again);
        }
        va_end(again);
        if (n < 0)
            local_[0] = 0;
        len_ = n < 0 ? 0 : n;
    }

    const char* Data() const { return heap_ ? heap_.get() : local_; }
    int64_t Length() const { return len_; }

private:
    char local_[256];
    std::unique_ptr<char[]> heap_;
    int64_t len_ = 0;
};

void FormatInto(Scratch& s, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    s.VFormat(format, ap);
    va_end(ap);
}

int64_t Len(const char* text)
{
    return text ? static_cast<int64_t>(std::strlen(text)) : 0;
}

// Bytes of text to take when at most n are wanted: the whole text when it is
// shorter, else n bytes stepped back to a character boundary.
int64_t BoundedLength(const char* text, int n)
{
    if (n <= 0)
        return 0;
    const void* end = std::memchr(text, 0, static_cast<size_t>(n));
    if (end)
        return static_cast<const char*>(end) - text;
    return static_cast<int64_t>(Utf8PrefixLength(text, static_cast<size_t>(n)));
}

}  // namespace

NewStr::NewStr(NewStr&& other) noexcept : text_(other.text_), capacity_(other.capacity_)
{
    other.text_ = nullptr;
    other.capacity_ = 0;
}

NewStr& NewStr::operator=(NewStr&& other) noexcept
{
    if (this != &other)
        TakeOver(other);
    return *this;
}

char* NewStr::AllocBlock(int64_t capacity)
{
    if (capacity < 0 || capacity > kMaxCapacity)
        throw std::bad_alloc();
    // The whole block starts zeroed: link word 0, an empty first text, and no
    // stale heap bytes in fillers that the xdf container stores.
    char* block = static_cast<char*>(::operator new(static_cast<size_t>(capacity) + 4));
    std::memset(block, 0, static_cast<size_t>(capacity) + 4);
    return block + 4;
}

void NewStr::FreeBlock(char* text)
{
    if (text)
        ::operator delete(text - 4);
}

void NewStr::SetBlock(char* text, int64_t capacity)
{
    FreeBlock(text_);
    text_ = text;
    capacity_ = static_cast<uint32_t>(capacity);
}

bool NewStr::Owns(const char* p) const
{
    // Compared as integers: relational comparison of pointers into different
    // objects is unspecified.
    auto a = reinterpret_cast<uintptr_t>(p);
    auto lo = reinterpret_cast<uintptr_t>(text_);
    return text_ && a >= lo - 4 && a < lo + capacity_;
}

int NewStr::Length() const
{
    return text_ ? static_cast<int>(std::strlen(text_)) : 0;
}

NewStr NewStr::InitCopy(const char* text)
{
    NewStr s;
    int64_t len = Len(text);
    s.SetBlock(AllocBlock(len + 1), len + 1);
    if (len)
        std::memcpy(s.text_, text, static_cast<size_t>(len));
    return s;
}

NewStr NewStr::InitFormatStr(const char* format, const char* text)
{
    Scratch f;
    FormatInto(f, format, text ? text : "");
    NewStr s;
    s.AssignText(f.Data(), f.Length(), Len(format) + Len(text));
    return s;
}

NewStr NewStr::InitFormatInt(const char* format, int value)
{
    Scratch f;
    FormatInto(f, format, value);
    NewStr s;
    s.AssignText(f.Data(), f.Length(), Len(format) + 13);
    return s;
}

NewStr NewStr::InitFormatDbl(const char* format, double value)
{
    Scratch f;
    FormatInto(f, format, value);
    NewStr s;
    s.AssignText(f.Data(), f.Length(), Len(format) + 25);
    return s;
}

NewStr NewStr::InitPrintf(int extra, const char* format, ...)
{
    Scratch f;
    va_list ap;
    va_start(ap, format);
    f.VFormat(format, ap);
    va_end(ap);
    NewStr s;
    s.AssignText(f.Data(), f.Length(), int64_t{extra} + Len(format));
    return s;
}

void NewStr::Reserve(int64_t n)
{
    if (n < capacity_)
        return;
    int64_t len = Length();
    int64_t cap = std::max(n + 1, len + 1);
    char* block = AllocBlock(cap);
    if (len)
        std::memcpy(block, text_, static_cast<size_t>(len));
    SetBlock(block, cap);
}

void NewStr::AllocEmpty(int64_t n)
{
    // The caller has freed the old block or never had one.
    text_ = AllocBlock(n + 1);
    capacity_ = static_cast<uint32_t>(n + 1);
}

void NewStr::SetCapacity(int64_t n)
{
    if (n < capacity_)
        return;
    Free();
    AllocEmpty(n);
}

void NewStr::Free()
{
    FreeBlock(text_);
    text_ = nullptr;
    capacity_ = 0;
}

char* NewStr::Detach()
{
    char* t = text_;
    text_ = nullptr;
    capacity_ = 0;
    return t;
}

void NewStr::TakeOver(NewStr& other)
{
    if (this == &other)
        return;
    Free();
    text_ = other.text_;
    capacity_ = other.capacity_;
    other.text_ = nullptr;
    other.capacity_ = 0;
}

// Replaces the first text by len bytes of text. A new block of capacity
// max(reserve, len) + 1 is made when that length reaches the capacity; it is
// filled before the old block is freed, so text may lie in the old block.
void NewStr::AssignText(const char* text, int64_t len, int64_t reserve)
{
    int64_t need = std::max(reserve, len);
    if (need >= capacity_) {
        char* block = AllocBlock(need + 1);
        if (len)
            std::memcpy(block, text, static_cast<size_t>(len));
        SetBlock(block, need + 1);
        return;
    }
    if (len)
        std::memmove(text_, text, static_cast<size_t>(len));
    text_[len] = 0;
}

// Appends len bytes of text behind the first text after Reserve(current
// length + reserveLen), or + len when the text is longer than that reserve.
void NewStr::AppendText(const char* text, int64_t len, int64_t reserveLen)
{
    std::string copy;
    if (Owns(text)) {
        copy.assign(text, static_cast<size_t>(len));
        text = copy.c_str();
    }
    int64_t cur = Length();
    Reserve(cur + std::max(reserveLen, len));
    if (len)
        std::memcpy(text_ + cur, text, static_cast<size_t>(len));
    text_[cur + len] = 0;
}

void NewStr::Assign(const char* text)
{
    if (!text) {
        if (text_)
            text_[0] = 0;
        return;
    }
    int64_t len = Len(text);
    AssignText(text, len, len);
}

void NewStr::AssignN(const char* text, int n)
{
    if (!text)
        return;
    AssignText(text, BoundedLength(text, n), std::max(n, 0));
}

void NewStr::AssignReserve(const char* text, int extra)
{
    int64_t len = Len(text);
    AssignText(text ? text : "", len, len + extra);
}

void NewStr::Printf(int extra, const char* format, ...)
{
    Scratch f;
    va_list ap;
    va_start(ap, format);
    f.VFormat(format, ap);
    va_end(ap);
    AssignText(f.Data(), f.Length(), Len(format) + extra);
}

void NewStr::FormatStr(const char* format, const char* text)
{
    Scratch f;
    FormatInto(f, format, text ? text : "");
    AssignText(f.Data(), f.Length(), Len(format) + Len(text));
}

void NewStr::FormatInt(const char* format, int value)
{
    Scratch f;
    FormatInto(f, format, value);
    AssignText(f.Data(), f.Length(), Len(format) + 13);
}

void NewStr::FormatDbl(const char* format, double value)
{
    Scratch f;
    FormatInto(f, format, value);
    AssignText(f.Data(), f.Length(), Len(format) + 60);
}

int NewStr::PrintfInPlace(const char* format, ...)
{
    if (!text_ || !format)
        return -1;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    if (n >= 0 && static_cast<int64_t>(n) < capacity_)
        n = std::vsnprintf(text_, capacity_, format, again);
    else
        n = -1;
    va_end(again);
    va_end(ap);
    return n;
}

void NewStr::AppendN(const char* text, int n)
{
    if (!text)
        return;
    int64_t m = BoundedLength(text, n);
    int64_t cur = Length();
    // The reserve is the caller's n, not the copied length: growth makes room
    // for n bytes as asked.
    if (cur + m >= capacity_ || !text_) {
        std::string copy;
        if (Owns(text)) {
            copy.assign(text, static_cast<size_t>(m));
            text = copy.c_str();
        }
        Reserve(cur + std::max<int64_t>(n, m));
        std::memcpy(text_ + cur, text, static_cast<size_t>(m));
        text_[cur + m] = 0;
        return;
    }
    std::memmove(text_ + cur, text, static_cast<size_t>(m));
    text_[cur + m] = 0;
}

void NewStr::AppendPrintf(int extra, const char* format, ...)
{
    Scratch f;
    va_list ap;
    va_start(ap, format);
    f.VFormat(format, ap);
    va_end(ap);
    AppendText(f.Data(), f.Length(), extra);
}

void NewStr::AppendFormatStr(const char* format, const char* text)
{
    Scratch f;
    FormatInto(f, format, text ? text : "");
    AppendText(f.Data(), f.Length(), Len(format) + Len(text));
}

void NewStr::AppendFormatInt(const char* format, int value)
{
    Scratch f;
    FormatInto(f, format, value);
    AppendText(f.Data(), f.Length(), Len(format) + 13);
}

void NewStr::AppendFormatDbl(const char* format, double value)
{
    Scratch f;
    FormatInto(f, format, value);
    AppendText(f.Data(), f.Length(), Len(format) + 60);
}

char* NewStr::AppendRoom(int n, int extra)
{
    int64_t cur = Length();
    if (cur + n >= capacity_ || !text_)
        Reserve(std::max<int64_t>(cur + n + extra, cur));
    return text_ + cur;
}

char* NewStr::EndForAppend(int n)
{
    return AppendRoom(n, 0);
}
