// Construction of the symbol table from its static content, lookup, handler
// calls, and the loading of constants and variables.
#include "script/CmdSymbolTable.h"

#include <cstdio>
#include <cstring>

#include "base/Errors.h"
#include "base/TextFuncs.h"
#include "script/CmdBuiltins.h"

namespace {

// Builds the symbol table from the static row lists and serves lookups, handler calls and the
// loading of constants and variables from it. Build lays the rows down in a fixed order, each
// section between two marker rows whose indices go into sections_. A lookup scans strictly between
// two such indices, and CmdCallHandler runs the handler stored in the row it is given. Row 0
// stands for no symbol, so a lookup can answer 0 for not found. Rows are added only in Build, so
// an index stays valid afterwards.
void NoOperation(CmdValue&, int32_t, CmdValue*, int32_t) {}

void SetName(CmdSymbol& row, const char* name)
{
    // The field has 16 bytes: room for 15 bytes of name and the terminating zero.
    StrCopyBounded(row.name, name, CmdSymbol::kNameSize);
}

}  // namespace

CmdSymbolTable& CmdSymbolTable::Global()
{
    // Built on the first call. Nothing that Build calls may reach Global() itself, since
    // re-entering the initialization of a local static is undefined.
    static CmdSymbolTable table;
    return table;
}

CmdSymbolTable::CmdSymbolTable()
{
    Build();
}

CmdSymbolTable::~CmdSymbolTable()
{
    for (CmdSymbol& row : rows_)
        row.value.ClearStorage();
}

void CmdSymbolTable::Build()
{
    const CmdRowList ops = CmdOperatorRows();
    const std::span<const CmdConstantSpec> consts = CmdConstantRows();
    const CmdRowList keys = CmdKeywordRows();
    size_t nBuiltins = 0;
    for (const CmdRowList family : CmdBuiltinFamilies())
        nBuiltins += family.size();

    rows_.clear();
    // One term for each group of add calls below, in the same order; the 11 is THIS with V0 to V9
    // and the last 1 the end marker. A new group needs its term here, or the vector may move its
    // rows while it grows.
    rows_.reserve(4 + 2 + ops.size() + 2 + consts.size() + keys.size() + 11 + kColumnRows + 2 + kUserRows + 2 +
                  kUserFunctionRows + 2 + nBuiltins + 1);
    auto add = [this](const char* name) -> CmdSymbol& {
        rows_.emplace_back();
        SetName(rows_.back(), name);
        return rows_.back();
    };
    auto marker = [this, &add](const char* name) {
        add(name);
        return Size() - 1;
    };

    // Row 0: no symbol; row 1: omitted arguments; row 2: column references;
    // row 3: unary minus.
    add("$$$$").handler = NoOperation;
    // Without a handler, a call of row 1 ends in the internal error of CmdCallHandler.
    add("$$$$");
    add("$$$$").handler = CmdColumnReference;
    CmdSymbol& minus = add("$$$$");
    minus.number = 1;
    minus.handler = CmdNegateOp;
    minus.value.SetRawKind(CMD_CALL_PLAIN);

    // Marker names are lower case while the tokenizer looks up upper-cased text, so its lookups
    // can run across several sections without hitting a marker.
    sections_.ops = marker("ops");
    for (const CmdRowSpec& op : ops) {
        CmdSymbol& row = add(op.name);
        row.number = op.number;
        row.handler = op.handler;
    }
    sections_.ope = marker("ope");

    sections_.scs = marker("scs");
    for (const CmdConstantSpec& constant : consts) {
        CmdSymbol& row = add(constant.name);
        row.value.SetNumber(constant.value);
        row.handler = CmdLoadConstant;
    }
    // A keyword row takes the name and handler of its spec; the number and the call flags are not
    // copied.
    for (const CmdRowSpec& key : keys) {
        CmdSymbol& row = add(key.name);
        row.value.SetEmpty(CmdValueKind::NumberRef);
        row.handler = key.handler;
    }
    CmdSymbol& self = add("THIS");
    self.value.SetEmpty(CmdValueKind::UndefHandle);
    self.handler = CmdLoadVariable;
    for (int v = 0; v <= 9; ++v) {
        const char name[3] = {'V', static_cast<char>('0' + v), 0};
        CmdSymbol& row = add(name);
        row.value.SetEmpty(CmdValueKind::NumberRef);
        row.handler = CmdLoadVariable;
    }
    firstColumnRow_ = Size();
    // The empty names hide these rows from CmdSymbolLookup; they are reached by index from
    // firstColumnRow_ and carry the numbers 1000 to 1005.
    for (int c = 0; c < kColumnRows; ++c) {
        CmdSymbol& row = add("");
        row.number = 1000 + c;
        row.value.SetEmpty(CmdValueKind::ArrayRef);
        row.handler = CmdLoadConstant;
    }
    sections_.sce = marker("sce");

    sections_.uis = marker("uis");
    for (int i = 0; i < kUserRows; ++i)
        add("");
    sections_.uie = marker("uie");

    sections_.ufs = marker("ufs");
    for (int i = 0; i < kUserFunctionRows; ++i)
        add("");
    sections_.ufe = marker("ufe");

    sections_.sfs = marker("sfs");
    for (const CmdRowList family : CmdBuiltinFamilies()) {
        for (const CmdRowSpec& builtin : family) {
            CmdSymbol& row = add(builtin.name);
            row.number = builtin.number;
            // CallFlags() reads these flags back from the kind field, so the cell of a built-in
            // holds no ordinary value.
            row.value.SetRawKind(builtin.flags);
            row.handler = builtin.handler;
        }
    }
    sections_.sfe = marker("sfe");
    sections_.end = marker("end");
}

