// Reading rich texts without drawing them: comments, the end of a code and
// its argument, matching brackets, numeric arguments (plain or evaluated by
// the command language), the line count, and the Greek letters and symbols
// the codes \g and \m stand for (as UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>

class Arry;
class DiagramPainter;

namespace RichText {

// The arrays X, Y and Z of the curve being drawn (null outside a curve);
// expressions in arguments see them.
struct ExprContext {
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    const Arry* z = nullptr;
};

// Skips comments "\{ ... \}" (a missing "\}" comments out the rest).
const char* SkipComments(const char* text);
// True when nothing but comments comes before the end.
bool IsEmpty(const char* text);
// For "(", "[", "{", "<": the matching closer at nesting depth 0; for ",":
// the next comma. Null when missing. text points just behind the opener.
const char* FindClose(const char* text, char opening);
// code points at a code letter (behind the backslash): the position after
// the code and its argument, or code itself when the letter is no code.
const char* SkipCode(const char* code);
// The numeric argument after the code letter at code: digits with an
// optional fraction (an optional minus when allowMinus), or "(" ... ")"
// holding a number or an expression. Returns the position after the
// argument, or null when there is none or it cannot be evaluated.
const char* ParseArg(const char* code, bool allowMinus, const ExprContext* context, double* out);
// The arguments of an arrow "\>(flags, dx, dy)" (empty ones keep 3, 0, 0).
struct ArrowArgs {
    int32_t flags = 3;
    double dx = 0, dy = 0;
    const char* end = nullptr;   // behind the ")"
};
// code points at the ">"; false when the code is no arrow.
bool ParseArrow(const char* code, const ExprContext* context, ArrowArgs& out);
// A raw line end at p of text: 1 for a line feed or a lone carriage return,
// -1 for a carriage return paired with a line feed (it adds nothing), else 0.
int LineEndAt(const char* text, const char* p);
// The line advances of the text, in line heights (0 for one line).
double CountLines(const char* text, const ExprContext* context = nullptr);

// The width of the widest line (allLines) or of the first one (up to a
// line end, a direction change or an arrow), in page units of x at size 1,
// measured on the diagram's surface.
double MeasureWidth(const DiagramPainter& painter, const char* text, bool allLines, double scale);

// The UTF-8 text of "\g" + letter (null for a character that is no Latin
// letter) and of "\m" + character (null when it has no symbol).
const char* GreekLetter(char letter);
const char* Symbol(char character);

}  // namespace RichText
