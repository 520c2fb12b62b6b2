// Argument helpers of the built-ins: numbers, strings, arrays and the checks
// and failures with the language's fixed German texts.
#include "script/CmdArgs.h"

#include <cmath>
#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace {

// Turns the CmdValue cells of a built-in call into plain numbers, strings and arrays, or ends the
// call with a MathError. The integer and optional forms go through CmdArgNumber and the array
// forms through CmdArgArray or CmdArgStaticArray, so a kind check lives in one place. The array
// fetchers return the cell's own pointer, not a copy. Literal text is cut out of the session's
// current text, so that text must still be the one the literal's position refers to.
const char kScalarText[] = "Diese Funktion benötigt einen skalaren Parameter!";
const char kNotInitText[] = "Dieses Array ist nicht korrekt initialisiert!";
const char kStaticText[] = "Diese Funktion benötigt ein statisches Array!";
const char kStringText[] = "String erwartet!";

}  // namespace

[[noreturn]] void CmdThrow(const char* text)
{
    throw MathError(text);
}

// Stricter than CmdArgNumber for arrays: the result is read as a double in place, so a single
// element of another type gives null instead of being converted. The caller chooses the failure
// text, because nothing is thrown here.
double* CmdArgNumberAddress(CmdValue& cell)
{
    if (cell.IsScalarKind())
        return cell.NumberAddress();
    if (cell.IsArrayKind()) {
        Arry* array = cell.ArrayPtr();
        if (!array || array->RecordCount() == 0 || array->GetElemCount() != 1)
            return nullptr;
        if (array->ElemType() != ArryElemType::Double && array->ElemType() != ArryElemType::LDouble)
            return nullptr;
        return reinterpret_cast<double*>(array->FirstElemAddress());
    }
    return nullptr;
}

double CmdArgNumber(CmdValue& cell)
{
    if (cell.IsArrayKind()) {
        // A one-element array of any element type and rank.
        Arry* array = cell.ArrayPtr();
        if (array && array->RecordCount() > 0 && array->GetElemCount() == 1)
            return ArryElem::ToDouble(array->FirstElemAddress(), array->ElemType());
        CmdThrow(kScalarText);
    }
    // A scalar kind can still yield a null address, so kind and pointer share one failure.
    const double* x = cell.IsScalarKind() ? cell.NumberAddress() : nullptr;
    if (!x)
        CmdThrow(kScalarText);
    return *x;
}

int32_t CmdTruncToInt(double x)
{
    return ArryDoubleToInt(x);
}

int32_t CmdRoundToInt(double x)
{
    // Halves go upward, not away from zero: 2.5 becomes 3, -2.5 becomes -2.
    return ArryDoubleToInt(std::floor(x + 0.5));
}

int32_t CmdOneBasedIndex(double x, bool round)
{
    const double n = round ? std::floor(x + 0.5) : std::trunc(x);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // With 0.5, rounding gives 1 and index 0, while truncation gives 0 and -1. The upper bound
    // keeps the cast below within the int range.
    if (!(n >= 1 && n <= 2147483647.0))
        return -1;
    return static_cast<int32_t>(n) - 1;
}

int32_t CmdArgInt(CmdValue& cell)
{
    return CmdTruncToInt(CmdArgNumber(cell));
}

// The caller puts the default into *value before the call; an omitted argument leaves it there.
int32_t CmdArgOptInt(CmdValue& cell, int32_t* value)
{
    if (cell.Kind() != CmdValueKind::Omitted)
        *value = CmdArgInt(cell);
    return *value;
}

double CmdArgOptNumber(CmdValue& cell, double* value)
{
    if (cell.Kind() != CmdValueKind::Omitted)
        *value = CmdArgNumber(cell);
    return *value;
}

int64_t CmdArgOptInt64(CmdValue& cell, int64_t* value)
{
    if (cell.Kind() != CmdValueKind::Omitted) {
        // The upper bound is exclusive because 2^63 is a double but no int64_t, while -2^63 fits
        // both. Casting a value outside this range would be undefined.
        const double x = std::trunc(CmdArgNumber(cell));
        // Doubles outside the 64-bit range (and NaN) take the most negative value.
        *value = x >= -9223372036854775808.0 && x < 9223372036854775808.0 ? static_cast<int64_t>(x) : INT64_MIN;
    }
    return *value;
}

uint32_t CmdArgOptIndex(CmdValue& cell, uint32_t* value)
{
    // A negative number wraps in the cast: -1 arrives as 4294967295.
    if (cell.Kind() != CmdValueKind::Omitted)
        *value = static_cast<uint32_t>(CmdArgInt(cell));
    return *value;
}

void CmdCheckNumeric(const CmdValue& cell)
{
    if (!cell.IsNumericKind())
        CmdThrow("Numerischer Parameter erwartet!");
}

