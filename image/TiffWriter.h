// Writing images as uncompressed big-endian TIFF, one row per strip, 8, 16
// or 32 bits per unsigned sample, grey or RGB with an optional fourth
// sample, top row first. The file replaces an existing one once whole.
#pragma once

class Arry;
class ExportRow;

inline constexpr const char* kTiffCreateErrorText = "Kann TIF-Datei nicht anlegen!";
inline constexpr const char* kTiffWriteErrorText = "Fehler beim Schreiben der TIFF Datei!";
// The Software tag: the product name and the version text of the about box.
inline constexpr const char* kTiffSoftwareText = "Orvanex Version 0.9.6 (64-Bit)";

// The common writer of images and stacks: the rows of a bound row source
// whose format is set. Null or a message.
[[nodiscard]] const char* WriteTiffRows(const char* fileName, ExportRow& rows, const char* comment);

// An array of dRGB16Pixel with 16 or 8 bits per sample.
[[nodiscard]] const char* WriteTiffImage(const char* fileName, const Arry& image, bool sixteenBit, bool alpha, bool grey,
                           const char* comment);
