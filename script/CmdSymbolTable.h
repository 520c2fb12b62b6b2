// The one table of the command language's operators, constants, keywords,
// variables and built-in functions. Rows are divided into sections by marker
// rows; variables live in the rows of the user section and persist across
// runs until they are cleared.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/CmdValue.h"

// Every operator and built-in is carried out by a handler: the result cell
// (preset to the Number 0), the row index (negative in object notation), the
// argument cells in written order and their count.
using CmdHandler = void (*)(CmdValue& result, int32_t row, CmdValue* args, int32_t count);

// Call flags of a built-in row, kept in the kind field of its value cell.
enum CmdCallFlags : int16_t {
    CMD_CALL_PLAIN = 1,    // NAME(...)
    CMD_CALL_OBJECT = 2,   // A.NAME(...)
    CMD_CALL_DECL = 4,     // declaration keyword: the parser reads names after it
};

struct CmdSymbol {
    static constexpr int kNameSize = 16;

    char name[kNameSize] = {};  // empty: a free row
    int32_t number = 0;         // binding strength, parameter count (-2 variable), ...
    CmdValue value;
    CmdHandler handler = nullptr;

    int CallFlags() const { return value.RawKind(); }
    bool IsFree() const { return name[0] == '\0'; }
};

// Row indices of the section markers; a row strictly between a start and its
// end marker belongs to the section.
struct CmdSections {
    int32_t ops = 0, ope = 0;  // operators
    int32_t scs = 0, sce = 0;  // constants, keywords, THIS, V0..V9, column rows
    int32_t uis = 0, uie = 0;  // user variables; the "uis" row counts the rows in use
    int32_t ufs = 0, ufe = 0;  // user functions
    int32_t sfs = 0, sfe = 0;  // built-in functions and procedures
    int32_t end = 0;
};

class CmdSymbolTable {
public:
    static constexpr int kUserRows = 171;
    static constexpr int kUserFunctionRows = 8;
    static constexpr int kColumnRows = 6;

    // The program's table.
    static CmdSymbolTable& Global();

    CmdSymbolTable();
    ~CmdSymbolTable();
    CmdSymbolTable(const CmdSymbolTable&) = delete;
    CmdSymbolTable& operator=(const CmdSymbolTable&) = delete;

    int32_t Size() const { return static_cast<int32_t>(rows_.size()); }
    CmdSymbol& Row(int32_t i) { return rows_[static_cast<size_t>(i)]; }
    const CmdSymbol& Row(int32_t i) const { return rows_[static_cast<size_t>(i)]; }
    bool IsRow(int32_t i) const { return i >= 0 && i < Size(); }
    const CmdSections& Sections() const { return sections_; }

    int32_t UsedVariableRows() const { return rows_[static_cast<size_t>(sections_.uis)].number; }
    int32_t FirstColumnRow() const { return firstColumnRow_; }

    // The row of a built-in by name, 0 when none.
    int32_t FindBuiltin(const char* name) const;
    // Puts another handler in a row (tests stand in failing handlers); false
    // for an index outside the table.
    bool SetHandler(int32_t row, CmdHandler handler);
    void SetUsedVariableRows(int32_t n) { rows_[static_cast<size_t>(sections_.uis)].number = n; }

private:
    void Build();

    std::vector<CmdSymbol> rows_;
    CmdSections sections_;
    int32_t firstColumnRow_ = 0;
};

// Row-level operations on the program's table (CmdSymbolTable::Global()).

// The first row strictly between low and high whose name equals name byte for
// byte; 0 when none.
int32_t CmdSymbolLookup(const char* name, int32_t low, int32_t high);

// Calls the handler of |row|; a row without a handler throws an AnyError that
// names the operator or function.
void CmdCallHandler(CmdValue& result, int32_t row, CmdValue* args, int32_t count);

void CmdLoadVariable(CmdValue& result, int32_t row, CmdValue* args, int32_t count);
void CmdLoadConstant(CmdValue& result, int32_t row, CmdValue* args, int32_t count);

// The row a variable reference belongs to, by identity of storage; -1 when none.
int32_t CmdFindVariableRow(const CmdValue& cell);
// The value cell of that row; MathError "Variable nicht gefunden!" when none.
CmdValue& CmdFindVariable(const CmdValue& cell);

// Row of the user variable of that name, created with the given kind when
// new; 0 when the table is full, -1 for a name longer than 15 characters.
int32_t CmdDeclareVariable(const char* name, CmdValueKind kind);
void CmdUndefVariable(int32_t row);
// 1: non-handle variables, 2: handle variables, 3 (or -1): everything.
void CmdClearVariables(int mode);
// THIS and V0 to V9 become number variables holding 0 (their storage freed).
void CmdResetFixedVariables();
// Every user variable deleted, then CmdResetFixedVariables.
void CmdClearAll();
void CmdFreeVariables();

void CmdMakeNumberVar(CmdValue& cell);
void CmdMakeArrayVar(CmdValue& cell);
void CmdMakeStringVar(CmdValue& cell, const std::string& text);
void CmdResetLocals(int32_t row, int32_t end);

// A copy of a range of rows; Restore() empties every user-variable row
// (freeing storage) and writes the copied rows back.
class CmdSymbolSnapshot {
public:
    CmdSymbolSnapshot(int32_t first, int32_t end);
    void Restore();

private:
    int32_t first_;
    std::vector<CmdSymbol> rows_;
};

// A built-in as the users' guide shows it (script/CmdGuide.h makes the
// guide's reference from these): its arguments as a call writes them, those
// in brackets may be left out ("x, [n]"); what it answers; a one-line
// program that uses it; and what that program shows: what it prints in the
// command window, then each message box in brackets (a test runs every
// example in the program and compares).
struct CmdRowDoc {
    const char* args = nullptr;
    const char* answer = nullptr;
    const char* example = nullptr;
    const char* shows = nullptr;
};

// One row of an operator, keyword or built-in with its handler: the binding
// strength or parameter count (-2 variable), the call flags, and the handler
// that carries it out. The handler is no optional field: a row the parser
// reads by itself (a bracket, a declaration keyword) says nullptr. A
// built-in's row carries its guide entry too.
struct CmdRowSpec {
    constexpr CmdRowSpec(const char* rowName, int32_t rowNumber, int16_t rowFlags, CmdHandler rowHandler,
                         CmdRowDoc rowDoc = {})
        : name(rowName), number(rowNumber), flags(rowFlags), handler(rowHandler), doc(rowDoc)
    {
    }
    const char* name;
    int32_t number;
    int16_t flags;
    CmdHandler handler;
    CmdRowDoc doc;
};
using CmdRowList = std::span<const CmdRowSpec>;

struct CmdConstantSpec {
    const char* name;
    double value;
};

// Static content of the table, each list in table order: the operators
// (CmdOperators.cpp), constants (CmdSymbolRows.cpp), keywords
// (CmdControl.cpp), and the built-in families in the order they stand in the
// table (CmdSymbolRows.cpp; each family's rows live beside its handlers).
CmdRowList CmdOperatorRows();
std::span<const CmdConstantSpec> CmdConstantRows();
CmdRowList CmdKeywordRows();
std::span<const CmdRowList> CmdBuiltinFamilies();
