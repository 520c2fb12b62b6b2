// Every header of a FITS file checked before CFITSIO reads any of them.
// CFITSIO parses a header when it moves to the HDU, and some values end the
// program there: it divides by a compressed image's tile sizes and by its
// Rice block size, and copies an unquoted value of 70 characters into a
// column name of 70 bytes (the blank after "=" is not required). The scan walks the headers as CFITSIO finds
// them (a gzip-compressed file as CFITSIO inflates it) and refuses such a
// file before it is opened.
#pragma once

#include <cstddef>
#include <cstdint>

enum class FitsHeaderVerdict {
    kNotFits, // no FITS primary header at the start: not a FITS file
    kSafe,    // every header CFITSIO can reach may be handed to it
    kUnsafe,  // a header holds what CFITSIO cannot take, or cannot be checked
};

// The verdict on the headers of the file fileName.
FitsHeaderVerdict ScanFitsHeaders(const char* fileName);

// True when the 80 bytes of card may be handed to CFITSIO: no control
// bytes, a keyword of printable ASCII, a quoted value with its closing
// quote, an unquoted value short enough for CFITSIO's value buffers.
bool FitsCardIsSafe(const uint8_t* card);
