// The clipboard as the data-file layer sees it: named formats holding bytes,
// plain text and a device-independent bitmap beside them, and the handle of
// the program's window. The window layer implements it on the system
// clipboard; tests on a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The name a port without a bitmap format of its own keeps bitmaps under.
inline constexpr const char* kClipDibFormat = "CF_DIB";

class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;

    // Opens the clipboard for this program; false while another holds it.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Removes every format (the clipboard must be open).
    virtual bool Empty() = 0;
    // Puts the bytes under the named format beside what the clipboard holds.
    virtual bool SetData(const char* format, const uint8_t* bytes, size_t n) = 0;
    virtual bool HasData(const char* format) = 0;
    // A copy of the format's bytes; false when they cannot be had.
    virtual bool GetData(const char* format, std::vector<uint8_t>& out) = 0;
    // Plain text beside what the clipboard holds.
    virtual bool SetText(const std::string& text) = 0;
    // False when the clipboard holds no plain text.
    virtual bool GetText(std::string& out) = 0;
    // A packed DIB (info header, palette or masks, rows) beside what the
    // clipboard holds (the clipboard must be open).
    virtual bool SetDib(const uint8_t* bytes, size_t n) { return SetData(kClipDibFormat, bytes, n); }
    // Whether a bitmap of any form can be had.
    virtual bool HasDib() { return HasData(kClipDibFormat); }
    // The bitmap as a packed DIB; false when the clipboard holds none.
    virtual bool GetDib(std::vector<uint8_t>& out) { return GetData(kClipDibFormat, out); }
    // The low 32 bits of the handle of the program's top-level window.
    virtual uint32_t WindowHandle() = 0;
};
