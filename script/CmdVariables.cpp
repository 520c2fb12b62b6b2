// Variables of the command language in the user section of the symbol table:
// declaring, undefining and clearing them, finding the row a reference
// belongs to, changing a variable's kind, and snapshots of rows.
#include "script/CmdSymbolTable.h"

#include <cstring>
#include <utility>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/TextFuncs.h"

namespace {

// Manages the user variables as a block of rows in the global symbol table, running from the first
// user row over a used count that may include freed rows. Declaring fills the lowest free row;
// undefining frees one and shrinks the count when the last rows are free. A cell that refers to a
// variable is traced back to its row by address, and the functions that change a variable's kind
// then point the cell at the new storage. Storage must be cleared before a row is emptied, since
// overwriting the value does not free it.
CmdSymbolTable& VariableTable()
{
    return CmdSymbolTable::Global();
}

int32_t FirstUserRow()
{
    // Row uis itself is not used for a variable, while uie is one past the last usable row.
    return VariableTable().Sections().uis + 1;
}

// One past the highest used user-variable row.
int32_t UsedEnd()
{
    return FirstUserRow() + VariableTable().UsedVariableRows();
}

void EmptyRow(CmdSymbol& row)
{
    row.name[0] = '\0';
    row.value.SetNumber(0);
}

// Whether the row's value holds the storage the cell refers to.
bool RowHolds(CmdSymbol& row, const CmdValue& cell)
{
    // Storage is compared by address, not by content, so two variables that both hold 5 stay
    // distinct. Null pointers match nothing, or a cell without storage would find the first row
    // without storage.
    const CmdValue& v = row.value;
    if (cell.Kind() == CmdValueKind::NumberRef)
        return v.Kind() == CmdValueKind::NumberRef && cell.ElementPtr() == row.value.OwnNumber();
    if (cell.IsArrayKind())
        return v.IsArrayKind() && v.ArrayPtr() != nullptr && v.ArrayPtr() == cell.ArrayPtr();
    if (cell.Kind() == CmdValueKind::OwnedString || cell.Kind() == CmdValueKind::StringVar)
        return (v.Kind() == CmdValueKind::StringVar || v.Kind() == CmdValueKind::OwnedString) &&
               v.StringBuffer() != nullptr && v.StringBuffer() == cell.StringBuffer();
    if (cell.Kind() == CmdValueKind::BorrowedString)
        return v.Kind() == CmdValueKind::BorrowedString && v.StringPtr() != nullptr &&
               v.StringPtr() == cell.StringPtr();
    return false;
}

}  // namespace

int32_t CmdFindVariableRow(const CmdValue& cell)
{
    CmdSymbolTable& table = VariableTable();
    for (int32_t i = UsedEnd() - 1; i >= FirstUserRow(); --i) {
        CmdSymbol& row = table.Row(i);
        if (!row.IsFree() && RowHolds(row, cell))
            return i;
    }
    const CmdSections& s = table.Sections();
    for (int32_t i = s.scs + 1; i < s.sce; ++i) {
        if (RowHolds(table.Row(i), cell))
            return i;
    }
    return -1;
}

CmdValue& CmdFindVariable(const CmdValue& cell)
{
    const int32_t row = CmdFindVariableRow(cell);
    if (row < 0)
        throw MathError("Variable nicht gefunden!");
    return VariableTable().Row(row).value;
}

// Returns the variable's row, -1 for a null, empty or overlong name and 0 when no row is free. A
// name that exists keeps its row, kind and value; the kind asked for is then ignored.
int32_t CmdDeclareVariable(const char* name, CmdValueKind kind)
{
    if (!name || name[0] == '\0' || std::strlen(name) >= CmdSymbol::kNameSize)
        return -1;
    CmdSymbolTable& table = VariableTable();
    const int32_t first = FirstUserRow();
    const int32_t usedEnd = UsedEnd();
    for (int32_t i = first; i < usedEnd; ++i) {
        if (std::strcmp(table.Row(i).name, name) == 0)
            return i;
    }
    for (int32_t i = first; i < table.Sections().uie; ++i) {
        CmdSymbol& row = table.Row(i);
        if (!row.IsFree())
            continue;
        StrCopyBounded(row.name, name, CmdSymbol::kNameSize);
        row.value.ClearStorage();
        row.value.SetEmpty(kind);
        row.handler = CmdLoadVariable;
        // Reusing a hole leaves the count alone: with rows 101 to 103 used and 102 freed, the new
        // variable gets 102 and the count stays 3. Taking row 104 instead raises it to 4.
        if (i == usedEnd)
            table.SetUsedVariableRows(table.UsedVariableRows() + 1);
        return i;
    }
    return 0;
}

