// A function y = f(x; parameters) written in the command language: the text
// declares its parameters with VAR statements and ends with one statement
// that computes the result. It is compiled once into a parse tree whose
// parameter leaves point at the values of the function's own parameter
// block, so a fit that changes a value sees it at the next evaluation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Arry;
class CmdSession;
struct CmdNode;

// The variables that exist before the text is read: the argument first, the
// result second.
struct UserFuncVarList {
    int32_t count = 0;
    int32_t resultIndex = 0;
    const char* const* names = nullptr;
};

// The parameter vector: values, flags (bit 0: free) and names.
class UserParamBlock {
public:
    static constexpr int kNameSize = 16;

    explicit UserParamBlock(int32_t capacity = 0);
    // Room for n entries; the count becomes 0.
    void Reserve(int32_t n);
    void CopyValuesAndFlags(const UserParamBlock& source);
    // Copy count values from or into a buffer of at least count doubles.
    void LoadValues(const double* buffer);
    void StoreValues(double* buffer) const;

    int32_t count = 0;
    std::vector<double> values;
    std::vector<uint16_t> flags;
    std::vector<std::array<char, kNameSize>> names;
};

// The compiled form: the tree, the session its nodes come from and the error
// text of the last failed compilation or evaluation.
class UserFunctionCode {
public:
    UserFunctionCode();
    ~UserFunctionCode();
    UserFunctionCode(const UserFunctionCode&) = delete;
    UserFunctionCode& operator=(const UserFunctionCode&) = delete;

    // y = f(x); without code or on failure y = x and false.
    bool EvalScalar(double* x, double* y);
    // Y = f(X) element by element; without code or on failure Y takes the
    // values of X and false.
    bool EvalArray(Arry& x, Arry& y);
    // Evaluates the tree once with the arguments bound last.
    bool Run();

    bool IsCompiled() const { return root_ != nullptr; }
    // Whether each element of Y depends only on the same element of X (the
    // function may then run over a whole array in place of each point).
    bool IsElementwise() const;
    const std::string& Error() const { return error_; }
    void ClearError() { error_.clear(); }
    void SetError(const char* text) { error_ = text ? text : ""; }

private:
    friend class UserFunction;
    void Free();
    // EvalArray of a long vector block by block (the formula works element
    // by element).
    bool RunBlocks(Arry& x, Arry& y);

    CmdNode* root_ = nullptr;
    mutable const CmdNode* elementwiseRoot_ = nullptr;  // the tree elementwise_ was found for
    mutable bool elementwise_ = false;
    std::unique_ptr<CmdSession> session_;
    std::vector<std::pair<CmdNode*, int32_t>> argLeaves_;  // bound argument leaves and their slots
    std::string error_;
};

class UserFunction {
public:
    UserFunction(const UserFuncVarList* variables, int32_t capacity);
    virtual ~UserFunction();
    UserFunction(const UserFunction&) = delete;
    UserFunction& operator=(const UserFunction&) = delete;

    // A new text: a trial for its parameter count, then SetText.
    virtual bool Compile(const char* text, bool keepParameters);
    // The parameter block from the n symbol rows from firstRow on; the count,
    // or -1 with the error text set.
    virtual int32_t TakeParameters(int32_t firstRow, int32_t n, bool countOnly);

    // Compiles text (trial) or, with none, the own text; testPoint {x, y}
    // evaluates at x. Returns the parameter count, 0 or -1.
    int32_t Check(const char* text, double* testPoint, bool requireText);
    // Stores and compiles the text for good; keepCount > 0 keeps the values
    // and flags when the count stays that.
    bool SetText(const char* text, int32_t keepCount);
    // The compiler; the parameter count or -1.
    int32_t Translate(const char* text, bool trial, double* testPoint);
    // Binds the variable leaves: mode 0 checks, 1 binds to the symbol rows,
    // 2 to the parameter block (other rows become constants).
    bool BindVariables(CmdNode* root, int mode);
    bool SetFree(int32_t index, bool free);

    const std::string& Text() const { return text_; }
    // Stores a text without compiling it (a built-in fit model shows its
    // formula here); the compiled code stays as it is.
    void StoreText(const std::string& text) { text_ = text; }
    UserParamBlock& Params() { return params_; }
    const UserParamBlock& Params() const { return params_; }
    UserFunctionCode& Code() { return code_; }
    int32_t FitParameterCount() const { return fitCount_; }
    uint32_t StateFlags() const { return state_; }
    void ClearStateFlags() { state_ = 0; }

private:
    // BindVariables for one node.
    bool BindLeaf(CmdNode* node, int mode);

    std::string text_;
    UserParamBlock params_;
    UserFunctionCode code_;
    int32_t fitCount_ = 0;
    uint32_t state_ = 0;
    const UserFuncVarList* variables_;
    int32_t firstRow_ = 0;  // first predeclared row while compiling
};
