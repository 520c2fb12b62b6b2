// Expressions of the command language: statement lists, assignments, the
// binary levels from || to **, unary operators, postfix object notation and
// indexing, primaries and calls of built-ins.
#include "script/CmdParser.h"

#include <cstring>

#include "base/Errors.h"
#include "script/CmdNode.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace {

// Builds the tree top-down: control passes from a list to an assignment, through the binary levels
// to a prefix, a postfix chain and a primary, and parentheses, arguments and indexes lead back up
// to lists or assignments. A level that reads a token it cannot use pushes it back for its caller,
// so the order of Next and PushBack matters. The tokenizer holds the error code, and a null node
// passes a failure upwards. The numbers here double as token types: an operator's type is its
// strength, and a higher one binds tighter.
constexpr uint32_t kStrengthComma = 3;
constexpr uint32_t kStrengthQuery = 5;
constexpr uint32_t kStrengthAssign = 4;
constexpr uint32_t kStrengthOr = 6;
constexpr uint32_t kStrengthSum = 14;
constexpr uint32_t kStrengthProduct = 15;
constexpr uint32_t kStrengthPower = 16;
constexpr uint32_t kStrengthPrefix = 17;
constexpr uint32_t kStrengthParen = 18;

CmdSession& RunningSession()
{
    CmdSession* session = CmdSession::Current();
    if (!session)
        throw AnyError("Interner Fehler (1)");
    return *session;
}

