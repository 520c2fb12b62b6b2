// Number formatting by printf-like conversions with the program's
// extensions: SI prefixes (%P, %p), exponents as rich text ("×10\^4\v"), a
// zero threshold, logarithmic values, '_' for trailing blanks and bracketed
// date/time patterns; and the hand-made fixed-point formatter of axis labels.
// Every function writes into a caller's buffer of a given size and never
// beyond it (a text that does not fit is cut on a character boundary).
#pragma once

#include <cstddef>

// Room for one conversion written by ParseFormatSpec, terminator included.
constexpr size_t kFormatSpecSize = 80;

// The largest width or precision a conversion is formatted with; larger
// ones are taken as this one.
constexpr int kMaxFormatField = 65535;

// Copies the literal text of format up to its next conversion to out, where
// outEnd is the end of the output buffer (the output is always terminated when
// out < outEnd). "%%" gives one '%'; a backslash and the character after it
// are copied unchanged. At a '%' followed by anything else the copy stops with
// format just behind the '%' and the result is true; at the end of the format
// (a '%' as last character is literal) the result is false. out and format
// advance; literal text that finds no room is skipped, not copied.
bool CopyFormatLiteral(char*& out, char* outEnd, const char*& format);

// Copies one conversion that starts at format (just behind its
// '%') to directive with a leading '%' (directive holds directiveSize bytes, kFormatSpecSize
// is enough). Flags "+- #", width, '.' and precision, with allowCaret an
// optional '^', '_' characters and the conversion letter are copied (overlong
// parts are read but cut) and format ends on the conversion letter. A '['
// as letter starts a date/time pattern: '[' and up to 38 characters in all
// are copied, format ends on the closing ']' (or the end of the format) and
// the result is 0. With '^' the result is the letter in lower case, an 'e' or 'E' is
// written as 'f', and the '^' itself is not written; without it the result is
// 0. At the end of the format no letter is written and format stays on the
// terminator: callers step over the letter only when it is not 0.
[[nodiscard]] int ParseFormatSpec(char* directive, size_t directiveSize, const char*& format, bool allowCaret);

// Formats x by a conversion of ParseFormatSpec into out (outSize bytes) and
// returns the length written. mode 0 formats as printf; 'e' forces the form
// "1.23×10\^4\v"; any other non-zero mode writes printf's exponents as such
// rich text. With logMode x is a decimal logarithm and 10^x is shown (no sign,
// no zero threshold); otherwise a value of magnitude below zeroThreshold
// shows as "0" where a prefix or rich-text form is asked for. Conversions P
// and p choose an SI prefix; a '[' makes the rest of directive a date/time pattern
// for x as a day number, padded to the conversion's width (on the right with
// the flag '-') and followed by a blank for each '_'. Only floating-point conversions are formatted: d and
// i write the rounded value like "%.0f", other letters are taken as 'g'.
size_t FormatNumber(char* out, size_t outSize, const char* directive, double x, int mode,
                    bool logMode, double zeroThreshold);

// Writes x with n decimals (without leading zero before the point when
// noLeadingZero and |x| < 1) into out and returns the end of the text. A minus
// sign is written only when the rounded value is not 0; magnitudes above
// 2147483647 are written by "%.5g", NaN and infinity as their sign and "NAN"
// or "INF". n below 0 counts as 0; decimals that do not fit 10 significant
// digits are dropped.
char* FormatFixed(double x, char* out, size_t outSize, int n, bool noLeadingZero);
