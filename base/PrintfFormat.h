// Checking of printf formats that come from a caller (a user's format for
// printing arrays): the format is taken apart into literal text and
// conversions, each conversion is checked against the argument it will read,
// and printf only ever sees the format rebuilt from those parts.
#pragma once

#include <string>

// The argument a conversion reads.
enum class PrintfArg {
    Int,     // d i o u x X c, with no length modifier or h / hh
    Long,    // d i o u x X with the length modifier l
    Double,  // e E f F g G a A, with no length modifier or l
};

// Largest field width or precision a checked format may ask for.
constexpr int kMaxPrintfField = 999;

// Rebuilds format into out when every conversion in it reads an argument of
// the kind `kind` (Int stands for both Int and Long) and it has at most
// maxConversions conversions. Literal text is kept, a literal '%' as "%%"; a
// conversion is rebuilt from its flags "-+ #0", width, precision, length
// modifier and letter. Refused (false, out empty): "%s", "%n", "%p" and every
// other letter that does not fit, '*' widths, fields above kMaxPrintfField,
// length modifiers other than the ones listed above, too many conversions, a
// '%' that ends the format. first (may be null) receives the argument kind of
// the first conversion (kind itself when there is none).
bool RebuildPrintfFormat(const char* format, PrintfArg kind, int maxConversions, std::string& out,
                         PrintfArg* first = nullptr);
