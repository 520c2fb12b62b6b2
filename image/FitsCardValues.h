// One reading of a FITS card, as CFITSIO reads it: the keyword and where
// its value starts, where the value ends, and the value converted by
// CFITSIO's own routines (its splitting and its conversions of logicals,
// integers and strings), so that the scan before CFITSIO and CFITSIO can
// never read one card two ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <fitsio.h>

// CFITSIO's conversions of a value string (exported by the library; its
// public header does not declare them).
extern "C" {
int ffc2i(const char* cval, long* ival, int* status);
int ffc2jj(const char* cval, LONGLONG* ival, int* status);
int ffc2l(const char* cval, int* lval, int* status);
int ffc2s(const char* instr, char* outstr, int* status);
}

namespace fits_card {

// The length of a card.
inline constexpr size_t kCard = 80;

// A card's keyword and where its value starts (just after its "="; 0 for a
// card without one), both as CFITSIO reads them. A card that starts with
// "HIERARCH " is named by the words between it and the first "=" (the
// blanks around them dropped), so "HIERARCH NAXIS = 104" is NAXIS to CFITSIO
// wherever it finds it. Any other card is named by its text up to the first
// blank or "=", and its value follows "= " in columns 9 and 10, or else the
// first "=" anywhere on the card; commentary cards, END and CONTINUE hold no
// value. A card named END ends the header, whatever follows the name.
struct CardKey {
    std::string name;
    size_t valueStart = 0;
};

CardKey ReadCardKey(const uint8_t* card);

// Where a value that starts at p (its first character not a blank) ends, as
// CFITSIO copies it: a quoted string after its closing quote, a complex
// value after its ")" (kUnclosed for either without its end), any other
// value at the next blank or "/".
inline constexpr size_t kUnclosed = kCard + 1;
size_t ValueEnd(const uint8_t* card, size_t p);

// The value of a card as CFITSIO splits it off (ffpsvc): a quoted string
// with its quotes, or the text of any other value; empty where CFITSIO
// finds none or cannot split it. The card has passed FitsCardIsSafe.
std::string ValueString(const uint8_t* card);

// A value string as CFITSIO reads it for a string key (ffc2s): the quotes
// dropped, doubled quotes made single, trailing blanks dropped.
std::string StringOf(const std::string& value);

// A key read as CFITSIO reads it into a long (TLONG): ffc2i converts into
// the variable that holds the default, and leaves there what it leaves,
// even when it fails on the text.
long LongOf(const std::string& value, long held);

// A key read into an int (TINT): only a value that converts and fits an
// int is taken; false where CFITSIO keeps the default (or, for a key it
// requires, refuses the HDU).
bool IntOf(const std::string& value, int64_t& out);

// A logical key (TLOGICAL, ffc2l): a value that starts with "T", or any
// number but 0, is true.
bool LogicalOf(const std::string& value);

// A number as CFITSIO reads one (a "D" exponent taken as "E"); false for
// any other text.
bool ParseNumber(std::string text, double& value);

} // namespace fits_card
