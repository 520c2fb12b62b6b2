// Writing an array of dRGB16Pixel as a PNG file of 8 or 16 bits per sample,
// grey or colour, with or without alpha, top row first. The file replaces an
// existing one only once it is whole.
#pragma once

class Arry;

inline constexpr const char* kImageWriteErrorText = "Fehler beim Schreiben der Bilddatei!";
inline constexpr const char* kPngNoWriteStructText = "Kann PNG-Struktur nicht anlegen!";

// Null on success, else the message for the user.
[[nodiscard]] const char* WritePngImage(const char* fileName, const Arry& image, bool sixteenBit, bool alpha, bool grey);
