// The value cell of the command language: a kind and a payload holding a
// number, a reference to a number, an array, one of four forms of string or a
// handle of a data set or window. Setters used by every built-in to write its
// result, the text form and type code of handles, and the lazy string view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Arry;

enum class CmdValueKind : int16_t {
    NumberRef = 0,       // pointer to a variable's double
    ElementRef = 1,      // pointer to one double element of an array
    Number = 2,          // the double itself
    TempArray = 3,       // array registered with the running session
    ArrayRef = 4,        // array owned elsewhere (data set, argument column, view)
    ArrayVar = 5,        // array owned by a variable's row
    Literal = 6,         // position in the running program text behind the quote
    OwnedString = 7,     // text owned by the cell
    StringVar = 8,       // text owned by a variable's row
    BorrowedString = 9,  // text owned elsewhere
    UndefHandle = 10,    // undefined object, or a column reference X<n>/Y<n>/Z<n>
    DataSet = 11,
    DataView = 12,
    Plot = 13,
    Fit = 14,
    Optics = 15,
    ImageWindow = 16,
    Omitted = 17,        // an argument that was left out
};

// A cell. Copying a cell copies it as plain data, except that an owned string
// is duplicated, so every OwnedString buffer has exactly one owner and is
// freed exactly once (by Reset, by the next setter or by the destructor).
// Variable storage (ArrayVar, StringVar) belongs to the symbol row and is
// freed only by ClearStorage (once the outermost run has ended, see
// CmdSession::Retire); temporaries belong to the running session.
class CmdValue {
public:
    CmdValue() = default;
    ~CmdValue();
    CmdValue(const CmdValue& other);
    CmdValue& operator=(const CmdValue& other);
    CmdValue(CmdValue&& other) noexcept;
    CmdValue& operator=(CmdValue&& other) noexcept;

    CmdValueKind Kind() const { return kind_; }
    // The raw 16-bit kind field; built-in rows of the symbol table keep their
    // call flags there.
    int16_t RawKind() const { return static_cast<int16_t>(kind_); }
    void SetRawKind(int16_t raw);

    // Setters; each frees an owned string held by the cell first.
    CmdValueKind SetNumber(double x);
    CmdValueKind SetFlag(bool b);
    void SetLiteral(int32_t position);
    void SetBorrowedString(const char* text);
    // n >= 0: the whole text in a buffer of at least n characters; n < 0: at
    // most -n bytes of the text, cut on a character boundary.
    void SetOwnedString(const char* text, int32_t n);
    void TakeString(std::string&& text);
    void SetStringCopy(const std::string& text);
    void Assign(const CmdValue& source);
    void SetDataSet(int32_t index);
    void SetTempArray(Arry* array);
    void ReleaseTemp();
    void Reset();
    void ClearStorage();
    void SetEmpty(CmdValueKind kind);
    void SetHandle(CmdValueKind kind, int32_t number);
    void SetHandleId(int32_t number);
    void CopyHandle(const CmdValue& source);
    void SetColumnRef(int32_t column, uint16_t axis);
    // Element address from the array's last active dimension; the array
    // pointer goes along when the source is an ArrayRef or its storage is shared.
    void SetElementRef(const CmdValue& arrayCell, const int32_t* index);

    // Cells of variables and references, as the symbol table and the
    // evaluator make them.
    void SetNumberRef(double* target);
    void SetElementRef(double* element, Arry* array);
    void SetArray(CmdValueKind kind, Arry* array);
    void SetStringVar(std::string* text);
    void SetVarRow(int16_t row) { payload_.varRow = row; }
    // A handle with every field given, as a stored variable brings it back.
    void SetHandleFields(CmdValueKind kind, int16_t row, uint16_t object, int32_t position);

    // Queries.
    double* NumberAddress();
    double Number() const { return payload_.number; }
    Arry* ArrayPtr() const { return payload_.array; }
    double* ElementPtr() const { return payload_.numberRef; }
    int32_t LiteralPosition() const { return payload_.position; }
    // The text of a string kind other than Literal, null for other kinds.
    const char* StringPtr() const;
    std::string* StringBuffer() const { return payload_.text; }
    int16_t VarRow() const { return payload_.varRow; }
    int32_t ColumnNumber() const { return payload_.position; }
    uint16_t ColumnAxis() const { return payload_.object; }

