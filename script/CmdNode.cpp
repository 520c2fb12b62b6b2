// The rewrite of unary minus signs in sums and products, so that the
// evaluator negates once instead of at every operand.
#include "script/CmdNode.h"

#include <cstring>

#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace {

int32_t OperatorRow(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return CmdSymbolLookup(name, s.ops, s.ope);
}

// A negation whose operand is a string literal or a column reference.
bool NegatesNonNumericLeaf(const CmdNode* n)
{
    return n->right && (n->right->kind == CMD_NODE_STRING || n->right->kind == CMD_NODE_COLUMN);
}

}  // namespace

CmdNode* CmdNode::Optimize(CmdSession& session)
{
    static const int32_t plus = OperatorRow("+");
    static const int32_t minus = OperatorRow("-");
    static const int32_t times = OperatorRow("*");
    static const int32_t divide = OperatorRow("/");
    if (!left || !right)
        return this;

    if (row == plus || row == minus) {
        // a + (-b) = a - b, a - (-b) = a + b
        if (right->IsUnaryMinus() && !NegatesNonNumericLeaf(right)) {
            row = row == plus ? minus : plus;
            right = right->right;
        }
        // (-a) + b = b - a
        if (row == plus && left->IsUnaryMinus()) {
            CmdNode* a = left->right;
            left = right;
            right = a;
            row = minus;
        }
        return this;
    }
    if (row != times && row != divide)
        return this;
    const bool negLeft = left->IsUnaryMinus();
    const bool negRight = right->IsUnaryMinus();
    if (negLeft && negRight) {
        // (-a) * (-b) = a * b
        if (!NegatesNonNumericLeaf(left) && !NegatesNonNumericLeaf(right)) {
            left = left->right;
            right = right->right;
        }
        return this;
    }
    if (!negLeft && !negRight)
        return this;
    // a * (-b) = (-a) * b = -(a * b)
    if (negLeft)
        left = left->right;
    else
        right = right->right;
    CmdNode* negation = session.NewNode();
    negation->kind = CMD_NODE_CALL;
    negation->row = kCmdRowUnaryMinus;
    negation->right = this;
    return negation;
}
