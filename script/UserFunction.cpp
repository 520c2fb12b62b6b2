// Compiling and evaluating user functions (see UserFunction.h).
#include "script/UserFunction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "base/ArryOp.h"
#include "base/Errors.h"
#include "script/CmdEvaluator.h"
#include "script/CmdNode.h"
#include "script/CmdParser.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace {

// Turns a formula text into a statement tree, checks it, and evaluates it on single numbers or
// whole arrays. Compile first translates the text as a trial through Check, then for good through
// SetText. Translate declares the predeclared variables in the global symbol table, parses the
// statements, collects the remaining variables as parameters and binds the tree's leaves. Argument
// leaves are pointed at the caller's data at each evaluation, while parameter leaves point into
// params_.values, so new parameter values need no new translation. The tree's nodes belong to a
// session, which must live as long as the tree is used.
const char kUserFunctionException[] = "Ausnahmefehler";
// Reported by Translate when the test point gives one result as a number and another as a
// one-element array.
const char kScalarArrayText[] =
    "Unterschiedliches Ergebnis für Skalare und Felder!\n\n(Mögliche Ursachen sind fehlende Zuweisung an die "
    "Ergebnisvariable, Rundungsfehler bzw. fehlende\n Signifikanz, nicht korrekt initialisierte Variable oder "
    "unerlaubte Zugriffe auf Feld-Elemente.)";

