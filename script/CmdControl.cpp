// The built-in side of the control statements: IF, ELSIF, WHILE, ELSE, DO,
// BREAK, CONTINUE, EXIT, QUIT and FOREACH only report to the host, whose
// block machine runs the statement blocks; and the FOREACH loop record.
#include "script/CmdControl.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"

// Passes control statements on to the host and provides the cursor for FOREACH. Conditional and
// Keyword hand a statement to Block and turn a status of 0 into an error where the statement needs
// a surrounding block. ForEach collects the variables, builds a CmdForEachState and gives it to
// the host; the constructor publishes the first element, and Next publishes each later one.
// WriteBack acts on the element under the cursor, so it has to run before Next moves on. An empty
// array starts out finished, with the index variables at 0 and the element variable untouched.
CmdForEachState::CmdForEachState(const Arry& array, double* element, std::vector<double*> indices)
    : element_(element), indices_(std::move(indices))
{
    view_.Assign(array, ArryCopyMode::Share);
    const int rank = view_.Rank();
    position_.assign(static_cast<size_t>(rank), 0);
    counts_.resize(static_cast<size_t>(rank));
    for (int d = 0; d < rank; ++d)
        counts_[static_cast<size_t>(d)] = view_.GetDimSize(d);
    done_ = view_.GetElemCount() == 0;
    for (double* index : indices_) {
        if (index)
            *index = 0;
    }
    if (!done_ && element_)
        *element_ = ArryElem::ToDouble(view_.ElemAddress(position_.data(), rank - 1), view_.ElemType());
}

bool CmdForEachState::Next()
{
    if (done_)
        return false;
    // Counts like an odometer from the last dimension. In a 2x3 array the step from (0, 2) sets
    // the last index back to 0 and carries, giving (1, 0).
    for (size_t d = position_.size(); d-- > 0;) {
        if (++position_[d] < counts_[d]) {
            Publish();
            return true;
        }
        position_[d] = 0;
    }
    // Every dimension has wrapped to 0 here; nothing is published, so the variables keep the last
    // element's values.
    done_ = true;
    return false;
}

void CmdForEachState::WriteBack()
{
    // After the end the cursor is back at the first element, so without the test for done_ a late
    // call would overwrite that element with the last value.
    if (done_ || !element_ || view_.Rank() == 0)
        return;
    uint8_t* p = view_.ElemAddress(position_.data(), view_.Rank() - 1);
    // Converts the double into the array's own element type.
    ArryElem::Convert(element_, ArryElemType::Double, p, view_.ElemType());
}

void CmdForEachState::Publish()
{
    for (size_t d = 0; d < indices_.size() && d < position_.size(); ++d) {
        if (indices_[d])
            *indices_[d] = position_[d];
    }
    if (element_) {
        const uint8_t* p = view_.ElemAddress(position_.data(), view_.Rank() - 1);
        *element_ = ArryElem::ToDouble(p, view_.ElemType());
    }
}

