// Assignment built-ins of the command language: the '=' operator, the comma,
// ASSIGN (also in its vector form), SET and the handle assignment behind
// them, and the queries HANDLE and GETTYPE. VAR and HANDLE declarations get
// their initial values through ASSIGN and SET.
#include "base/Arry.h"
#include "base/ArryElem.h"
#include "base/ArryOp.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/SetPort.h"

namespace {

// Sends an assignment down a path chosen by the kinds of target and source: data set, handle,
// string, number or array. The '=' operator keeps an array target's block where the shape allows,
// while ASSIGN takes over the source's full block shape and can change a variable's kind. SET
// first tries to re-point a handle variable and otherwise acts as '='. Array blocks are retired
// when they are replaced, and array changes are reported. An assignment results in its target, so
// it can be used inside a larger expression.
const char kHandleSourceText[] =
    "Handles können andere Variablentypen nur mit Set() bzs. DS() zugewiesen werden!";

bool IsDataSet(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::DataSet;
}

// A positive row means that the handle sits in a declared variable. A bare handle such as DS(3)
// has nothing that could be pointed elsewhere.
bool IsHandleVariable(const CmdValue& cell)
{
    return cell.IsHandleKind() && cell.VarRow() > 0;
}

// Does not test the kind, so callers make sure first that the cell is an array.
bool HasStorage(const CmdValue& cell)
{
    return cell.ArrayPtr() && cell.ArrayPtr()->RecordCount() > 0;
}

// The source set's arrays, name and comment into the target set (copyMode
// the ArryCopyMode bits); a target the client refused to create is left
// alone.
void AssignDataSet(CmdValue& target, CmdValue& source, uint32_t copyMode)
{
    // The source is resolved first, so an invalid one fails before the target set is created.
    const int32_t from = CmdArgDataSet(source, false);
    // Receives the handle of the target set, which leaves the target cell itself as it is. A count
    // of 0 asks for creation only when the set is missing.
    CmdValue handle;
    const int32_t to = CmdEnsureDataSet(handle, target, 0);
    if (to < 0)
        return;
    CmdOnSets([&](SetPort& sets) {
        sets.AssignSet(to, from, copyMode);
        return 0;
    });
}

// The target's array takes the source's shape and values; the old block is
// retired first, since element references of the running statement may
// still point into it.
void ReplaceArray(Arry& target, const Arry& source, uint32_t flags)
{
    // An array assigned to itself needs neither a copy nor a retired block.
    if (&target == &source) {
        target.Assign(source, flags);
        return;
    }
    // The copy is complete before the target is touched, so a failing copy leaves the old values
    // in place. It is made in the target's element type, which therefore survives the assignment.
    Arry copy;
    copy.InitCopy(source, target.ElemType(), flags);
    CmdSession::RetireStorage(target);
    target.Swap(copy);
}

// Step of '=' for a static array target T and a numeric source S.
void AssignIntoArray(CmdValue& target, CmdValue& source)
{
    Arry& t = *target.ArrayPtr();
    // Anything that is not an array is read as a number, so unsuitable kinds fail inside
    // CmdArgNumber. The number then goes into every visible element, which is why the array must
    // already have storage.
    if (source.IsScalarKind() || !source.IsArrayKind()) {
        const double x = CmdArgNumber(source);
        CmdCheckArrayInit(&t);
        alignas(double) uint8_t operand[16] = {};
        ArryElem::Convert(&x, ArryElemType::Double, operand, t.ElemType());
        t.ScalarOp(ArryOp::Assign, operand, nullptr);
    } else if (!HasStorage(source)) {
        // Assigning an array without storage empties the target.
        CmdSession::RetireStorage(t);
    } else {
        const Arry& s = *source.ArrayPtr();
        // The value -2 stands for a target without storage: it matches neither accepted code, so
        // the array is replaced instead of compared.
        const int shape = t.RecordCount() > 0 ? t.CompareShape(s) : -2;
        if (shape == 0 || shape == 1) {
            // The values go into the existing block, so its storage stays and nothing is retired.
            t.CopyValues(s);
        } else {
            // A temporary array may receive values of a fitting shape but may not be given a new
            // one.
            CmdFailIf(target.Kind() == CmdValueKind::TempArray, "Die Feldformen sind nicht identisch!");
            ReplaceArray(t, s, 0);
        }
    }
    CmdNotifyChanged(target, true);
}

// ASSIGN's array case: T's array becomes a copy of S with S's full block
// shape, or empty when S has none.
void ReplaceFromArray(CmdValue& target, CmdValue& source)
{
    // Checked before the array is touched, so a wrong source leaves the target as it was.
    CmdFailIf(!source.IsArrayKind(), "Diese Funktion benötigt ein Array als Parameter!");
    Arry& t = *target.ArrayPtr();
    if (HasStorage(source))
        ReplaceArray(t, *source.ArrayPtr(), ArryCopyMode::Whole);
    else
        CmdSession::RetireStorage(t);
    CmdNotifyChanged(target, true);
}

}  // namespace