// A constant or user variable of the same name does not count here; among equal names the earlier
// family wins.
int32_t CmdSymbolTable::FindBuiltin(const char* name) const
{
    for (int32_t i = sections_.sfs + 1; i < sections_.sfe; ++i) {
        if (std::strcmp(Row(i).name, name) == 0)
            return i;
    }
    return 0;
}

// A null handler is accepted too and makes CmdCallHandler throw its "nicht verfügbar" error for
// that row.
bool CmdSymbolTable::SetHandler(int32_t row, CmdHandler handler)
{
    if (!IsRow(row))
        return false;
    Row(row).handler = handler;
    return true;
}

int32_t CmdSymbolLookup(const char* name, int32_t low, int32_t high)
{
    const CmdSymbolTable& table = CmdSymbolTable::Global();
    if (low < -1)
        low = -1;
    if (high > table.Size())
        high = table.Size();
    // The first byte sorts out nearly every row before a comparison; a free
    // row (empty name) never matches.
    const char first = name[0];
    if (first == '\0')
        return 0;
    for (int32_t i = low + 1; i < high; ++i) {
        const CmdSymbol& row = table.Row(i);
        // The first bytes are equal and not zero here, so comparing from the second byte stays
        // inside both strings.
        if (row.name[0] == first && std::strcmp(row.name + 1, name + 1) == 0)
            return i;
    }
    return 0;
}

void CmdCallHandler(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdSymbolTable& table = CmdSymbolTable::Global();
    const int32_t index = row < 0 ? -row : row;
    if (!table.IsRow(index))
        throw AnyError("Interner Fehler (1)");
    const CmdSymbol& symbol = table.Row(index);
    if (symbol.handler) {
        // The handler gets the row with its sign, which tells it about object notation: for -40
        // the table row is 40, but the handler sees -40.
        symbol.handler(result, row, args, count);
        return;
    }
    const CmdSections& s = table.Sections();
    char text[AnyError::kMessageSize];
    if (index < 2)
        std::snprintf(text, sizeof text, "Interner Fehler (1)");
    else if (index == 2)
        std::snprintf(text, sizeof text, "Spaltenbezüge sind nicht verfügbar!");
    else if (index == 3)
        std::snprintf(text, sizeof text, "Der Operator - ist nicht verfügbar!");
    else if (index > s.ops && index < s.ope)
        std::snprintf(text, sizeof text, "Der Operator %s ist nicht verfügbar!", symbol.name);
    else
        std::snprintf(text, sizeof text, "Die Funktion %s ist nicht verfügbar!", symbol.name);
    throw AnyError(text);
}

void CmdLoadVariable(CmdValue& result, int32_t row, CmdValue*, int32_t)
{
    CmdSymbol& symbol = CmdSymbolTable::Global().Row(row < 0 ? -row : row);
    if (symbol.value.Kind() == CmdValueKind::NumberRef) {
        // The result refers to the number in the variable's row instead of holding a copy.
        result.SetNumberRef(symbol.value.OwnNumber());
        return;
    }
    result.Assign(symbol.value);
    // Handle kinds also carry the row index, without the sign and narrowed to 16 bits, so the
    // index has to fit there.
    if (result.IsHandleKind())
        result.SetVarRow(static_cast<int16_t>(row < 0 ? -row : row));
}

void CmdLoadConstant(CmdValue& result, int32_t row, CmdValue*, int32_t)
{
    result.Assign(CmdSymbolTable::Global().Row(row < 0 ? -row : row).value);
}