namespace {

// The condition is true when non-zero or NaN.
template <CmdBlockStatement Statement>
void Conditional(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    const double x = CmdArgNumber(args[0]);
    const int32_t status = CmdOnHost([&](CmdHost& host) { return host.Block(Statement, x != 0); });
    // A status of 0 means that the host did not take the statement, and the condition's value is
    // then not returned.
    if (status == 0)
        throw AnyError("Bedingte Ausführung in diesem Kontext nicht möglich!");
    result.Assign(args[0]);
}

template <CmdBlockStatement Statement>
void Keyword(CmdValue&, int32_t, CmdValue*, int32_t)
{
    // These keywords have no condition; false merely fills the parameter.
    const int32_t status = CmdOnHost([](CmdHost& host) { return host.Block(Statement, false); });
    if (status != 0)
        return;
    // ELSE, BREAK and CONTINUE raise an error when the host answers 0, while DO passes without
    // one.
    if (Statement == CmdBlockStatement::Else)
        throw AnyError("Falsch platzierte 'else' Anweisung!");
    if (Statement == CmdBlockStatement::Break)
        throw AnyError("Falsch platzierte 'break' Anweisung!");
    if (Statement == CmdBlockStatement::Continue)
        throw AnyError("Falsch platzierte 'continue' Anweisung!");
}

void ExitKeyword(CmdValue&, int32_t, CmdValue*, int32_t)
{
    CmdOnHost([](CmdHost& host) { return host.Exit(); });
}

void QuitKeyword(CmdValue&, int32_t, CmdValue*, int32_t)
{
    CmdOnHost([](CmdHost& host) { return host.Quit(); });
}

// Only a number variable's own double outlives anything the loop body does;
// an element reference could point into storage the body frees.
bool IsNumberVariable(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::NumberRef && cell.ElementPtr();
}

// A.FOREACH(element, index of dimension 0, index of dimension 1, ...).
void ForEach(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    Arry* array = CmdArgStaticArrayInit(args[0]);
    // An omitted element, or one that is not a number variable, becomes null, and the loop then
    // runs without publishing or writing back values.
    double* element = count > 1 && IsNumberVariable(args[1]) ? args[1].ElementPtr() : nullptr;
    std::vector<double*> indices(static_cast<size_t>(array->Rank()), nullptr);
    for (int32_t i = 2; i < count && i - 2 < array->Rank(); ++i) {
        if (IsNumberVariable(args[i]))
            indices[static_cast<size_t>(i - 2)] = args[i].ElementPtr();
    }
    CmdForEachState state(*array, element, std::move(indices));
    CmdOnHost([&](CmdHost& host) { return host.ForEach(state); });
    // Reported after the loop whether or not the body wrote anything, and through the record's own
    // view, because the body may have re-dimensioned the original array.
    CmdNotifyArrayChanged(&state.Array());
    result.Assign(args[0]);
}

void ClearNonHandleVariables(CmdValue&, int32_t, CmdValue*, int32_t)
{
    CmdClearVariables(1);
}

void ClearHandleVariables(CmdValue&, int32_t, CmdValue*, int32_t)
{
    CmdClearVariables(2);
}

// In the WHILE example N runs through 1, 3, 9, 27, 81 and 243, the first value not below 100. The
// FOREACH example adds 2 * 0 + 4 * 1 + 6 * 2 = 16.
constexpr CmdRowSpec kControlRows[] = {
    {"IF", 1, 1, Conditional<CmdBlockStatement::If>,
     {"condition",
      "runs the block after it when the condition is not 0; ELSIF and ELSE may follow",
      "VAR A; A = 5; IF(A > 3) { PRINT(\"groß\") } ELSE { PRINT(\"klein\") }",
      "groß"}},
    {"ELSIF", 1, 1, Conditional<CmdBlockStatement::ElseIf>,
     {"condition",
      "after IF or ELSIF: runs its block when no branch before ran and the condition is not 0",
      "VAR A; A = 2; IF(A > 3) { PRINT(\"groß\") } ELSIF(A > 1) { PRINT(\"mittel\") }",
      "mittel"}},
    {"WHILE", 1, 1, Conditional<CmdBlockStatement::While>,
     {"condition",
      "runs the block after it again and again while the condition is not 0; after DO { ... } it ends that loop",
      "VAR N; N = 1; WHILE(N < 100) { N *= 3 }; PRINT(N)",
      "243"}},
    {"FOREACH", -2, 2, ForEach,
     {"a, [element], [index], ...",
      "runs the block after it for every element of the array a, with the element and its index in each dimension in the number variables given",
      "VAR A, W, I, S; A = VECTOR(2, 4, 6); S = 0; A.FOREACH(W, I) { S += W * I }; PRINT(S)",
      "16"}},
};

// The keywords of the fixed section, in table order.
constexpr CmdRowSpec kKeywords[] = {
    {"EXIT", 0, 0, ExitKeyword},
    {"QUIT", 0, 0, QuitKeyword},
    {"CLRVARS", 0, 0, ClearNonHandleVariables},
    {"CLRHNDLS", 0, 0, ClearHandleVariables},
    {"BREAK", 0, 0, Keyword<CmdBlockStatement::Break>},
    {"CONTINUE", 0, 0, Keyword<CmdBlockStatement::Continue>},
    {"ELSE", 0, 0, Keyword<CmdBlockStatement::Else>},
    {"DO", 0, 0, Keyword<CmdBlockStatement::Do>},
    {"CLS", 0, 0, CmdClsKeyword},
};

}  // namespace

CmdRowList CmdControlRows()
{
    return kControlRows;
}

// Kept apart from the control rows: these entries take no arguments and carry no help text.
CmdRowList CmdKeywordRows()
{
    return kKeywords;
}
