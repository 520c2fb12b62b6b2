// Declarations while parsing: VAR and HANDLE create or reset user variables
// (with an initial value through ASSIGN or SET), ISDEF tests a name and UNDEF
// deletes a user variable at once.
#include "script/CmdParser.h"

#include <cstring>

#include "script/CmdNode.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace {

// Carries out declarations while the text is still being parsed, working directly on the global
// symbol table. Call sends a declaration keyword here before it looks for a parenthesis, and
// Declaration picks the routine by the keyword's text. ISDEF and UNDEF leave only a constant in
// the tree, while VAR and HANDLE leave variables and the calls that set their initial values.
// Nothing here takes a declaration back when later text fails to parse.
bool IsNameToken(uint32_t type)
{
    return type == CMD_TOKEN_NAME || type == CMD_TOKEN_FIXED || type == CMD_TOKEN_USERVAR ||
           type == CMD_TOKEN_USERFUNC || type == CMD_TOKEN_BUILTIN || type == CMD_TOKEN_COLUMN;
}

}  // namespace

// The keyword must be compared before another token is read. Any keyword other than ISDEF, UNDEF
// and HANDLE is handled as VAR.
CmdNode* CmdParser::Declaration()
{
    const char* keyword = t_.TokenText();
    if (std::strcmp(keyword, "ISDEF") == 0)
        return IsDef();
    if (std::strcmp(keyword, "UNDEF") == 0)
        return Undef();
    return DeclareNames(std::strcmp(keyword, "HANDLE") == 0);
}

CmdNode* CmdParser::IsDef()
{
    uint32_t type = t_.Next();
    const bool parenthesised = IsOperator("(");
    if (parenthesised)
        type = t_.Next();
    if (Failed())
        return nullptr;
    if (type == CMD_TOKEN_END)
        return Fail(CMD_PERR_NAME_EXPECTED);
    bool known = false;
    if (type == CMD_TOKEN_STRING) {
        const CmdSections& s = CmdSymbolTable::Global().Sections();
        // A quoted name is looked up as a user or built-in name, then as a column, and last,
        // unless it is empty, among the operators.
        known = t_.LookupStringName() != 0 || t_.ColumnNumber() >= 0;
        if (!known && t_.TokenText()[0] != '\0')
            known = CmdSymbolLookup(t_.TokenText(), s.ops, s.ope) != 0;
    } else if (IsNameToken(type)) {
        // The tokenizer has already looked the name up, so plain CMD_TOKEN_NAME means unknown.
        known = type != CMD_TOKEN_NAME;
    } else {
        return Fail(CMD_PERR_INVALID_NAME);
    }
    if (parenthesised) {
        t_.Next();
        if (!IsOperator(")"))
            return Fail(CMD_PERR_CLOSE_PAREN);
    }
    return Constant(known ? 1 : 0);
}

// Answers 1 when a variable was deleted and 0 when there was none, so an unknown name is no error;
// names of constants and functions are refused.
CmdNode* CmdParser::Undef()
{
    const uint32_t type = t_.Next();
    if (Failed())
        return nullptr;
    switch (type) {
    case CMD_TOKEN_END:
        return Fail(CMD_PERR_NAME_EXPECTED);
    case CMD_TOKEN_NAME:
    case CMD_TOKEN_COLUMN:
        return Constant(0);
    case CMD_TOKEN_USERVAR:
        CmdUndefVariable(t_.Row());
        return Constant(1);
    case CMD_TOKEN_FIXED:
    case CMD_TOKEN_USERFUNC:
    case CMD_TOKEN_BUILTIN:
        return Fail(CMD_PERR_NAME_IN_USE);
    default:
        return Fail(CMD_PERR_INVALID_NAME);
    }
}

CmdNode* CmdParser::DeclareNames(bool handle)
{
    // Looked up on the first call and kept from then on, so the rows of these built-ins must not
    // move afterwards.
    static const int32_t assignRow = CmdSymbolTable::Global().FindBuiltin("ASSIGN");
    static const int32_t setRow = CmdSymbolTable::Global().FindBuiltin("SET");
    const CmdValueKind kind = handle ? CmdValueKind::UndefHandle : CmdValueKind::NumberRef;
    std::vector<CmdNode*> items;
    for (;;) {
        const uint32_t type = t_.Next();
        if (Failed())
            return nullptr;
        if (type == CMD_TOKEN_END)
            return Fail(CMD_PERR_NAME_EXPECTED);
        if (type == CMD_TOKEN_FIXED || type == CMD_TOKEN_USERFUNC || type == CMD_TOKEN_BUILTIN)
            return Fail(CMD_PERR_NAME_IN_USE);
        if (type != CMD_TOKEN_NAME && type != CMD_TOKEN_COLUMN && type != CMD_TOKEN_USERVAR)
            return Fail(CMD_PERR_INVALID_NAME);

        int32_t row = t_.Row();
        if (type == CMD_TOKEN_USERVAR) {
            // A variable declared again keeps its row, so nodes that already refer to it stay
            // valid; its storage is released before the kind is overwritten.
            CmdValue& value = CmdSymbolTable::Global().Row(row).value;
            value.ClearStorage();
            value.SetEmpty(kind);
        } else {
            row = CmdDeclareVariable(t_.TokenText(), kind);
            // Usable rows are positive: 0 reports a full table and a negative result a name that
            // is too long.
            if (row == 0)
                return Fail(CMD_PERR_TABLE_FULL);
            if (row < 0)
                return Fail(CMD_PERR_NAME_TOO_LONG);
        }
        CmdNode* variable = Node(type == CMD_TOKEN_USERVAR ? CMD_NODE_USERVAR : CMD_NODE_DECLARED, row);

        // An initial value: "= expression" or "(expression)".
        CmdNode* initial = nullptr;
        const uint32_t next = t_.Next();
        if (next == 4 && IsOperator("=")) {
            initial = Assignment();
            if (!initial)
                return nullptr;
        } else if (IsOperator("(")) {
            // Only one expression fits: in "VAR a(1, 2)" the comma stands where the closer must
            // be.
            initial = Assignment();
            if (!initial)
                return nullptr;
            t_.Next();
            if (!IsOperator(")"))
                return Fail(CMD_PERR_CLOSE_PAREN);
        } else {
            t_.PushBack();
        }
        if (Failed())
            return nullptr;

        // A comma always leads to another name, never to a new statement. "VAR a, b = 1, c"
        // declares all three but puts only the call for b and the variable c into the tree; the
        // last name is kept so that the list is never empty.
        const bool last = t_.PeekChar() != ',';
        if (initial) {
            CmdNode* args = Node(CMD_NODE_COMMA, kCmdRowComma, variable, initial);
            // The negative row gives the form of object notation, as if "b.ASSIGN(1)" had been
            // written.
            items.push_back(Node(CMD_NODE_CALL, -(handle ? setRow : assignRow), nullptr, args));
        } else if (last) {
            items.push_back(variable);
        }
        if (last)
            break;
        t_.Consume();
    }
    return Chain(items);
}