// Flips the sign bit, so 0 becomes -0 and a NaN keeps its payload.
double Negated(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= uint64_t(1) << 63;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

// The session is bound once, here, and every node comes from it; nodes left behind on an error
// path are not freed by the parser.
CmdParser::CmdParser(CmdTokenizer& tokenizer) : t_(tokenizer), session_(RunningSession()) {}

CmdNode* CmdParser::Node(uint32_t kind, int32_t row, CmdNode* left, CmdNode* right)
{
    CmdNode* n = session_.NewNode();
    n->kind = kind;
    n->row = row;
    n->left = left;
    n->right = right;
    return n;
}

CmdNode* CmdParser::Constant(double value)
{
    CmdNode* n = Node(CMD_NODE_NUMBER, kCmdRowNone);
    n->value.SetNumber(value);
    return n;
}

CmdNode* CmdParser::Omitted()
{
    CmdNode* n = Node(CMD_NODE_FIXED, kCmdRowOmitted);
    n->value.SetEmpty(CmdValueKind::Omitted);
    return n;
}

bool CmdParser::Failed() const
{
    return t_.Error() != 0;
}

// Returns null so that callers can fail in one statement; the code itself goes to the tokenizer,
// where Failed also sees the tokenizer's own errors.
CmdNode* CmdParser::Fail(int32_t code)
{
    t_.SetError(code);
    return nullptr;
}

// Strength alone does not identify an operator: "(" and ")" share 18, "+" and "-" share 14, so the
// text decides.
bool CmdParser::IsOperator(const char* text) const
{
    return t_.Type() >= kStrengthComma && t_.Type() <= kStrengthParen && std::strcmp(t_.TokenText(), text) == 0;
}

// A tree counts only if the whole text was used. ParseFormula relies on this: in "a = 1" the level
// of || leaves the = unread, and the leftover becomes CMD_PERR_OPERATOR.
CmdNode* CmdParser::Finish(CmdNode* root)
{
    if (Failed())
        return nullptr;
    if (!t_.AtEnd())
        return Fail(CMD_PERR_OPERATOR);
    return root;
}

CmdNode* CmdParser::ParseStatements()
{
    return Finish(StatementList());
}

CmdNode* CmdParser::ParseFormula()
{
    return Finish(Binary(kStrengthOr));
}

// Grows to the left, so "a, b, c" becomes ((a, b), c), the same shape Chain gives to argument
// lists.
CmdNode* CmdParser::StatementList()
{
    CmdNode* node = Assignment();
    while (!Failed()) {
        t_.Next();
        if (t_.Row() != kCmdRowComma) {
            t_.PushBack();
            break;
        }
        CmdNode* item = Assignment();
        if (!item)
            return nullptr;
        node = Node(CMD_NODE_COMMA, kCmdRowComma, node, item);
    }
    return Failed() ? nullptr : node;
}

// Right-associative: a = b = c assigns c to b and the result to a.
CmdNode* CmdParser::Assignment()
{
    // Unary takes a guard too, so each pair of parentheses costs two counts: 127 nested pairs
    // still parse, the 128th exceeds kMaxDepth. The destructor gives the count back on every
    // return.
    DepthGuard depth(*this);
    if (depth.TooDeep())
        return Fail(CMD_PERR_TOO_DEEP);
    CmdNode* target = Binary(kStrengthOr);
    if (!target)
        return nullptr;
    if (t_.Next() != kStrengthAssign) {
        t_.PushBack();
        return target;
    }
    const int32_t row = t_.Row();
    CmdNode* value = Assignment();
    if (!value)
        return nullptr;
    return Node(CMD_NODE_ASSIGN, row, target, value);
}

// The left-associative levels from || (6) up to ** (16); strength 13 is unused.
CmdNode* CmdParser::Binary(uint32_t strength)
{
    auto operand = [this, strength]() -> CmdNode* {
        if (strength >= kStrengthPower)
            return Unary();
        // The step from 12 to 14 jumps the unused strength. In "1 + 2 * 3" level 14 gets 1 as its
        // left operand, and level 15 takes "2 * 3" whole as the right one.
        return Binary(strength == 12 ? kStrengthSum : strength + 1);
    };
    CmdNode* node = operand();
    while (node && !Failed()) {
        if (t_.Next() != strength) {
            t_.PushBack();
            break;
        }
        const int32_t row = t_.Row();
        CmdNode* right = operand();
        if (!right)
            return nullptr;
        node = Node(strength, row, node, right);
        // Runs after each operator, while the left part is still the tree built so far; the
        // returned node replaces it as the left operand of the next round.
        if (strength == kStrengthSum || strength == kStrengthProduct)
            node = node->Optimize(session_);
    }
    return Failed() ? nullptr : node;
}

// Prefixes bind tighter than **, because level 16 takes its operands from here: "-2 ** 2" is (-2)
// ** 2, which is 4, and "2 ** -1" needs no parentheses.
CmdNode* CmdParser::Unary()
{
    DepthGuard depth(*this);
    if (depth.TooDeep())
        return Fail(CMD_PERR_TOO_DEEP);
    const uint32_t type = t_.Next();
    if (type == kStrengthPrefix) {
        const int32_t row = t_.Row();
        CmdNode* operand = Unary();
        if (!operand)
            return nullptr;
        CmdNode* node = Node(kStrengthPrefix, row, nullptr, operand);
        if (operand->kind == CMD_NODE_NUMBER) {
            // Fold ~c and !c; a handler that fails leaves the operator node.
            CmdValue result;
            // The handler works on a copy, and the node changes only after it has returned, so a
            // throw leaves operator and operand intact.
            CmdValue arg = operand->value;
            try {
                CmdCallHandler(result, row, &arg, 1);
                node->kind = CMD_NODE_NUMBER;
                node->row = kCmdRowNone;
                node->right = nullptr;
                node->value = std::move(result);
            } catch (...) {
            }
        }
        return node;
    }
    if (type == kStrengthSum && IsOperator("-")) {
        CmdNode* operand = Unary();
        if (!operand)
            return nullptr;
        // The kind of the value is tested as well, since a number node may hold a handler's result
        // folded above. The sign is flipped in place and no new node is made.
        if (operand->kind == CMD_NODE_NUMBER && operand->value.Kind() == CmdValueKind::Number) {
            operand->value.SetNumber(Negated(operand->value.Number()));
            return operand;
        }
        return Node(CMD_NODE_CALL, kCmdRowUnaryMinus, nullptr, operand);
    }
    if (type == kStrengthSum && IsOperator("+"))
        return Unary();
    t_.PushBack();
    return Postfix();
}

// Looks at the next character rather than a token and wraps what it has so far, so "a.f(1)[2]"
// indexes the result of f called on a.
CmdNode* CmdParser::Postfix()
{
    CmdNode* node = Primary(nullptr);
    while (node && !Failed()) {
        const char c = t_.PeekChar();
        if (c == '.') {
            t_.Consume();
            node = Primary(node);
        } else if (c == '[') {
            t_.Consume();
            std::vector<CmdNode*> items;
            if (!ArgumentList(']', items))
                return nullptr;
            if (items.empty())
                return Fail(CMD_PERR_OPERATOR);
            node = Node(CMD_NODE_INDEX, kCmdRowIndex, node, Chain(items));
        } else {
            break;
        }
    }
    return Failed() ? nullptr : node;
}

CmdNode* CmdParser::Primary(CmdNode* object)
{
    const uint32_t type = t_.Next();
    if (type == CMD_TOKEN_USERFUNC || type == CMD_TOKEN_BUILTIN)
        return Call(object);
    if (Failed())
        return nullptr;
    // After a dot only a function may follow; those have already gone to Call.
    if (object)
        return Fail(CMD_PERR_NO_OBJECT_HERE);
    CmdNode* node = nullptr;
    switch (type) {
    case CMD_TOKEN_NUMBER:
        return Constant(t_.Number());
    case CMD_TOKEN_FIXED: {
        // A numeric constant is copied into the tree as a plain number, which lets it take part in
        // folding; other fixed values stay references to their row.
        const CmdValue& value = CmdSymbolTable::Global().Row(t_.Row()).value;
        if (value.Kind() == CmdValueKind::Number)
            return Constant(value.Number());
        return Node(CMD_NODE_FIXED, t_.Row());
    }
    case CMD_TOKEN_USERVAR:
        return Node(CMD_NODE_USERVAR, t_.Row());
    case CMD_TOKEN_STRING:
        node = Node(CMD_NODE_STRING, kCmdRowNone);
        node->value.SetLiteral(t_.IntValue());
        return node;
    case CMD_TOKEN_COLUMN: {
        const char letter = t_.TokenText()[0];
        node = Node(CMD_NODE_COLUMN, kCmdRowColumn);
        node->value.SetColumnRef(t_.IntValue(), letter == 'X' ? 0 : letter == 'Y' ? 1 : 2);
        return node;
    }
    case kStrengthQuery: {
        const int32_t row = t_.Row();
        // Takes a whole assignment as its operand, so this operator reaches to the next comma or
        // closer although it stands where a primary does.
        CmdNode* operand = Assignment();
        return operand ? Node(CMD_NODE_QUERY, row, nullptr, operand) : nullptr;
    }
    case kStrengthParen:
        if (IsOperator("(")) {
            node = StatementList();
            if (!node)
                return nullptr;
            t_.Next();
            if (!IsOperator(")"))
                return Fail(CMD_PERR_CLOSE_PAREN);
            return node;
        }
        break;
    default:
        break;
    }
    return Fail(CMD_PERR_UNKNOWN_SYMBOL);
}

// Type, row and arity are read first, because parsing the arguments moves the tokenizer on.
CmdNode* CmdParser::Call(CmdNode* object)
{
    const uint32_t type = t_.Type();
    const int32_t row = t_.Row();
    const CmdSymbol& symbol = CmdSymbolTable::Global().Row(row);
    const int flags = symbol.CallFlags();
    int32_t count = symbol.number;
    if ((flags & CMD_CALL_DECL) && !object)
        return Declaration();
    if (!t_.Accept('('))
        return Fail(CMD_PERR_OPEN_PAREN);
    int32_t nodeRow = row;
    if (object) {
        if (!(flags & CMD_CALL_OBJECT))
            return Fail(CMD_PERR_NO_OBJECT_HERE);
        // The object fills one of the declared places. With an arity of 3, "a.f(1)" leaves 2
        // places, pads them to 1 and an omitted argument, and then puts a in front.
        if (count > 0)
            --count;
        // The negative row marks object notation in the tree.
        nodeRow = -row;
    } else if (!(flags & CMD_CALL_PLAIN)) {
        return Fail(CMD_PERR_OBJECT_ONLY);
    }
    std::vector<CmdNode*> items;
    if (!ArgumentList(')', items))
        return nullptr;
    // A negative arity means any number of arguments, with neither check nor padding.
    if (count >= 0) {
        if (int32_t(items.size()) > count)
            return Fail(CMD_PERR_CLOSE_PAREN);
        while (int32_t(items.size()) < count)
            items.push_back(Omitted());
    }
    if (object)
        items.insert(items.begin(), object);
    return Node(type, nodeRow, nullptr, Chain(items));
}

bool CmdParser::ArgumentList(char closer, std::vector<CmdNode*>& items)
{
    if (t_.Accept(closer))
        return true;
    for (;;) {
        // "f()" has returned above with no items, while "f(a,)" gives a and one omitted argument.
        // At the end of the text the omitted item is added too, but the missing closer then fails.
        const char c = t_.PeekChar();
        if (c == ',' || c == closer || c == '\0') {
            items.push_back(Omitted());
        } else {
            CmdNode* item = Assignment();
            if (!item)
                return false;
            items.push_back(item);
        }
        if (t_.Accept(','))
            continue;
        if (t_.Accept(closer))
            return true;
        Fail(CMD_PERR_CLOSE_PAREN);
        return false;
    }
}

// One item stays as it is, without a comma node, and an empty list gives null, which is how a call
// without arguments looks.
CmdNode* CmdParser::Chain(const std::vector<CmdNode*>& items)
{
    CmdNode* list = nullptr;
    for (CmdNode* item : items)
        list = list ? Node(CMD_NODE_COMMA, kCmdRowComma, list, item) : item;
    return list;
}