void CmdUndefVariable(int32_t index)
{
    CmdSymbolTable& table = VariableTable();
    if (!table.IsRow(index))
        return;
    CmdSymbol& row = table.Row(index);
    row.value.ClearStorage();
    EmptyRow(row);
    const int32_t first = FirstUserRow();
    if (index != UsedEnd() - 1)
        return;
    int32_t end = index;
    // Rows freed earlier are dropped along with the last one. With 101 to 104 used and 102 and 103
    // already free, undefining 104 moves end to 102 and the count to 1.
    while (end > first && table.Row(end - 1).IsFree())
        --end;
    table.SetUsedVariableRows(end - first);
}

// The low two bits of mode choose: 3 clears all user rows, 2 the handles, 1 the variables that are
// not handles and 0 nothing.
void CmdClearVariables(int mode)
{
    CmdSymbolTable& table = VariableTable();
    const int32_t first = FirstUserRow();
    if ((mode & 3) == 3) {
        for (int32_t i = first; i < UsedEnd(); ++i)
            table.Row(i).value.ClearStorage();
        for (int32_t i = first; i < table.Sections().uie; ++i)
            EmptyRow(table.Row(i));
        table.SetUsedVariableRows(0);
        return;
    }
    if ((mode & 3) == 0)
        return;
    const bool handles = (mode & 3) == 2;
    // Undefining can lower the used count; going down, this cuts off no row still to be visited.
    for (int32_t i = UsedEnd() - 1; i >= first; --i) {
        CmdSymbol& row = table.Row(i);
        if (!row.IsFree() && row.value.IsHandleKind() == handles)
            CmdUndefVariable(i);
    }
}

void CmdResetFixedVariables()
{
    CmdSymbolTable& table = VariableTable();
    const CmdSections& s = table.Sections();
    const int32_t self = CmdSymbolLookup("THIS", s.scs, s.sce);
    if (!self)
        return;
    // THIS and V0 to V9 are the rows from THIS up to the column rows.
    for (int32_t i = self; i < table.FirstColumnRow(); ++i) {
        CmdValue& value = table.Row(i).value;
        value.ClearStorage();
        value.SetEmpty(CmdValueKind::NumberRef);
    }
}

void CmdClearAll()
{
    CmdClearVariables(3);
    CmdResetFixedVariables();
}

void CmdFreeVariables()
{
    CmdSymbolTable& table = VariableTable();
    for (int32_t i = FirstUserRow(); i < UsedEnd(); ++i)
        table.Row(i).value.ClearStorage();
}

void CmdMakeNumberVar(CmdValue& cell)
{
    CmdValue& var = CmdFindVariable(cell);
    var.ClearStorage();
    var.SetEmpty(CmdValueKind::NumberRef);
    // The old reference may lead to storage that was just retired, so the cell is pointed at the
    // row's own double.
    cell.SetNumberRef(var.OwnNumber());
}

void CmdMakeArrayVar(CmdValue& cell)
{
    CmdValue& var = CmdFindVariable(cell);
    if (var.Kind() != CmdValueKind::ArrayVar) {
        // Allocated before the old storage is cleared, so a failing allocation leaves the variable
        // as it was. A variable that is already an array keeps its contents.
        auto array = new Arry;
        var.ClearStorage();
        var.SetArray(CmdValueKind::ArrayVar, array);
    }
    cell.Assign(var);
}

void CmdMakeStringVar(CmdValue& cell, const std::string& text)
{
    CmdValue& var = CmdFindVariable(cell);
    // The text may be the variable's own: copy it before the storage goes.
    auto copy = new std::string(text);
    var.ClearStorage();
    var.SetStringVar(copy);
    cell.Assign(var);
}

void CmdResetLocals(int32_t index, int32_t end)
{
    CmdSymbolTable& table = VariableTable();
    if (!table.IsRow(index))
        return;
    // The row at index keeps its name and value and just has its number zeroed; the rows behind
    // it, up to but not including end, lose both.
    table.Row(index).number = 0;
    for (int32_t i = index + 1; i < end && table.IsRow(i); ++i) {
        CmdSymbol& row = table.Row(i);
        row.name[0] = '\0';
        row.value.SetEmpty(CmdValueKind::Number);
    }
}

CmdSymbolSnapshot::CmdSymbolSnapshot(int32_t first, int32_t end) : first_(first)
{
    CmdSymbolTable& table = VariableTable();
    for (int32_t i = first; i < end && table.IsRow(i); ++i)
        rows_.push_back(table.Row(i));
}

void CmdSymbolSnapshot::Restore()
{
    CmdClearVariables(3);
    CmdSymbolTable& table = VariableTable();
    for (size_t k = 0; k < rows_.size(); ++k)
        table.Row(first_ + static_cast<int32_t>(k)) = std::move(rows_[k]);
    // A second Restore has no rows left to put back, but it still clears the variables.
    rows_.clear();
}
