// Tree walk of the evaluator: leaves, argument cells evaluated from the last
// to the first, && and || decided by their left operand, statement lists and
// left-leaning operator chains (a + b + c ..., a || b || c ...) walked in
// order without recursion.
#include "script/CmdEvaluator.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNode.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace {

constexpr uint32_t kKindOr = 6;
constexpr uint32_t kKindAnd = 7;
constexpr uint32_t kKindPower = 16;
constexpr int kInlineCells = 5;

int g_depth = 0;

struct DepthGuard {
    DepthGuard()
    {
        if (++g_depth > kCmdMaxEvalDepth) {
            --g_depth;
            throw AnyError(CmdParseErrorText(CMD_PERR_TOO_DEEP));
        }
    }
    ~DepthGuard() { --g_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool IsLeaf(const CmdNode* node)
{
    return node->kind == CMD_NODE_STRING || node->kind == CMD_NODE_NUMBER || node->kind == CMD_NODE_BOUND;
}

bool FlattensList(const CmdNode* node)
{
    return node->kind == CMD_NODE_USERFUNC || node->kind == CMD_NODE_CALL || node->row == kCmdRowIndex;
}

bool IsComma(const CmdNode* node)
{
    return node && node->kind == CMD_NODE_COMMA && node->row == kCmdRowComma;
}

// The items of a left-nested comma list, first to last.
void FlattenInto(const CmdNode* list, std::vector<const CmdNode*>& items)
{
    const size_t first = items.size();
    while (IsComma(list)) {
        items.push_back(list->right);
        list = list->left;
    }
    items.push_back(list);
    std::reverse(items.begin() + static_cast<long>(first), items.end());
}

// Argument cells: a small inline array, or an allocated one beyond five.
class ArgCells {
public:
    explicit ArgCells(size_t n)
    {
        if (n > kInlineCells) {
            heap_ = std::make_unique<CmdValue[]>(n);
            cells_ = heap_.get();
        }
        n_ = n;
    }
    ~ArgCells()
    {
        for (size_t i = 0; i < n_; ++i)
            cells_[i].Reset();
    }
    ArgCells(const ArgCells&) = delete;
    ArgCells& operator=(const ArgCells&) = delete;
    CmdValue& operator[](size_t i) { return cells_[i]; }
    CmdValue* Data() { return cells_; }

private:
    CmdValue inline_[kInlineCells];
    std::unique_ptr<CmdValue[]> heap_;
    CmdValue* cells_ = inline_;
    size_t n_ = 0;
};

// The right operands of a node: the items of its argument list for calls
// and indexing, else the one right operand.
class RightItems {
public:
    explicit RightItems(const CmdNode* node)
    {
        if (!node->right)
            return;
        if (!FlattensList(node)) {
            inline_[0] = node->right;
            n_ = 1;
            return;
        }
        for (const CmdNode* list = node->right; IsComma(list); list = list->left)
            ++n_;
        ++n_;
        if (n_ > kInline) {
            heap_ = std::make_unique<const CmdNode*[]>(n_);
            items_ = heap_.get();
        }
        size_t i = n_;
        const CmdNode* list = node->right;
        for (; IsComma(list); list = list->left)
            items_[--i] = list->right;
        items_[--i] = list;
    }
    RightItems(const RightItems&) = delete;
    RightItems& operator=(const RightItems&) = delete;
    size_t Size() const { return n_; }
    const CmdNode* operator[](size_t i) const { return items_[i]; }

private:
    static constexpr size_t kInline = 8;
    const CmdNode* inline_[kInline] = {};
    std::unique_ptr<const CmdNode*[]> heap_;
    const CmdNode** items_ = inline_;
    size_t n_ = 0;
};

// A binary operator from || to ** with both operands: one link of a chain
// that the parser builds leaning left.
bool IsChainLink(const CmdNode* node)
{
    return node->kind >= kKindOr && node->kind <= kKindPower && node->left && node->right;
}

// Whether || or && is decided by its left operand alone, a number: && by 0,
// || by anything else (NaN != 0 is true, so NaN decides || and not &&).
bool DecidedByLeft(const CmdNode* node, CmdValue& left)
{
    if ((node->kind != kKindOr && node->kind != kKindAnd) || !left.IsScalarKind())
        return false;
    const double* x = left.NumberAddress();
    if (!x)
        return false;
    return node->kind == kKindAnd ? *x == 0 : *x != 0;
}

// The chain ending in node, from its innermost left operand outwards: each
// link's left operand is the cell its inner link's operator wrote, its right
// operand is evaluated next, and the cells are let go after each operator,
// just as the recursion would do it, link by link.
void EvaluateChain(CmdValue& result, const CmdNode* node)
{
    std::vector<const CmdNode*> links;
    const CmdNode* inner = node;
    for (; IsChainLink(inner); inner = inner->left)
        links.push_back(inner);
    ArgCells first(2);
    ArgCells second(2);
    ArgCells* cells = &first;
    ArgCells* next = &second;
    CmdEvaluate((*cells)[0], inner);
    for (size_t i = links.size(); i-- > 0;) {
        const CmdNode* link = links[i];
        CmdValue& out = i == 0 ? result : (*next)[0];
        if (DecidedByLeft(link, (*cells)[0])) {
            // The right operand is not evaluated, as the recursion decides.
            out.Assign((*cells)[0]);
        } else {
            CmdEvaluate((*cells)[1], link->right);
            out.SetNumber(0);
            CmdCallHandler(out, link->row, cells->Data(), 2);
        }
        (*cells)[0].Reset();
        (*cells)[1].Reset();
        std::swap(cells, next);
    }
}

// A statement list (a, b, c): every item in order, the value of the last.
void EvaluateStatements(CmdValue& result, const CmdNode* node)
{
    std::vector<const CmdNode*> items;
    FlattenInto(node, items);
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        CmdValue dropped;
        CmdEvaluate(dropped, items[i]);
        dropped.Reset();
    }
    CmdEvaluate(result, items.back());
}

}  // namespace

void CmdEvaluate(CmdValue& result, const CmdNode* node)
{
    DepthGuard depth;
    if (IsLeaf(node)) {
        result.Assign(node->value);
        return;
    }
    if (node->kind == CMD_NODE_FIXED && node->row == kCmdRowOmitted) {
        result.Assign(node->value);
        return;
    }
    if (IsComma(node)) {
        EvaluateStatements(result, node);
        return;
    }
    if (IsChainLink(node) && IsChainLink(node->left)) {
        EvaluateChain(result, node);
        return;
    }
    if (node->kind == CMD_NODE_COLUMN)
        result.Assign(node->value);
    else
        result.SetNumber(0);

    // The operands on the right, in a small inline list: evaluating a
    // formula allocates nothing for its operators and short calls.
    RightItems rightItems(node);
    const size_t leftCount = node->left ? 1 : 0;
    const size_t count = leftCount + rightItems.Size();
    if (count == 0) {
        CmdCallHandler(result, node->row, nullptr, 0);
        return;
    }
    ArgCells cells(count);
    if (node->left)
        CmdEvaluate(cells[0], node->left);
    if (count == 2 && DecidedByLeft(node, cells[0])) {
        result.Assign(cells[0]);
        return;
    }
    for (size_t i = rightItems.Size(); i-- > 0;)
        CmdEvaluate(cells[leftCount + i], rightItems[i]);
    CmdCallHandler(result, node->row, cells.Data(), static_cast<int32_t>(count));
}