    // MathError "Zu viele Parameter!" unless the cell is Omitted.
    void CheckOmitted() const;

    bool IsScalarKind() const { return RawKind() <= 2 && RawKind() >= 0; }
    bool IsArrayKind() const;
    bool IsStringKind() const;
    bool IsHandleKind() const;
    bool IsNumericKind() const { return RawKind() >= 0 && RawKind() <= 5; }
    bool IsStaticArray(bool anyVariable) const;
    bool IsInitArray() const;
    bool IsVariable(bool numberOrArray) const;
    // How a variable's value is stored with a project: 1 in its entry
    // (numbers and handles), 2 in its entry plus a record of its own (array
    // variables and strings), 0 not at all (references, temporaries,
    // literals, borrowed texts, omitted).
    int StoreClass() const;
    int32_t HandleNumber() const;
    int TypeCode() const;
    // Appends the text form of a handle to out; other kinds leave it unchanged.
    // Window handles ask the host of the running session for number and title.
    void HandleText(std::string& out) const;

    // A symbol row's own number variable: the double stored in the cell.
    double* OwnNumber() { return &payload_.number; }

private:
    void FreeOwned();
    void CopyFrom(const CmdValue& other);

    struct Payload {
        double number = 0;               // Number; a variable row's own double
        double* numberRef = nullptr;     // NumberRef target, ElementRef element
        Arry* array = nullptr;           // array kinds; the array of an ElementRef
        std::string* text = nullptr;     // OwnedString, StringVar
        const char* borrowed = nullptr;  // BorrowedString
        int32_t position = 0;            // Literal position, data-set index, column number
        int16_t varRow = 0;              // variable row of a handle
        uint16_t object = 0;             // window id / object number, column axis
    };

    CmdValueKind kind_ = CmdValueKind::Number;
    Payload payload_;
};

// Window codes of the host (-1 to 5) and handle kinds.
CmdValueKind CmdKindOfWindowCode(int32_t code);
int32_t CmdWindowCodeOfKind(CmdValueKind kind);
bool CmdIsHandlePosition(int32_t position);
// Asks the host for the kind code of a window id and maps it as above.
CmdValueKind CmdWindowCodeToKind(int32_t windowId);
// The number the host gives a window id and the window's caption, for
// printing a handle; false (number still set) when the window has gone.
// Both are served beside the window ports (CmdWindowPorts.cpp), so the value
// type needs none of them.
bool CmdWindowLabel(int32_t windowId, long& number, std::string& caption);

// String literals: the text starts behind the opening quote at pos. A doubled
// quote is one quote; a quote, white space and another quote join the next
// literal; any other quote or the end of the text ends it.
std::string CmdLiteralText(const char* programText, int32_t pos);
// The same in a text of the given length (the running session's, which it
// measures once: measuring the text for every literal made a chain of
// literals quadratic in the program's length).
std::string CmdLiteralText(const char* programText, int32_t length, int32_t pos);
// How many source bytes the first n content bytes of the literal occupy.
int32_t CmdLiteralLength(const char* literalStart, int32_t n);
// Position behind the literal that starts at pos (behind its closing quote,
// or the end), within a text of the given length.
int32_t CmdLiteralEnd(const char* text, int32_t length, int32_t pos);

// A view of a string argument that copies nothing until a Literal is first
// needed as text. Lengths and positions count characters (UTF-8 sequences).
class CmdStringRef {
public:
    void BindLiteral(int32_t position);
    void BindText(const char* text);

    const char* Text();
    int32_t Length();
    // The n-th character's bytes, for 0 <= n < Length(); empty otherwise.
    std::string_view CharAt(int32_t n);
    // n characters from pos (pos < 0 counts from the end, clamped to 0).
    void CopyPart(std::string& out, int32_t pos, int32_t n);

private:
    std::string extracted_;
    int32_t position_ = -1;       // a bound Literal's position, or -1
    const char* text_ = nullptr;  // a bound text
    bool isExtracted_ = false;    // the Literal has been extracted
};

// Number of characters of a UTF-8 text of n bytes (bytes that do not continue
// a sequence), and the byte offset of character k (n when k is beyond).
int32_t CmdCharCount(const char* text, int32_t n);
int32_t CmdCharOffset(const char* text, int32_t n, int32_t k);
