// The program's own string: one heap block of a 4-byte link word followed by
// `capacity` bytes of text, grown exactly (never geometrically) to the length
// an operation needs. One block can hold a chain of zero-terminated texts, each
// behind its own link word; the xdf container stores that layout as it is.
#pragma once

#include <cstdint>
#include <string>

// Chain layout, in memory and as stored (little-endian): every entry is a
// signed 32-bit link word followed by its text and terminator, then filler up
// to the next multiple of 4. The link is the distance to the next entry's link
// word in units of 4 bytes, ((L + 4) >> 2) + 1 for a text of length L, and 0
// for the last entry. `Text()` points just behind the first link word.
//
// Formatting operations keep the documented reserves (13 characters for an
// integer, 25 or 60 for a double, the caller's extra for printf-style forms)
// as the capacity they allocate; when the formatted text is longer than that
// reserve, the capacity grows to fit the text instead of cutting it. Every
// formatting operation formats into a scratch buffer first, so its arguments
// may point into the string itself.
class NewStr {
public:
    NewStr() = default;   // empty: no block, text null, capacity 0
    ~NewStr() { Free(); }
    NewStr(NewStr&& other) noexcept;
    NewStr& operator=(NewStr&& other) noexcept;
    NewStr(const NewStr&) = delete;
    NewStr& operator=(const NewStr&) = delete;

    // Construction; each builds a fresh block.
    static NewStr InitEmpty() { return NewStr(); }
    static NewStr InitCopy(const char* text);    // capacity length + 1 (1 for null)
    static NewStr InitText(const char* text) { return InitCopy(text); }
    static NewStr InitFormatStr(const char* format, const char* text);   // strlen(format) + strlen(text) + 1
    static NewStr InitFormatInt(const char* format, int value);          // strlen(format) + 14
    static NewStr InitFormatDbl(const char* format, double value);       // strlen(format) + 26
    static NewStr InitPrintf(int extra, const char* format, ...)         // extra + strlen(format) + 1
        __attribute__((format(printf, 2, 3)));
    // sprintf(format, count) (capacity strlen(format) + 14) with its singular
    // and plural alternatives resolved by SelectPlural (PluralText.cpp).
    static NewStr InitFormatCount(const char* format, int count, char separator);

    char* Text() { return text_; }
    const char* Text() const { return text_; }
    uint32_t Capacity() const { return capacity_; }
    // Length of the first text; 0 without a block.
    int Length() const;

    // Capacity and ownership.
    void Reserve(int64_t n);       // n >= capacity: capacity n + 1, first text kept
    void AllocEmpty(int64_t n);    // a fresh empty block of capacity n + 1; the old one is not freed
    void SetCapacity(int64_t n);   // n >= capacity: empty block of capacity n + 1
    void Free();
    // Hands the block to the caller (release it with FreeBlock) and leaves the
    // string empty.
    char* Detach();
    void TakeOver(NewStr& other);
    // Releases a block given out by Detach (null is ignored).
    static void FreeBlock(char* text);

    // Assignment; a new block, when needed, replaces the old contents.
    void Assign(const char* text);
    void AssignN(const char* text, int n);   // at most n bytes, cut on a character boundary
    void AssignReserve(const char* text, int extra);
    void Printf(int extra, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void FormatStr(const char* format, const char* text);
    void FormatInt(const char* format, int value);
    void FormatDbl(const char* format, double value);
    // Formats into the existing block without growing it. Returns the length
    // written, or -1 (text unchanged) when formatting fails or the text does
    // not fit the capacity. The arguments must not point into this string.
    int PrintfInPlace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Appending to the first text; growth keeps the current text.
    void AppendN(const char* text, int n);   // at most n bytes, cut on a character boundary
    void AppendPrintf(int extra, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AppendFormatStr(const char* format, const char* text);
    void AppendFormatInt(const char* format, int value);
    void AppendFormatDbl(const char* format, double value);
    // AppendFormatInt, then SelectPlural over the appended part only.
    void AppendFormatCount(const char* format, int count, char separator);
    // Room for n more bytes (reserving extra beyond them when growing); returns
    // the terminating zero, where the caller writes.
    char* AppendRoom(int n, int extra);
    char* EndForAppend(int n);

    // Editing in place. Positions and lengths are in bytes.
    [[nodiscard]] int Replace(int pos, int n, const char* text);   // pos, or -1 when pos + n exceeds the length
    int ReplaceFirst(int from, const char* find, const char* text);
    int Find(int pos, const char* text) const;
    void KeepPart(int pos, int n);   // negative pos counts from the end
    int ReplaceChar(char c, char d);

    // Chains.
    void AddEntry(const char* text, int extra = 0);
    void AppendChain(const char* otherText);
    void CopyChain(const char* otherText);
    void CopyAll(const NewStr& other);

private:
    static char* AllocBlock(int64_t capacity);
    void SetBlock(char* text, int64_t capacity);
    bool Owns(const char* p) const;
    void AssignText(const char* text, int64_t len, int64_t reserve);
    void AppendText(const char* text, int64_t len, int64_t reserveLen);
    void PlaceChain(const char* bytes, int64_t size, int64_t extra);

    char* text_ = nullptr;
    uint32_t capacity_ = 0;
};

// A replaceable part of a NewStr's first text.
struct SubStr {
    int32_t start = 0;    // negative: counted from the end of the owner's text
    int32_t length = 0;
    NewStr* owner = nullptr;

    void Init(NewStr* ownerStr, int32_t startPos, int32_t partLength);
    void Assign(const char* text);
};

// Number of entries of the chain whose first text is `text` (0 for null); when
// lastLink is given it receives the address of the last entry's link word.
int MultiStrCount(const char* text, const char** lastLink = nullptr);
// Text of entry n (0-based); null when the chain is shorter or has no block.
const char* MultiStrEntry(const NewStr& s, int n);
char* MultiStrEntry(NewStr& s, int n);
// Bytes of the chain from the first link word to the last terminator (0 for null).
uint32_t MultiStrSize(const char* text);
// Whether a chain read from outside (a file) is whole inside a block of the
// given capacity: links are not negative, every link word and text lies in the
// block, and every text ends before the next link word. The walkers above
// trust their chain; readers check a stored one with this first.
bool MultiStrValid(const char* text, uint32_t capacity);
// Builds `out` as the chain of `text` (a single string is a chain of one)
// with every entry replaced by map(entry), in one block and one pass. Returns
// false, and leaves out alone, when map changes no entry.
bool MultiStrMap(const char* text, NewStr& out, std::string (*map)(const char* entry));