// Both operands are already evaluated when this runs; the first value is dropped and the second is
// the result.
void CmdCommaOp(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    result.Assign(args[1]);
}

namespace {

void VectorAssign(CmdValue& result, CmdValue* args, int32_t count)
{
    CmdValue& target = args[0];
    CmdFailIf(!target.IsVariable(true) && !target.IsArrayKind(),
              "Vektor-Assign() ist nur für lokale Variablen möglich!");
    // Counting and gathering come before any change to the target, which may itself be among the
    // values: with A holding 1 2, ASSIGN(A, A, 5) yields 1 2 5.
    const int64_t n = CmdCountElements(args + 1, count - 1);
    CmdFailIf(n < 0, "Zu viele Vektor-Elemente!");
    Arry gathered;
    if (n > 0) {
        const int32_t extent = static_cast<int32_t>(n);
        gathered.InitN(ArryElemType::Double, 1, &extent);
        CmdGatherElements(args + 1, count - 1, gathered);
    }
    // Any variable becomes an array variable here, whatever it held before.
    if (target.IsVariable(true))
        CmdMakeArrayVar(target);
    CmdFailIf(!target.ArrayPtr(), "Vektor-Assign() ist nur für lokale Variablen möglich!");
    Arry& t = *target.ArrayPtr();
    CmdSession::RetireStorage(t);
    // The target takes over the gathered block by sharing it, without a second copy, and so
    // becomes a Double array. When the values have no elements at all, it stays empty.
    if (n > 0)
        t.Assign(gathered, ArryCopyMode::Share);
    CmdNotifyChanged(target, true);
    result.Assign(target);
}

void AssignBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 2, "Zu wenige Parameter!");
    // From the third argument on, the values form one vector, so a single number gives a number
    // variable but two numbers give an array.
    if (count >= 3) {
        VectorAssign(result, args, count);
        return;
    }
    CmdValue& target = args[0];
    CmdValue& source = args[1];
    if (IsDataSet(target)) {
        AssignDataSet(target, source, ArryCopyMode::Whole);
    } else if (target.IsVariable(true)) {
        if (source.IsStringKind()) {
            CmdMakeStringVar(target, CmdArgString(source));
        } else if (source.IsScalarKind()) {
            // The number is read before the variable changes its kind, as the source may refer to
            // that same variable.
            const double x = CmdArgNumber(source);
            CmdMakeNumberVar(target);
            *target.NumberAddress() = x;
        } else {
            // Tested before the conversion, so a refused source does not leave the variable turned
            // into an array.
            CmdFailIf(!source.IsArrayKind(), "Diese Funktion benötigt ein Array als Parameter!");
            CmdMakeArrayVar(target);
            ReplaceFromArray(target, source);
        }
    } else {
        // Only a check: a target that is no variable must already be a static array, since it
        // cannot change its kind.
        CmdArgStaticArray(target, false);
        ReplaceFromArray(target, source);
    }
    // The source is no longer needed, as its value has been copied into the target.
    source.ReleaseTemp();
    result.Assign(target);
}

void SetBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    // Tested before '=' gets its turn, so a variable holding one data set is pointed at another
    // one here, where '=' would copy the contents. It also lets a number serve as a window id.
    if (IsHandleVariable(args[0])) {
        result.Assign(CmdSetHandle(args[0], args[1]));
        return;
    }
    CmdAssignOp(result, 0, args, count);
}

void HandleBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdCheckArgCount(count - 1);
    const int32_t number = CmdArgHandle(args[0]);
    // Data sets are indexed from 0 inside but counted from 1 in the language, so DS(2) with index
    // 1 answers 2. Window ids are passed on unchanged.
    result.SetNumber(number + (IsDataSet(args[0]) ? 1.0 : 0.0));
}

void GetType(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdCheckArgCount(count - 1);
    result.SetNumber(args[0].TypeCode());
}

}  // namespace

// Stores the handle in the target cell and, if that belongs to a declared variable, in its symbol
// table row as well. The returned reference is the table's value in that case, else the target.
CmdValue& CmdSetHandle(CmdValue& target, const CmdValue& source)
{
    auto take = [&source](CmdValue& cell, CmdValueKind kind, int32_t id) {
        if (source.IsHandleKind()) {
            cell.CopyHandle(source);
            return;
        }
        // The row is saved and put back around SetHandle, because the code below needs it to find
        // the variable in the table.
        const int16_t row = cell.VarRow();
        cell.SetHandle(kind, id);
        cell.SetVarRow(row);
    };
    CmdValueKind kind = source.Kind();
    int32_t id = 0;
    if (!source.IsHandleKind()) {
        // CmdArgNumber takes a modifiable cell, so it works on a copy of the constant source.
        CmdValue number = source;
        id = CmdTruncToInt(CmdArgNumber(number));
        kind = CmdWindowCodeToKind(id);
        // A number can name only a window whose kind lies between DataView and ImageWindow; the
        // check comes before either cell is changed.
        CmdFailIf(kind < CmdValueKind::DataView || kind > CmdValueKind::ImageWindow, "Kein gültiges Fenster-Id!");
    }
    // The argument cell is updated first and the table's value second, so both name the same
    // object for the rest of the statement.
    take(target, kind, id);
    const int16_t row = target.VarRow();
    CmdSymbolTable& table = CmdSymbolTable::Global();
    if (row <= 0 || !table.IsRow(row))
        return target;
    CmdValue& stored = table.Row(row).value;
    take(stored, kind, id);
    return stored;
}