bool IsBlankText(const char* text)
{
    // A null text counts as blank. The cast is needed because isspace is undefined for negative
    // char values.
    for (; text && *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

bool IsWordChar(char c)
{
    // The underscore belongs to a word, so a search for A does not stop at A_.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(const std::string& text)
{
    std::string out = text;
    // Works byte by byte and keeps the length, so a position found in the result is also valid in
    // the original; TakeParameters depends on that.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Skips blank space and "//" comments from p.
size_t SkipSpace(const std::string& text, size_t p)
{
    for (;;) {
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
            ++p;
        // p may equal the text's length here, which compare allows; a larger p would throw.
        if (text.compare(p, 2, "//") != 0)
            return p;
        // The line end is left for the next round, which skips it as blank space and looks for a
        // further comment.
        while (p < text.size() && text[p] != '\r' && text[p] != '\n')
            ++p;
    }
}

// Runs a statement tree, catching what it throws into error.
bool Evaluate(const CmdNode* root, std::string& error)
{
    try {
        CmdValue cell;
        CmdEvaluate(cell, root);
        // The statement's own value is dropped; what counts is what the tree has assigned to its
        // variables.
        cell.ReleaseTemp();
        return true;
    } catch (const AnyError& e) {
        error = e.Message();
    } catch (...) {
        error = kUserFunctionException;
    }
    return false;
}

// The user rows are written back on every way out of a compilation.
class UserRowsGuard {
public:
    UserRowsGuard() : snapshot_(Sections().uis, Sections().uie)
    {
        // The snapshot is taken in the initializer, before this reset, so the destructor brings
        // back the rows as they were before the compilation.
        CmdResetLocals(Sections().uis, Sections().uie);
    }
    ~UserRowsGuard() { snapshot_.Restore(); }
    UserRowsGuard(const UserRowsGuard&) = delete;
    UserRowsGuard& operator=(const UserRowsGuard&) = delete;

    static const CmdSections& Sections() { return CmdSymbolTable::Global().Sections(); }

private:
    CmdSymbolSnapshot snapshot_;
};

}  // namespace

// --- UserParamBlock ---

UserParamBlock::UserParamBlock(int32_t capacity)
{
    if (capacity > 0)
        Reserve(capacity);
}

void UserParamBlock::Reserve(int32_t n)
{
    // Earlier contents are discarded and count goes back to 0, so the caller sets count
    // afterwards. A negative size is treated as 0.
    const size_t size = static_cast<size_t>(std::max(n, 0));
    values.assign(size, 0.0);
    flags.assign(size, 0);
    names.assign(size, {});
    count = 0;
}

void UserParamBlock::CopyValuesAndFlags(const UserParamBlock& source)
{
    // The three vectors grow together and never shrink here. Names are not copied: the target
    // keeps its own, and added places get empty ones.
    if (values.size() < static_cast<size_t>(source.count)) {
        values.resize(static_cast<size_t>(source.count));
        flags.resize(static_cast<size_t>(source.count));
        names.resize(static_cast<size_t>(source.count));
    }
    count = source.count;
    std::copy_n(source.values.begin(), count, values.begin());
    std::copy_n(source.flags.begin(), count, flags.begin());
}

void UserParamBlock::LoadValues(const double* buffer)
{
    // The buffer must hold at least count values.
    std::copy_n(buffer, count, values.begin());
}

void UserParamBlock::StoreValues(double* buffer) const
{
    std::copy_n(values.begin(), count, buffer);
}

// --- UserFunctionCode ---

UserFunctionCode::UserFunctionCode() = default;

UserFunctionCode::~UserFunctionCode()
{
    Free();
}

void UserFunctionCode::Free()
{
    // The pointers into the tree are dropped along with the session that owns its nodes. error_ is
    // left alone, so a message can still be read after the code is gone.
    root_ = nullptr;
    elementwiseRoot_ = nullptr;
    argLeaves_.clear();
    session_.reset();
}

bool UserFunctionCode::Run()
{
    if (!root_) {
        error_ = "Die Funktion konnte nicht ausgeführt werden!";
        return false;
    }
    CmdSessionScope scope(session_.get());
    return Evaluate(root_, error_);
}

bool UserFunctionCode::EvalScalar(double* x, double* y)
{
    if (root_) {
        // Slot 0 reads x and any other slot uses y. The addresses are set anew at each call,
        // because the caller may pass different variables.
        for (const auto& [leaf, slot] : argLeaves_)
            leaf->value.SetNumberRef(slot == 0 ? x : y);
        // When this fails, or when there is no tree, y receives x and the answer is false. Without
        // a tree Run is not called, so error_ keeps its earlier text.
        if (Run())
            return true;
    }
    *y = *x;
    return false;
}

namespace {

// Arrays of more elements are evaluated in blocks of this many, when the
// formula works element by element: the temporaries of each step then stay
// in the cache instead of passing a whole array through memory.
constexpr uint32_t kEvalBlock = 4096;

bool Listed(const char* name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

// Whether the value of every element of y depends only on the same element
// of x: arithmetic and comparisons, the one-argument functions of a number,
// numbers and the scalar parameters, and one assignment to y. The tree is
// walked with a list of its pending nodes, not by recursion: a formula of
// many thousand terms is a chain as deep as it is long.
bool IsElementwise(const CmdNode* root, const std::vector<std::pair<CmdNode*, int32_t>>& leaves)
{
    // The argument leaves, sorted for lookup: a long formula has one per use of x.
    std::vector<std::pair<const CmdNode*, int32_t>> bound(leaves.begin(), leaves.end());
    // Sorting allows a binary search per node instead of a pass over all argument leaves.
    std::sort(bound.begin(), bound.end());
    auto slotOf = [&bound](const CmdNode* node) {
        // INT32_MIN sorts before every slot, so the search lands on the node's own entry if there
        // is one. The answer -1 means that the node is no argument.
        const auto at = std::lower_bound(bound.begin(), bound.end(), std::pair<const CmdNode*, int32_t>(node, INT32_MIN));
        return at != bound.end() && at->first == node ? at->second : -1;
    };
    const CmdSymbolTable& table = CmdSymbolTable::Global();
    std::vector<const CmdNode*> pending{root};
    while (!pending.empty()) {
        const CmdNode* node = pending.back();
        pending.pop_back();
        // Missing children and argument leaves are fine. Reading y on the right passes too, as it
        // concerns the same element.
        if (!node || slotOf(node) >= 0)
            continue;
        // A node without a valid row gets an empty name, which matches none of the lists below.
        const char* name = table.IsRow(node->row) ? table.Row(node->row).name : "";
        switch (node->kind) {
        case CMD_NODE_NUMBER:
        case CMD_NODE_BOUND:
            // A bound node that is not an argument stands for a scalar; with children it would be
            // more than a plain value.
            if (node->left || node->right)
                return false;
            continue;
        case CMD_NODE_COMMA: break;
        case CMD_NODE_ASSIGN:
            // Only a plain "=" with y on the left is accepted. The left side needs no further
            // walk, the right side does.
            if (slotOf(node->left) != 1 || std::strcmp(name, "=") != 0)
                return false;
            pending.push_back(node->right);
            continue;
        case CMD_NODE_CALL:
            // A unary minus is also a call node, so it is let through before the names are
            // compared.
            if (!node->IsUnaryMinus() &&
                !Listed(name, {"EXP", "LN", "LOG", "SQR", "SQRT", "SIN", "COS", "TAN", "SINH", "COSH", "TANH",
                               "ASIN", "ACOS", "ATAN", "ERF", "ERFC", "SIGNUM", "FIX", "CEIL", "FLOOR"}))
                return false;
            break;
        default:
            // Kind and name must both fit. Anything unknown makes the formula count as not
            // elementwise, which costs only speed: EvalArray then evaluates the arrays whole.
            if (node->kind < 6 || node->kind > 17 ||
                !Listed(name, {"+", "-", "*", "/", "%", "**", "==", "!=", "<", ">", "<=", ">="}))
                return false;
        }
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
    return true;
}

// A one-dimensional Double array whose elements fill its block.
bool IsWholeVector(const Arry& a)
{
    // RunBlocks addresses elements by a plain start and count, so arrays with further dimensions,
    // fixed or narrowed ones, or other element types take the other path.
    return a.Rank() == 1 && a.ElemType() == ArryElemType::Double && a.GetFixedDimCount() == 0 &&
           a.CountNarrowedDims() == 0;
}

}  // namespace

bool UserFunctionCode::IsElementwise() const
{
    if (!root_)
        return false;
    // Asked at every pass of a fit: the answer is kept for the tree it was found for.
    if (elementwiseRoot_ != root_) {
        // The leading :: is required, as the bare name would find this member instead of the free
        // function.
        elementwise_ = ::IsElementwise(root_, argLeaves_);
        // The answer is tied to the tree's address. Since a later tree may get the same address,
        // Free and Translate clear this pointer.
        elementwiseRoot_ = root_;
    }
    return elementwise_;
}

bool UserFunctionCode::RunBlocks(Arry& x, Arry& y)
{
    const uint32_t n = x.GetSize1D();
    Arry xv, yv;
    // The leaves are bound once, to the two local views; the loop then only moves the views along.
    for (const auto& [leaf, slot] : argLeaves_)
        leaf->value.SetArray(CmdValueKind::ArrayVar, slot == 0 ? &xv : &yv);
    bool ok = true;
    // For 10000 elements the blocks hold 4096, 4096 and 1808. The loop ends at the first block
    // that fails; blocks already written to y are then overwritten by EvalArray's fallback.
    for (uint32_t start = 0; ok && start < n; start += kEvalBlock) {
        const uint32_t count = std::min(kEvalBlock, n - start);
        // The view starts again from the full array each time, so that start counts from its
        // beginning and not from the previous block.
        xv.Assign(x, ArryCopyMode::Share);
        xv.NarrowDimArgs(start, count, 1, 0);
        yv.Assign(y, ArryCopyMode::Share);
        yv.NarrowDimArgs(start, count, 1, 0);
        ok = Run();
    }
    // The views end with this function, so the leaves must let go of them on success and on
    // failure.
    for (const auto& [leaf, slot] : argLeaves_)
        leaf->value.SetEmpty(CmdValueKind::Number);
    return ok;
}

bool UserFunctionCode::EvalArray(Arry& x, Arry& y)
{
    if (root_) {
        bool ok;
        // Blocks are used only for long vectors of equal length. If x and y shared a buffer,
        // writing one block could change x values that a later block still has to read.
        if (x.GetElemCount() > kEvalBlock && IsWholeVector(x) && IsWholeVector(y) &&
            x.GetSize1D() == y.GetSize1D() && !x.SharesBuffer(y) && IsElementwise()) {
            ok = RunBlocks(x, y);
        } else {
            for (const auto& [leaf, slot] : argLeaves_)
                leaf->value.SetArray(CmdValueKind::ArrayVar, slot == 0 ? &x : &y);
            ok = Run();
            // The leaves never keep the caller's arrays beyond the call.
            for (const auto& [leaf, slot] : argLeaves_)
                leaf->value.SetEmpty(CmdValueKind::Number);
        }
        if (ok)
            return true;
    }
    try {
        // The fallback matches EvalScalar: y becomes a copy of x. If the copy itself throws, its
        // message replaces the one from the evaluation.
        y.CopyValues(x);
    } catch (const AnyError& e) {
        error_ = e.Message();
    }
    return false;
}

// --- UserFunction ---

UserFunction::UserFunction(const UserFuncVarList* variables, int32_t capacity)
    : params_(capacity), variables_(variables)
{
}

UserFunction::~UserFunction() = default;

bool UserFunction::Compile(const char* text, bool keepParameters)
{
    // The trial touches neither the present text nor the parameters nor the code, so a faulty text
    // leaves a working function in place. Blank text fails here, although SetText accepts it.
    const int32_t n = Check(text, nullptr, false);
    if (n < 0)
        return false;
    // The parameter count from the trial is handed on, so SetText can refuse to keep values when
    // the number differs. 0 means that nothing is kept.
    return SetText(text, keepParameters ? n : 0);
}

int32_t UserFunction::TakeParameters(int32_t firstRow, int32_t n, bool countOnly)
{
    CmdSymbolTable& table = CmdSymbolTable::Global();
    int32_t total = 0;
    int32_t k = 0;
    for (int32_t i = firstRow; i < firstRow + n; ++i) {
        const CmdSymbol& row = table.Row(i);
        if (row.IsFree())
            continue;
        // All types are checked in this first pass, before anything is stored, so a refusal leaves
        // params_ unchanged.
        if (row.value.RawKind() > 2) {
            code_.error_ = "Ungültiger Parametertyp!";
            return -1;
        }
        ++total;
        // A name ending in an underscore counts as a parameter but not among the fit parameters.
        if (row.name[std::strlen(row.name) - 1] != '_')
            ++k;
    }
    // A trial ends here and leaves params_ alone.
    if (countOnly)
        return total;
    params_.Reserve(total);
    params_.count = total;
    fitCount_ = k;
    // Reads text_, so SetText has to store the new text before it translates.
    const std::string upper = Upper(text_);
    int32_t nextFit = 0;
    // Fit parameters come first and the others follow. The rows A, B_ and C give k = 2 and the
    // places 0, 2 and 1.
    int32_t nextOther = k;
    for (int32_t i = firstRow; i < firstRow + n; ++i) {
        CmdSymbol& row = table.Row(i);
        if (row.IsFree())
            continue;
        const size_t length = std::strlen(row.name);
        const int32_t index = row.name[length - 1] != '_' ? nextFit++ : nextOther++;
        // The start value is the one in the symbol row, where an evaluated declaration has already
        // left it.
        params_.values[static_cast<size_t>(index)] = *row.value.OwnNumber();
        params_.flags[static_cast<size_t>(index)] = 1;
        // The user's letter case, from the first whole-word occurrence.
        for (size_t at = upper.find(row.name, 1); at != std::string::npos; at = upper.find(row.name, at + 1)) {
            // The search begins at position 1, so at - 1 is a valid index. In "y=max+a*x" the A at
            // 3 is passed over because it stands between word characters; the one at 6 is taken.
            const bool before = IsWordChar(upper[at - 1]);
            const bool after = at + length < upper.size() && IsWordChar(upper[at + length]);
            if (!before && !after) {
                // Only the letter case changes, so the length and the terminating zero stay.
                // BindLeaf later compares this spelling with the stored name, so both must agree.
                std::memcpy(row.name, text_.data() + at, length);
                break;
            }
        }
        std::array<char, UserParamBlock::kNameSize>& name = params_.names[static_cast<size_t>(index)];
        name = {};
        // The array was cleared just before and at most size - 1 characters are copied, so the
        // name stays terminated.
        std::memcpy(name.data(), row.name, std::min(length, name.size() - 1));
    }
    return total;
}

// Visits every node and stops at the first leaf that BindLeaf refuses.
bool UserFunction::BindVariables(CmdNode* root, int mode)
{
    // A list of pending nodes rather than recursion: the tree of a long
    // formula is as deep as the formula has terms.
    std::vector<CmdNode*> pending{root};
    while (!pending.empty()) {
        CmdNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        pending.push_back(node->left);
        pending.push_back(node->right);
        if (!BindLeaf(node, mode))
            return false;
    }
    return true;
}

// Mode 0 only checks that a leaf can be bound. Mode 1 binds parameters to their symbol rows for
// the test, and mode 2 binds them to params_ for lasting use.
bool UserFunction::BindLeaf(CmdNode* node, int mode)
{
    // A bound leaf keeps its symbol row, so a tree bound for the test is
    // bound again for good.
    if (node->kind != CMD_NODE_USERVAR && node->kind != CMD_NODE_DECLARED && node->kind != CMD_NODE_BOUND)
        return true;
    CmdSymbol& row = CmdSymbolTable::Global().Row(node->row);
    const int32_t predeclared = variables_ ? variables_->count : 0;
    // The predeclared variables are declared first, from firstRow_ on, so the distance from that
    // row is the argument's slot.
    const int32_t slot = node->row - firstRow_;
    const bool argument = slot >= 0 && slot < predeclared;
    // Anything other than an argument must be a scalar; this is how a variable declared as
    // something else is found.
    if (!argument && row.value.Kind() != CmdValueKind::NumberRef)
        return false;
    if (mode == 0)
        return true;
    node->kind = CMD_NODE_BOUND;
    if (argument) {
        // An argument gets no value here, only an entry in the list through which each evaluation
        // sets its address.
        code_.argLeaves_.emplace_back(node, slot);
        return true;
    }
    if (mode == 1) {
        // Valid only while the compilation's symbol rows exist, which is enough for the test.
        node->value.SetNumberRef(row.value.OwnNumber());
        return true;
    }
    // Looked up by name, because the order in params_ differs from that of the rows.
    for (int32_t i = 0; i < params_.count; ++i) {
        if (std::strcmp(params_.names[static_cast<size_t>(i)].data(), row.name) == 0) {
            // The leaf points straight into the vector, so LoadValues takes effect at the next
            // evaluation. The vector must therefore not be reallocated while this tree is in use.
            node->value.SetNumberRef(&params_.values[static_cast<size_t>(i)]);
            return true;
        }
    }
    // A variable that is no parameter keeps its present value as a constant, since its row is
    // restored after the compilation.
    node->value.SetNumber(*row.value.OwnNumber());
    return true;
}

// Returns the number of parameters, or -1 with the reason in code_.error_.
int32_t UserFunction::Translate(const char* source, bool trial, double* testPoint)
{
    // A translation for good gives up the old code at once, so after a failure there is no code to
    // run.
    if (!trial)
        code_.Free();
    std::string& error = code_.error_;
    error.clear();
    // The tree's nodes come from a session of this compilation; the kept
    // code (of a trial) keeps its own.
    auto session = std::make_unique<CmdSession>(nullptr, nullptr);
    CmdSessionScope scope(session.get());
    std::vector<std::pair<CmdNode*, int32_t>> keptLeaves;
    // The kept code's leaves are set aside so that binding the new tree cannot mix the two lists;
    // a trial swaps them back at the end.
    std::swap(keptLeaves, code_.argLeaves_);
    CmdNode* root = nullptr;
    int32_t result = -1;
    {
        // The rows are restored when this block ends, so every step that reads or binds them has
        // to stay inside it.
        UserRowsGuard rows;
        const CmdSections& s = CmdSymbolTable::Global().Sections();
        // BindLeaf computes argument slots from this row, so it is set before anything is bound.
        firstRow_ = s.uis + 1;
        const int32_t predeclared = variables_ ? variables_->count : 0;
        for (int32_t i = 0; i < predeclared; ++i) {
            if (variables_->names[i] && variables_->names[i][0])
                CmdDeclareVariable(Upper(variables_->names[i]).c_str(), CmdValueKind::NumberRef);
        }
        const std::string text = source ? source : "";
        size_t p = 0;
        bool met = false;
        while (error.empty()) {
            p = SkipSpace(text, p);
            // Empty statements are skipped, so a trailing semicolon is allowed.
            while (p < text.size() && text[p] == ';')
                p = SkipSpace(text, p + 1);
            if (p >= text.size()) {
                if (!met)
                    error = "Funktionsdefinition fehlt!";
                break;
            }
            // Declarations may come before the function, but nothing may follow it except blank
            // space, comments and semicolons.
            if (met) {
                error = "Nach der Funktion darf keine weitere Anweisung (nach einem Strichpunkt) folgen!";
                break;
            }
            const size_t semicolon = text.find(';', p);
            const size_t end = semicolon == std::string::npos ? text.size() : semicolon;
            const std::string statement = text.substr(p, end - p);
            p = end;
            CmdTokenizer tokenizer;
            tokenizer.SetText(statement.c_str(), static_cast<int32_t>(statement.size()));
            CmdNode* tree = nullptr;
            try {
                CmdParser parser(tokenizer);
                tree = parser.ParseStatements();
            } catch (const AnyError& e) {
                error = e.Message();
                break;
            }
            // The parser reports an error either by throwing or by returning no tree; in the
            // second case the tokenizer supplies the text.
            if (!tree) {
                tokenizer.ErrorText(error, statement.c_str());
                if (error.empty())
                    error = kUserFunctionException;
                break;
            }
            // The parser has used up the first tokenizer, so a second one reads the leading word
            // to tell a declaration from the function.
            CmdTokenizer first;
            first.SetText(statement.c_str(), static_cast<int32_t>(statement.size()));
            first.Next();
            if (first.IsVarKeyword()) {
                // Declarations run at once, so that their start values are in the rows when
                // TakeParameters reads them. An error ends the loop through its condition.
                Evaluate(tree, error);
                continue;
            }
            met = true;
            root = tree;
            const int32_t used = CmdSymbolTable::Global().UsedVariableRows();
            // The predeclared variables hold the first rows in use; the rows after them are the
            // parameters.
            result = TakeParameters(firstRow_ + predeclared, used - predeclared, trial);
            if (result < 0 && error.empty())
                error = "Ungültiger Parametertyp!";
        }
        if (error.empty() && testPoint) {
            // The trial tree stands in for the kept one while it is
            // evaluated; the swaps hand the kept tree back afterwards.
            code_.elementwiseRoot_ = nullptr;
            // Mode 1 takes the start values from the symbol rows, so the test does not need
            // params_, which a trial has not filled.
            BindVariables(root, 1);
            std::swap(code_.root_, root);
            std::unique_ptr<CmdSession> own = std::move(code_.session_);
            // The session moves along with the tree because Run evaluates in code_.session_. The
            // session object itself stays where it is, so the scope above remains valid.
            code_.session_ = std::move(session);
            double x = testPoint[0];
            double y = 0;
            // error refers to code_.error_, so a failed evaluation also makes the translation
            // fail, and the test result falls back to x.
            if (!code_.EvalScalar(&x, &y)) {
                testPoint[1] = x;
            } else {
                testPoint[1] = y;
                Arry xs;
                xs.Init1D(ArryElemType::Double, 1);
                reinterpret_cast<double*>(xs.Data())[0] = x;
                Arry ys;
                ys.Init1D(ArryElemType::Double, 1);
                if (code_.EvalArray(xs, ys)) {
                    const double z = reinterpret_cast<double*>(ys.Data())[0];
                    // The results must be exactly equal, and a NaN on either side is reported as
                    // well.
                    if (z != y || std::isnan(z) || std::isnan(y))
                        error = kScalarArrayText;
                }
            }
            // Handed back in the reverse order, so that root is again this compilation's tree and
            // code_ has its former tree and session.
            session = std::move(code_.session_);
            code_.session_ = std::move(own);
            std::swap(code_.root_, root);
            code_.elementwiseRoot_ = nullptr;
            // These entries belong to the test binding; binding for good collects them again.
            code_.argLeaves_.clear();
        }
        if (trial) {
            // Without a test point a trial only checks that the leaves can be bound, and changes
            // no node.
            if (error.empty() && !testPoint && !BindVariables(root, 0))
                error = "Variable dürfen nur als Skalare deklariert werden!";
        } else if (error.empty()) {
            code_.argLeaves_.clear();
            BindVariables(root, 2);
            // Tree and session are stored together; otherwise the nodes would go with the local
            // session when the function returns.
            code_.root_ = root;
            code_.session_ = std::move(session);
        }
    }
    if (trial)
        std::swap(keptLeaves, code_.argLeaves_);
    return error.empty() ? result : -1;
}

int32_t UserFunction::Check(const char* text, double* testPoint, bool requireText)
{
    // A given text is only tried out, while null stands for the stored text and compiles it for
    // good.
    const char* subject = text ? text : text_.c_str();
    // With requireText set, blank text is no error: it has 0 parameters, and the test point gives
    // y = x. Otherwise Translate reports the missing definition.
    if (requireText && IsBlankText(subject)) {
        if (!text) {
            text_.clear();
            code_.Free();
        }
        if (testPoint)
            testPoint[1] = testPoint[0];
        return 0;
    }
    // For the stored text this also fills params_ again with the start values from the text.
    return text ? Translate(text, true, testPoint) : Translate(text_.c_str(), false, testPoint);
}

bool UserFunction::SetText(const char* text, int32_t keepCount)
{
    const int32_t old = params_.count;
    UserParamBlock saved;
    const bool keep = keepCount > 0 && old > 0;
    if (keep) {
        // Refused before anything is changed, so text, code and parameters all stay.
        if (keepCount != old) {
            code_.error_ = "Parameter können nur dann übernommen werden, wenn sich ihre Anzahl nicht ändert!";
            return false;
        }
        // Saved first, because Translate overwrites params_ with the start values of the new text.
        saved.CopyValuesAndFlags(params_);
    }
    text_ = text ? text : "";
    state_ |= 1;
    if (!IsBlankText(text_.c_str())) {
        // On failure the new text stays stored, but the previous code is already gone.
        if (Translate(text_.c_str(), false, nullptr) < 0)
            return false;
    } else {
        text_.clear();
        code_.Free();
    }
    const int32_t now = params_.count;
    // Values are carried over by position, not by name: if a = 2 and b = 3 become c and d, these
    // start with 2 and 3.
    if (now == old && keep) {
        params_.CopyValuesAndFlags(saved);
    } else if (now != old) {
        for (int32_t i = 0; i < now; ++i)
            params_.flags[static_cast<size_t>(i)] |= 1;
    }
    return true;
}

bool UserFunction::SetFree(int32_t index, bool free)
{
    if (index < 0 || index >= params_.count)
        return false;
    uint16_t& flag = params_.flags[static_cast<size_t>(index)];
    const uint16_t before = flag;
    // Only bit 0 is changed and the other flag bits stay. The answer tells whether this made a
    // difference, so setting the same state twice gives false.
    flag = static_cast<uint16_t>(free ? flag | 1 : flag & ~1);
    return flag != before;
}
