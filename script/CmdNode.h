// A node of the command language's parse tree: what it is, the symbol row
// whose handler evaluates it, a value for leaves and two operands. Nodes come
// from the running session's pool and live until the run ends.
#pragma once

#include <cstdint>

#include "script/CmdValue.h"

class CmdSession;

enum CmdNodeKind : uint32_t {
    CMD_NODE_DECLARED = 2,   // a variable just declared by VAR or HANDLE
    CMD_NODE_COMMA = 3,      // left: earlier items, right: the last item; row 9
    CMD_NODE_ASSIGN = 4,     // = += -= *= /=
    CMD_NODE_QUERY = 5,      // '?' with its operand in right
    // 6 to 17: operator of that binding strength
    CMD_NODE_INDEX = 18,     // left: the indexed value, right: the index list; row 11
    CMD_NODE_FIXED = 19,     // a symbol of the fixed section; omitted argument (row 1)
    CMD_NODE_USERVAR = 21,
    CMD_NODE_USERFUNC = 22,  // call of a user-function row
    CMD_NODE_CALL = 23,      // call of a built-in; unary minus (row 3)
    CMD_NODE_STRING = 24,    // value Literal
    CMD_NODE_NUMBER = 25,    // value Number
    CMD_NODE_COLUMN = 26,    // X<n>/Y<n>/Z<n>: row 2, value the column reference
    CMD_NODE_BOUND = 28,     // a bound variable of a user function
};

// Rows with a fixed place in the symbol table.
constexpr int32_t kCmdRowNone = 0;
constexpr int32_t kCmdRowOmitted = 1;
constexpr int32_t kCmdRowColumn = 2;
constexpr int32_t kCmdRowUnaryMinus = 3;
constexpr int32_t kCmdRowComma = 9;
constexpr int32_t kCmdRowIndex = 11;

struct CmdNode {
    uint32_t kind = 0;
    int32_t row = 0;
    CmdValue value;
    CmdNode* left = nullptr;
    CmdNode* right = nullptr;

    bool IsUnaryMinus() const { return kind == CMD_NODE_CALL && row == kCmdRowUnaryMinus; }
    // Moves unary minus signs out of products and into sums; applied to a
    // node of the sum or product level when it is built. Returns the node
    // that takes this one's place (a new unary-minus node for -(a * b)).
    CmdNode* Optimize(CmdSession& session);
};
