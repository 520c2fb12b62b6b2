// A DIB as the clipboard carries it: the 40-byte info header, the palette
// (or the three colour masks of 16-bit pixels with 6 bits of green) and the
// rows, packed in one block. Reading checks every header field against the
// block's length before anything is allocated. Putting and taking bitmaps
// through the clipboard port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ClipboardPort;
class Dib;

inline constexpr const char* kDibNotFoundText = "Keine Bitmap gefunden!";

// The packed form of the DIB.
std::vector<uint8_t> PackDib(const Dib& dib);
// A packed DIB (info header of 12 bytes or 40 and more, uncompressed or with
// colour masks) into a new DIB; null or kDibNotFoundText for a block whose
// header claims more than it holds or that is no bitmap, the memory text when
// the DIB cannot be allocated.
[[nodiscard]] const char* UnpackDib(const uint8_t* bytes, size_t n, std::unique_ptr<Dib>& out);

// Opens the clipboard, empties it and puts the DIB on it; null or the busy
// or the copy failure's text.
[[nodiscard]] const char* CopyBitmapToClipboard(ClipboardPort& port, const Dib& dib);
// The clipboard's bitmap into a new DIB; null, the busy text, or
// kDibNotFoundText.
[[nodiscard]] const char* GetDibFromClipboard(ClipboardPort& port, std::unique_ptr<Dib>& out);
