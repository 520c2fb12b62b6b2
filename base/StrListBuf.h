// A buffer of zero-terminated strings stored one behind the other, with a
// membership test that looks at the most recently added string first.
#pragma once

#include <cstdint>

#include "base/NewMem.h"

class StrListBuf {
public:
    // The strings, each with its terminating zero; Used() bytes are valid.
    const char* Data() const { return buffer_.Data(); }
    uint64_t Used() const { return used_; }

    // Appends the text with its terminator; nothing for null.
    void Add(const char* text);

    // True when one of the stored strings equals the text exactly; false for
    // null.
    bool Contains(const char* text) const;

private:
    NewMem<char> buffer_;
    uint64_t used_ = 0;
};
