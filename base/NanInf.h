// NaN and infinity as ordinary values: the missing value, classifiers that
// look only at bit patterns (so they work under any exception setting), and
// the text form, a sign followed by "NAN" or "INF", written and read back in
// place of a number.
#pragma once

#include <cstddef>

// The missing value: bits 0xFFF8000000000000 (a quiet NaN with the sign set).
double NanValue();
// Address of a constant double minus infinity.
extern const double* const NegInfConst;
float FloatNegInf();

// Classifiers of one element: +1 (sign bit clear) or -1 (sign bit set) when
// the element is in the class, else 0. A Complex element is two doubles, real
// part first: it is in the class when its real part is (with that sign), else
// when its imaginary part is (with that one). LDouble elements are stored as
// doubles and use the Dbl forms.
int FltIsInf(const float* x);
int DblIsInf(const double* x);
int CplxIsInf(const double* x);
int FltIsNonFinite(const float* x);
int DblIsNonFinite(const double* x);
int CplxIsNonFinite(const double* x);
int FltIsNaN(const float* x);
int DblIsNaN(const double* x);
int CplxIsNaN(const double* x);

// Writes "+NAN", "-NAN", "+INF" or "-INF" and a terminator (5 bytes) for a
// non-finite x and returns 4; returns 0 and writes nothing otherwise.
int NanText(char* buffer, double x);

// Reads exactly '+' or '-', then "NAN" or "INF", not followed by a letter or
// digit. Stores +NaN 0x7FF8000000000000, -NaN 0xFFF8000000000000, +INF and
// -INF into *out (when given) and returns 4; returns 0 for any other text.
[[nodiscard]] int ParseNanText(const char* text, double* out);

// A number text: the NaN texts above, else a decimal number as strtod reads it
// (leading white space, sign, digits, point, exponent). The C library's other
// forms (hexadecimal, "inf", "nan" in any case) are not numbers here: the
// program's NaN and infinity texts are the only non-finite forms. end (when
// given) receives the first character not read, text itself when no number.
double StrtodNan(const char* text, const char** end);
// The number a text begins with as the C library's atof reads it (leading
// white space, decimal and hexadecimal numbers, "inf", "infinity" and "nan"
// in any case), and the NaN texts above; 0 when there is none or the text
// is null.
double AtofNan(const char* text);

// Classifies a typed number text: 0 for an empty or blank text, 1 for a
// number with only blanks around it, -1 otherwise. Without allowNanInf a text
// containing 'N' is refused (that excludes the NaN and infinity texts).
[[nodiscard]] int CheckNumberText(const char* text, bool allowNanInf);

// Formats one double with a printf format that has one double conversion,
// writing at most size - 1 bytes and a terminator (cut on a character
// boundary). A finite x is formatted as by snprintf. A NaN or infinity gives
// its NanText for a null format; otherwise the format's text before its first
// '%', the NanText and the format's trailing blanks (what lies between the
// conversion and those blanks is dropped, width and precision are ignored).
// Returns the length of the whole text as snprintf does, so a result >= size
// means the buffer holds a cut text; buffer may be null when size is 0, to
// measure. Returns -1 (and writes "") for a finite x with a null format, and
// for any format with more than one conversion or one that does not read a
// double ("%s", "%n", "%d"; see RebuildPrintfFormat).
int SprintfNan(char* buffer, size_t size, const char* format, double x);
