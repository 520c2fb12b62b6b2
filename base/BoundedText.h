// A writer into a caller's fixed text buffer: appends never run past its size,
// a text that does not fit is cut on a UTF-8 character boundary, and the buffer
// is always terminated. The formatters build their output through it.
#pragma once

#include <cstddef>

class BoundedText {
public:
    // size is the whole buffer, terminator included; with size 0 (or no
    // buffer) nothing is ever written.
    BoundedText(char* out, size_t size);

    void Append(const char* text);
    void Append(const char* text, size_t n);
    void AppendChar(char c);
    // value in decimal, zero-padded to width digits ("%0*d").
    void AppendInt(int value, int width);

    size_t Length() const { return len_; }
    // Where the terminator stands.
    char* End() const { return out_ ? out_ + len_ : out_; }
    // True once some text had to be cut: nothing further is appended then, so
    // the output never continues after a gap.
    bool Cut() const { return cut_; }

private:
    char* out_;
    size_t size_;
    size_t len_ = 0;
    bool cut_ = false;
};