std::string CmdArgString(const CmdValue& cell)
{
    // A literal cell carries only a position, so its text is read from the running session. Other
    // kinds carry a buffer or a pointer, and a null one counts as the empty string. The result is
    // an own copy in each case.
    if (cell.Kind() == CmdValueKind::Literal) {
        const char* text = CmdSession::CurrentText();
        return text ? CmdLiteralText(text, CmdSession::CurrentTextLength(), cell.LiteralPosition()) : std::string();
    }
    if (cell.Kind() == CmdValueKind::OwnedString || cell.Kind() == CmdValueKind::StringVar) {
        const std::string* text = cell.StringBuffer();
        return text ? *text : std::string();
    }
    if (cell.Kind() == CmdValueKind::BorrowedString) {
        const char* text = cell.StringPtr();
        return text ? std::string(text) : std::string();
    }
    CmdThrow(kStringText);
}

// Passes a literal on as its position and other strings as their pointer, without building a
// std::string as CmdArgString does.
void CmdArgStringRef(const CmdValue& cell, CmdStringRef& ref)
{
    if (cell.Kind() == CmdValueKind::Literal)
        ref.BindLiteral(cell.LiteralPosition());
    else if (cell.IsStringKind())
        ref.BindText(cell.StringPtr());
    else
        CmdThrow(kStringText);
}

void CmdCheckStringTarget(const CmdValue& cell)
{
    if (!cell.IsVariable(true))
        CmdThrow("Die Zuweisung eines Strings ist hier nicht möglich!");
}

// A returned array is never null and has at least one record, so callers may use it without
// further tests.
Arry* CmdArgArray(const CmdValue& cell)
{
    if (!cell.IsArrayKind() || !cell.ArrayPtr())
        CmdThrow("Diese Funktion benötigt ein Array als Parameter!");
    CmdCheckArrayInit(cell.ArrayPtr());
    return cell.ArrayPtr();
}

Arry* CmdArgArray1D(const CmdValue& cell)
{
    Arry* array = CmdArgArray(cell);
    if (array->Rank() != 1)
        CmdThrow("Diese Funktion benötigt ein eindimensionales Array als Parameter!");
    return array;
}

Arry* CmdArgArray2D(const CmdValue& cell)
{
    Arry* array = CmdArgArray(cell);
    if (array->Rank() != 2)
        CmdThrow("Diese Funktion benötigt ein zweidimensionales Array als Parameter!");
    return array;
}

// The array may still lack storage, which lets callers give an empty variable its first contents;
// CmdArgStaticArrayInit adds that check. With mayConvert, a variable of another kind is turned
// into an array variable in place.
Arry* CmdArgStaticArray(CmdValue& cell, bool mayConvert)
{
    if (cell.IsStaticArray(false) && cell.ArrayPtr())
        return cell.ArrayPtr();
    if (mayConvert && cell.IsVariable(true)) {
        CmdMakeArrayVar(cell);
        return cell.ArrayPtr();
    }
    CmdThrow(kStaticText);
}

Arry* CmdArgStaticArrayInit(CmdValue& cell)
{
    Arry* array = CmdArgStaticArray(cell, false);
    CmdCheckArrayInit(array);
    return array;
}

// Both branches guarantee an initialised array; isStatic only adds the demand for a static one.
Arry* CmdArgArrayOf(CmdValue& cell, bool isStatic)
{
    return isStatic ? CmdArgStaticArrayInit(cell) : CmdArgArray(cell);
}

void CmdCheckArrayInit(const Arry* array)
{
    if (!array || array->RecordCount() == 0)
        CmdThrow(kNotInitText);
}

void CmdCheck1D(const Arry* array)
{
    if (!array || array->Rank() != 1)
        CmdThrow("Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!");
}

void CmdCheckDimIndex(int32_t i, int32_t rank)
{
    if (i < 0 || i >= rank)
        CmdThrow("Ungültige Dimensionsangabe!");
}

// excess is the given count minus the expected one: a call with three arguments for two passes 1
// and fails as too many, one argument passes -1 and fails as too few.
void CmdCheckArgCount(int32_t excess)
{
    CmdFailTooMany(excess > 0);
    CmdFailTooFew(excess < 0);
}

// Complains about too many parameters, since it guards a place the call must leave empty.
void CmdValue::CheckOmitted() const
{
    CmdFailTooMany(kind_ != CmdValueKind::Omitted);
}

void CmdFailTooMany(bool condition)
{
    if (condition)
        CmdThrow("Zu viele Parameter!");
}

void CmdFailTooFew(bool condition)
{
    if (condition)
        CmdThrow("Zu wenige Parameter!");
}

void CmdFailWrongType(bool condition)
{
    if (condition)
        CmdThrow("Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
}

void CmdFailIf(bool condition, const char* text)
{
    if (condition)
        CmdThrow(text);
}

// A null text means success, so a caller can pass on an optional error text without testing it.
void CmdFail(const char* text)
{
    if (text)
        CmdThrow(text);
}
