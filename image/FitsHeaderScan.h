// Every header of a FITS file checked before CFITSIO reads any of them.
// CFITSIO parses a header when it moves to the HDU, and some values end the
// program there: it divides by a compressed image's tile sizes and by its
// Rice block size, copies an unquoted value of 70 characters into a column
// name of 70 bytes (the blank after "=" is not required), writes the
// lengths of more axes than it keeps past its array, and goes on with a
// table's column count it never set where a sizing key holds no number or
// a header has no END before the file's, and it starts the dither of a
// tile at an entry of its table of random numbers that a negative seed
// puts before the table. CFITSIO names a card by its HIERARCH words, looks
// a keyword up whatever its case, and takes a value after the first "="
// where columns 9 and 10 do not hold "= ": the scan reads every card the
// same way, so a key is checked whatever its spelling. Each value is split
// off its card and converted by CFITSIO's own routines as CFITSIO reads
// that key (a logical "TRUE" or "T1" is true, "0.D0" and "'0'" are 0), and
// a missing key takes CFITSIO's default (a tile as wide as the image
// without ZTILE1), so a value cannot read one way here and another way in
// CFITSIO. The headers of a file together are bounded in number and bytes
// (kFitsMostHdus, kFitsMostHeaderBytes). The scan walks the
// headers as CFITSIO finds them and refuses such a file before it is opened,
// as well as a file whose data ends before its header says. A
// gzip-compressed file is inflated by the scan itself, only as far as its
// headers size it (at most kFitsInflatedMax bytes, a header at most
// kFitsInflatedHeaderMax), and CFITSIO is handed those bytes in memory,
// never the compressed file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/FitsMemoryFile.h"

enum class FitsHeaderVerdict {
    kNotFits, // no FITS primary header at the start: not a FITS file
    kSafe,    // every header CFITSIO can reach may be handed to it
    kUnsafe,  // a header holds what CFITSIO cannot take, or cannot be checked
};

// The most bytes a gzip-compressed FITS file may inflate to.
inline constexpr uint64_t kFitsInflatedMax = uint64_t(1) << 31;
// The most bytes one header of a gzip-compressed FITS file may inflate to
// (1000 blocks of 2880): a longer one is refused before it is kept.
inline constexpr uint64_t kFitsInflatedHeaderMax = uint64_t(1000) * 2880;
// The most headers a FITS file may have, and the most bytes they may take
// together (plain or inflated): CFITSIO reads them all as it walks the
// file, which takes seconds and hundreds of megabytes for a small gzip
// file of many headers. The refusals name the bound.
inline constexpr uint64_t kFitsMostHdus = 5000;
inline constexpr uint64_t kFitsMostHeaderBytes = uint64_t(16) << 20;
extern const char* const kFitsTooManyHeaders;
extern const char* const kFitsHeadersTooLong;
// The refusals of a gzip-compressed file that name its size: headers that
// declare more than the bound (the size, the bound), a stream that goes on
// past the end its headers declare (that end), a header longer than
// kFitsInflatedHeaderMax (that bound).
extern const char* const kFitsInflatedTooLarge;
extern const char* const kFitsInflatedTooLong;
extern const char* const kFitsHeaderTooLong;

// The verdict on the file fileName. A gzip-compressed file that is safe
// leaves its bytes in inflated (its last block made whole with zeros); a
// plain file leaves it empty. A refusal that names a size is in refusal.
FitsHeaderVerdict ScanFitsFile(const char* fileName, FitsMemoryFile& inflated, std::string& refusal);
// The same, the inflated bytes dropped.
FitsHeaderVerdict ScanFitsHeaders(const char* fileName);

// True when the 80 bytes of card may be handed to CFITSIO: no control
// bytes, a keyword of printable ASCII, a quoted value with its closing
// quote, an unquoted value short enough for CFITSIO's value buffers.
bool FitsCardIsSafe(const uint8_t* card);