void CmdAssignOp(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    CmdValue& target = args[0];
    CmdValue& source = args[1];
    // Comes before the handle test on purpose of meaning: with D holding a data set, D = DS(3)
    // copies the arrays of set 3 into D's set, while SET makes D refer to set 3.
    if (IsDataSet(target) && IsDataSet(source)) {
        AssignDataSet(target, source, 0);
        result.Assign(target);
        return;
    }
    if (IsHandleVariable(target)) {
        // A plain number is refused here, although SET would accept it as a window id.
        CmdFailIf(!source.IsHandleKind(), kHandleSourceText);
        result.Assign(CmdSetHandle(target, source));
        return;
    }
    if (source.IsStringKind()) {
        CmdCheckStringTarget(target);
        CmdMakeStringVar(target, CmdArgString(source));
        result.Assign(target);
        return;
    }
    // Adapts the variable to the source. Only a string variable turns into a number variable: an
    // array variable keeps its kind, so assigning 5 to it fills all its elements.
    if (target.IsVariable(true)) {
        CmdFailIf(source.IsHandleKind(), "Handles können nicht in anderen Variablentypen gespeichert werden!");
        if (source.IsScalarKind() && target.Kind() == CmdValueKind::StringVar)
            CmdMakeNumberVar(target);
        else if (source.IsArrayKind() && target.Kind() != CmdValueKind::ArrayVar)
            CmdMakeArrayVar(target);
    }
    // Read only now, because the conversions above may have changed the kind.
    const CmdValueKind kind = target.Kind();
    if (kind == CmdValueKind::NumberRef || kind == CmdValueKind::ElementRef) {
        // A Double array with a single element counts as a number here; a longer one has no number
        // address and fails.
        const double* x = CmdArgNumberAddress(source);
        CmdFailIf(!x, "Die Zuweisung eines Arrays an einen Skalar ist nicht sinnvoll!");
        const double value = *x;
        *target.NumberAddress() = value;
        // Writing one element changes the array it belongs to, so that is reported. A plain number
        // variable needs no report.
        if (kind == CmdValueKind::ElementRef)
            CmdNotifyChanged(target, false);
    } else {
        // The temporary array is tested first to give it its own message; what remains unfit after
        // that is treated as a plain value.
        CmdFailIf(kind == CmdValueKind::TempArray && !target.IsStaticArray(false),
                  "Die Zuweisung an temporäre Felder ist nicht sinnvoll!");
        CmdFailIf(!target.IsStaticArray(false) || !target.ArrayPtr(),
                  "Die Zuweisung an Zahlenwerte ist nicht sinnvoll!");
        AssignIntoArray(target, source);
    }
    result.Assign(target);
    source.ReleaseTemp();
}

namespace {

// The rows without a function keep a declaration's help texts beside those of the built-ins.
// HANDLE has both roles, a declaration and a callable query, and so has a function.
constexpr CmdRowSpec kAssignmentRows[] = {
    {"ASSIGN", -2, 3, AssignBuiltin,
     {"target, value, ...",
      "gives the target the value's kind and value (with more values, the vector of them all); answers the target",
      "VAR A; ASSIGN(A, 1, 2, VECTOR(3, 4)); PRINT(A)",
      "1  2  3  4  "}},
    // Declarations: the parser reads them (CmdParserDecl.cpp); no call remains.
    {"VAR", 0, 4, nullptr,
     {"name [= value], ...",
      "declares variables for numbers, texts and arrays, with first values; a name must be declared before it is assigned",
      "VAR A = 2, T = \"Mond\"; PRINT(FORMAT(\"%s %g\", T, A))",
      "Mond 2"}},
    {"ISDEF", 0, 4, nullptr,
     {"name",
      "1 when the name is taken (a variable, constant, keyword or built-in), else 0",
      "PRINT(FORMAT(\"%g %g\", ISDEF(PI), ISDEF(NICHTDA)))",
      "1 0"}},
    {"UNDEF", 0, 4, nullptr,
     {"name",
      "removes the variable (its name may be declared again); 1 when it was one, 0 for an unknown name",
      "VAR A = 3; UNDEF A; PRINT(ISDEF(A))",
      "0"}},
    {"GETTYPE", 1, 2, GetType,
     {"x",
      "the kind of x as a number (1 a number variable, 8 a text variable, ...)",
      "VAR A = 1, T = \"x\"; PRINT(FORMAT(\"%g %g\", A.GETTYPE(), T.GETTYPE()))",
      "1 8"}},
    {"HANDLE", 0, 6, HandleBuiltin,
     {"name [= window], ...",
      "declares variables that hold a window or a data set; h.HANDLE() answers the window's id or the set's number",
      "HANDLE D = DS(2); PRINT(D.HANDLE())",
      "2"}},
    {"SET", 2, 2, SetBuiltin,
     {"target, source",
      "assigns as = does; a handle variable takes a handle or the window with that id",
      "HANDLE D; D.SET(DS(3)); PRINT(D.HANDLE())",
      "3"}},
};

}  // namespace

CmdRowList CmdAssignmentRows()
{
    return kAssignmentRows;
}
