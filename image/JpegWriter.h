// Writing an array of dRGB16Pixel as a baseline JPEG of the given quality
// (the high bytes of R, G, B), top row first; the file replaces an existing
// one only once it is whole.
#pragma once

class Arry;

inline constexpr const char* kJpegWriteErrorText = "Kann JPEG-Datei nicht schreiben!";

// quality 0..100; null on success, else the message for the user.
[[nodiscard]] const char* WriteJpegImage(const char* fileName, const Arry& image, int quality);
