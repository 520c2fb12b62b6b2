/*
 * Builds the text for ready-made model terms and edits it into a function text. A row number
 * selects the name, expression and declaration from three parallel tables; the expression goes in
 * at the caret first and the declaration at the top afterwards, so the caret offset is still valid
 * when it is used. A separate small state machine decides from the timing of two notices whether
 * an insertion is due.
 */
#include "fit/UserFuncInsert.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kNames[] = {
    "Boltzmann-Verteilung",
    "Diodenkennlinie (ohne Rs)",
    "Diode nach 2-Dioden-Modell (ohne Rs)",
    "Gauß-Peak",
    "Exponentieller Anstieg/Abfall",
    "Lorentz-Peak (asymmetrisch)",
    "Polynom(x)",
    "sin(w*x - phi)",
    nullptr,
};

// Rows must match those of the names and declarations, and only the names carry an end mark. The
// empty entry selects the generated polynomial.
const char* const kExpressions[] = {
    "bAmp? / (1 + exp((x - bx?) / bW?))",
    "Io? * (exp((x * 39.585 / A?)) - 1) + x / Rp? - Iph?",
    "Io1 * (exp((x * 39.585 / A1)) - 1) + Io2 * (exp((x * 39.585 / A2)) - 1) + x / Rp - Iph",
    "gAmp? * exp(-sqr((x - gx?) / gW?))",
    "exp((x - ex?) / ek?)",
    "lA? / (1 + 4/sqr(lW?/(x - lx?) - lT?))",
    "",
    "sAmp? * sin(w?*x - phi?)",
};

const char* const kDeclarations[] = {
    "bAmp? = 1, bx? = 0, bW? = 1;",
    "Io? = 1e-9, A? = 1.3, Rp? = 1e6, Iph? = 0;",
    "Io1 = 1e-10, A1 = 1.3, Io2 = 1e-10, A2 = 1.5, Rp = 1e6, Iph = 0;",
    "gAmp? = 1, gx? = ?, gW? = 0.1;",
    "ex? = ?, ek? = 1;",
    "lA? = 1, lx? = ?, lW? = 0.3, lT? = -0.1;",
    nullptr,
    "sAmp? = 1, w? = 1, phi? = 0;",
};

const UserFuncInsertTable kTable{kNames, kExpressions, kDeclarations};

// The template with every "?" replaced by the index, or removed when it is
// negative.
std::string WithIndex(const char* templ, int32_t index)
{
    // With index 2, "gx? = ?" becomes "gx2 = 2", so the index also serves as a starting value
    // there.
    const std::string digits = index < 0 ? std::string() : std::to_string(index);
    std::string out;
    for (const char* p = templ; *p; ++p) {
        if (*p == '?')
            out += digits;
        else
            out += *p;
    }
    return out;
}

}  // namespace

int UserFuncInsertTable::Count() const
{
    int n = 0;
    while (names[n])
        ++n;
    return n;
}

const UserFuncInsertTable& DefaultInsertTable()
{
    return kTable;
}

size_t InsertTemplate(InsertEdit& edit, const UserFuncInsertTable& table, int row, int32_t& index, int order,
                      const char* resultName, const char* firstVar)
{
    std::string& text = edit.text;
    // The selection may run in either direction; both ends are ordered and then clamped to the
    // text.
    size_t from = edit.selStart < edit.selEnd ? edit.selStart : edit.selEnd;
    size_t to = edit.selStart < edit.selEnd ? edit.selEnd : edit.selStart;
    if (from > text.size())
        from = text.size();
    if (to > text.size())
        to = text.size();
    text.erase(from, to - from);
    const size_t caret = from;
    const bool empty = text.empty();
    // In an empty text the piece begins with CR LF, so its line starts at offset 2.
    size_t lineStart = 2;
    if (!empty) {
        // Searching starts before the caret, so a line feed right at it is not taken as the start
        // of its line. At caret 0 the subtraction would wrap round and search the whole text.
        const size_t lf = caret == 0 ? std::string::npos : text.rfind('\n', caret - 1);
        lineStart = lf == std::string::npos ? 0 : lf + 1;
    }

    const char* expression = table.expressions[row];
    std::string piece;
    if (std::string(expression).find(',') != std::string::npos)
        piece = "\r\n";
    else if (empty)
        piece = std::string("\r\n") + resultName + " = ";
    else
        piece = " + ";
    if (*expression == '\0') {
        // Nested form without a constant term: order 3 with x gives x*(a1 + x*(a2 + x*(a3))), the
        // closing brackets being added together afterwards.
        for (int k = 1; k <= order; ++k) {
            if (k > 1)
                piece += " + ";
            piece += firstVar;
            piece += "*(a" + std::to_string(k);
        }
        piece.append(static_cast<size_t>(order > 0 ? order : 0), ')');
    } else {
        piece += WithIndex(expression, index);
    }
    piece += empty ? ";\r\n" : "\r\n";
    text.insert(caret, piece);

    const char* declaration = table.declarations[row];
    std::string var;
    if (!declaration) {
        var = "Var ";
        for (int k = 1; k <= order; ++k) {
            char item[48];
            // Starting values fall by a factor of ten: a1 = 1, a2 = 0.1, a3 = 0.01.
            std::snprintf(item, sizeof item, "%d = %lg", k, std::pow(10.0, 1 - k));
            if (k > 1)
                var += ", ";
            var += "a";
            var += item;
        }
        var += ";";
    } else if (*declaration != '\0') {
        var = "Var " + WithIndex(declaration, index);
        if (index >= 0)
            ++index;
    }
    if (!var.empty()) {
        var += "\r\n";
        text.insert(0, var);
        // The declaration pushes everything down, so the line start moves by its length.
        lineStart += var.size();
    }
    edit.selStart = edit.selEnd = lineStart;
    return lineStart;
}

int64_t SteadyInsertClock::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool InsertTiming::Notify(int code, int64_t now)
{
    const int64_t gap = now - last_;
    // Code 1 at 1000 ms and code 2 at 1100 ms insert; a gap of exactly 200 or a repeated code does
    // not. An insertion leaves the stored time alone.
    const bool insert = (gap < 0 ? -gap : gap) < kWindowMs && code != previousCode_;
    if (!insert)
        last_ = now;
    previousCode_ = code;
    return insert;
}
