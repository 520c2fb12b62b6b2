// Ready-made terms for the fit-function editor: the table of insertable
// model terms with their declarations, the insertion of one into the
// function text (a text with CR LF line ends, positions in bytes), and the
// timing rule that turns a selection in the term list into an insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct UserFuncInsertTable {
    // Names, ending with a null entry; the expression templates (empty for
    // the generated polynomial) and the declaration templates (null for it).
    // Each "?" stands for the parameter index chosen at insertion.
    const char* const* names;
    const char* const* expressions;
    const char* const* declarations;
    int Count() const;
};

// The program's table of eight terms.
const UserFuncInsertTable& DefaultInsertTable();

// The edit around an insertion: its text, its selection and where the caret
// ends up.
struct InsertEdit {
    std::string text;
    size_t selStart = 0;
    size_t selEnd = 0;
};

// Inserts row of the table into the edit: the selection is deleted, the
// expression piece goes to the caret (after "y = " into an empty edit,
// after " + " otherwise), the declaration piece "Var ...;" to the top. The
// result is the caret position (the start of the line of the expression).
// index is the parameter index (negative: names without one); it grows by 1
// after a declaration template when it is not negative. order is the
// polynomial's order. resultName and firstVar are the function's result
// variable ("y") and its first predeclared variable ("x").
size_t InsertTemplate(InsertEdit& edit, const UserFuncInsertTable& table, int row, int32_t& index, int order,
                      const char* resultName, const char* firstVar);

// A clock for the insertion rule, in milliseconds of elapsed time.
class InsertClock {
public:
    virtual ~InsertClock() = default;
    virtual int64_t NowMs() = 0;
};

// Elapsed time on the steady clock.
class SteadyInsertClock : public InsertClock {
public:
    int64_t NowMs() override;
};

// The term list's notices: an entry is inserted when a selection end and the
// closing of the list arrive within 200 ms of each other, in either order.
class InsertTiming {
public:
    static constexpr int64_t kWindowMs = 200;
    // The notice's code at the time now; true when the term is to be
    // inserted.
    bool Notify(int code, int64_t now);

private:
    int64_t last_ = 0;
    int previousCode_ = 0;
};
