// Writing images as FITS: unsigned 16-bit planes (Rice tile-compressed, in an
// extension behind an empty primary HDU) or 32-bit planes, planes R, G, B (or
// grey) then alpha/weights, rows in array order, CTYPE3/CTYPE4 and the
// comment as COMMENT cards. The file replaces an existing one once whole.
#pragma once

#include <cstdint>
#include <functional>

#include <fitsio.h>

class Arry;

inline constexpr const char* kFitsCreateErrorText = "Die FITS-Datei konnte nicht erzeugt werden!";
inline constexpr const char* kFitsWriteErrorText = "Fehler beim Schreiben der FITS-Datei!";

// Fills plane i with width x height samples in storage order (row 0 first,
// x fastest): uint16_t, or int32_t for 32-bit files.
using FitsPlaneFill = std::function<void(int plane, void* samples)>;

// The common writer of images and stacks: planes of width x height, NAXIS3
// when planes > 1, CTYPE4 "RGBA" with alpha, CTYPE3 "RGB". Null or a message.
[[nodiscard]] const char* WriteFitsPlanes(const char* fileName, int32_t width, int32_t height, int planes, bool bits32,
                            bool alpha, const FitsPlaneFill& fill, const char* comment);

// An array of dRGB16Pixel: planes R, G, B (grey: R only), then the fourth
// word with alpha.
[[nodiscard]] const char* WriteFitsImage(const char* fileName, const Arry& image, bool alpha, bool grey, const char* comment);

// One row of unsigned 16-bit samples Rice-coded as CFITSIO codes a tile of
// them (each stored less 32768 as a signed short, blocks of blockSize
// differences, 1..64): the bytes written to out, or -1 when they do not fit
// in room bytes.
int RiceCodeRow(const uint16_t* samples, int32_t count, uint8_t* out, int32_t room, int blockSize);

// The text as COMMENT cards, cut into lines at runs of CR and LF, umlauts and
// ß spelt out, other non-ASCII characters as "?", control characters as
// blanks. False for an empty text.
bool WriteFitsComments(fitsfile* fptr, const char* text);
