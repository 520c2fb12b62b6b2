// Printing of arrays through the program-wide print callback (the command
// window's in the program, a test's own sink in tests): runs separated by
// newlines, and for rank 3 and more a header "[i,j,*,*]" before each
// two-dimensional slice.
#include "base/Arry.h"

#include <string>

#include "base/ArryBroadcastIter.h"
#include "base/Errors.h"
#include "base/NanInf.h"
#include "base/PrintfFormat.h"

namespace {

ArryPrintFn g_printFn = nullptr;

// The format as printf may see it: rebuilt from its conversions, each
// checked against the argument the element type passes (Complex passes two
// doubles). A format that does not fit is refused with the type error.
std::string CheckedFormat(const char* format, ArryElemType type, const Arry* array, bool& asLong)
{
    const bool integral = type == ArryElemType::Char || type == ArryElemType::Int || type == ArryElemType::Long;
    const int arguments = type == ArryElemType::Complex ? 2 : 1;
    std::string rebuilt;
    PrintfArg first = PrintfArg::Int;
    if (!RebuildPrintfFormat(format, integral ? PrintfArg::Int : PrintfArg::Double, arguments, rebuilt, &first))
        throw ArryError(ArryErrorCode::BadType, array, 0);
    asLong = first == PrintfArg::Long;
    return rebuilt;
}

// Prints one run; false when the callback failed (the rest is skipped).
bool PrintRun(ArryPrintFn fn, const char* format, bool asLong, ArryElemType type, const uint8_t* p, uint32_t n,
              int64_t step, int& items)
{
    char text[256];
    for (uint32_t i = 0; i < n; ++i, p += step) {
        int rc = -1;
        switch (type) {
        case ArryElemType::Char:
        case ArryElemType::Int:
        case ArryElemType::Long: {
            int32_t v = type == ArryElemType::Char ? *reinterpret_cast<const int8_t*>(p)
                                                    : *reinterpret_cast<const int32_t*>(p);
            rc = asLong ? fn(format, static_cast<long>(v)) : fn(format, static_cast<int>(v));
            break;
        }
        case ArryElemType::Float:
        case ArryElemType::Double: {
            const double v = type == ArryElemType::Float ? *reinterpret_cast<const float*>(p)
                                                         : *reinterpret_cast<const double*>(p);
            // NaN and infinity print as their signed texts ("+NAN "). A text
            // longer than the stack buffer ("%f" of 1e300) is formatted again
            // into a buffer of its own length, never cut.
            const int len = SprintfNan(text, sizeof text, format, v);
            if (len >= static_cast<int>(sizeof text)) {
                std::string whole(static_cast<size_t>(len), '\0');
                SprintfNan(whole.data(), whole.size() + 1, format, v);
                rc = fn("%s", whole.c_str());
            } else if (len >= 0) {
                rc = fn("%s", text);
            }
            break;
        }
        case ArryElemType::LDouble: rc = fn(format, *reinterpret_cast<const double*>(p)); break;
        case ArryElemType::Complex: {
            const double* c = reinterpret_cast<const double*>(p);
            rc = fn(format, c[0], c[1]);
            break;
        }
        }
        if (rc == -1)
            return false;
        ++items;
    }
    return true;
}

}  // namespace

void Arry::SetPrintFn(ArryPrintFn fn)
{
    g_printFn = fn;
}

ArryPrintFn Arry::GetPrintFn()
{
    return g_printFn;
}

void Arry::Print(const char* format)
{
    if (!g_printFn)
        throw ArryError(ArryErrorCode::NoPrintFn, this, 0);
    ScalarOp(ArryOp::Print, const_cast<char*>(format ? format : ArryDefaultFormat(elemType_)), nullptr);
}

void Arry::PrintRuns(const char* format)
{
    ArryPrintFn fn = g_printFn;
    if (!fn || !ArryIsValidType(elemType_))
        return;
    bool asLong = false;
    const std::string checked = CheckedFormat(format ? format : ArryDefaultFormat(elemType_), elemType_, this, asLong);
    ArryBroadcastIter walk;
    walk.Init(*this);
    int items = 0;
    while (walk.Next()) {
        if (rank_ >= 3 && walk.Index(rank_ - 2) == 0) {
            if (items > 0)
                fn("\n");
            fn("[");
            for (int d = 0; d < rank_ - 2; ++d)
                fn("%d,", static_cast<int>(walk.Index(d)));
            fn("*,*]");
            ++items;
        }
        if (items > 0)
            fn("\n");
        ++items;
        PrintRun(fn, checked.c_str(), asLong, elemType_, walk.Run(), walk.RunCount(), walk.RunStep(), items);
    }
}
