// Recursive-descent parser of the command language: one function per binding
// strength of the operator table. Builds the tree of CmdNodes from a
// tokenizer's tokens and carries out what is decided while parsing:
// declarations (VAR, HANDLE), ISDEF and UNDEF, arity and call-form checks,
// object notation, omitted arguments and the folding of constants.
#pragma once

#include <cstdint>
#include <vector>

class CmdSession;
class CmdTokenizer;
struct CmdNode;

class CmdParser {
public:
    // Deepest nesting of parentheses, calls, prefix operators and chained
    // assignments; deeper text is error 2, so no input exhausts the stack.
    static constexpr int kMaxDepth = 256;

    // Parses with the running session's node pool (AnyError "Interner
    // Fehler (1)" when no session is running).
    explicit CmdParser(CmdTokenizer& tokenizer);

    // A whole program text: assignment expressions separated by commas.
    CmdNode* ParseStatements();
    // A formula: one expression at the level of ||, without commas and
    // without assignment.
    CmdNode* ParseFormula();

private:
    CmdNode* Finish(CmdNode* root);
    CmdNode* StatementList();
    CmdNode* Assignment();
    CmdNode* Binary(uint32_t strength);
    CmdNode* Unary();
    CmdNode* Postfix();
    CmdNode* Primary(CmdNode* object);
    CmdNode* Call(CmdNode* object);
    // Arguments up to the closer; empty places become omitted arguments.
    bool ArgumentList(char closer, std::vector<CmdNode*>& items);
    CmdNode* Chain(const std::vector<CmdNode*>& items);

    // Declarations (CmdParserDecl.cpp).
    CmdNode* Declaration();
    CmdNode* IsDef();
    CmdNode* Undef();
    CmdNode* DeclareNames(bool handle);

    CmdNode* Node(uint32_t kind, int32_t row, CmdNode* left = nullptr, CmdNode* right = nullptr);
    CmdNode* Constant(double value);
    CmdNode* Omitted();
    bool Failed() const;
    CmdNode* Fail(int32_t code);
    bool IsOperator(const char* text) const;

    // Counts the nesting for the lifetime of one recursive call.
    struct DepthGuard {
        explicit DepthGuard(CmdParser& p) : parser(p) { ++parser.depth_; }
        ~DepthGuard() { --parser.depth_; }
        bool TooDeep() const { return parser.depth_ > kMaxDepth; }
        CmdParser& parser;
    };

    CmdTokenizer& t_;
    CmdSession& session_;
    int depth_ = 0;
};
