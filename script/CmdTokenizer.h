// The tokenizer of the command language: reads names, numbers, strings and
// operators from an upper-cased copy of a program text, classifies names by
// the symbol-table section they belong to, keeps the first parse error and
// formats the syntax-error message with an excerpt of the text.
#pragma once

#include <cstdint>
#include <string>

// Token types; an operator's type is its binding strength (3 to 18).
enum CmdTokenType : uint32_t {
    CMD_TOKEN_NONE = 0,       // an unknown character or too long a name: error set
    CMD_TOKEN_END = 1,
    CMD_TOKEN_NAME = 2,       // a name in no section of the table
    CMD_TOKEN_FIXED = 19,     // constant, keyword, THIS, V0..V9, bound column row
    CMD_TOKEN_NUMBER = 20,
    CMD_TOKEN_USERVAR = 21,
    CMD_TOKEN_USERFUNC = 22,
    CMD_TOKEN_BUILTIN = 23,
    CMD_TOKEN_STRING = 24,
    CMD_TOKEN_COLUMN = 27,    // X<n>, Y<n> or Z<n> that is not a symbol
};

// Parse-error codes; 0 in the tokenizer's error field means no error.
enum CmdParseError : int32_t {
    CMD_PERR_INTERNAL = 0,        // "Interner Fehler (1)"
    CMD_PERR_TABLE_FULL = 1,      // "Zu viele Einträge in der Symboltabelle"
    CMD_PERR_UNKNOWN_EXPR = 2,    // "Unbekannter Ausdruck"
    CMD_PERR_UNKNOWN_CHAR = 3,    // "Unbekanntes Zeichen"
    CMD_PERR_OPERATOR = 4,        // "Operator erwartet"
    CMD_PERR_CLOSE_PAREN = 5,     // "')' erwartet (zu viele Parameter?)"
    CMD_PERR_UNKNOWN_SYMBOL = 6,  // "Unbekanntes Symbol"
    CMD_PERR_FUNCTION = 7,        // "Funktion erwartet"
    CMD_PERR_OPEN_PAREN = 8,      // "'(' erwartet"
    CMD_PERR_MORE_PARAMS = 9,     // "Weitere(r) Parameter erwartet"
    CMD_PERR_CLOSE_BRACKET = 10,  // "']' erwartet"
    CMD_PERR_NAME_TOO_LONG = 11,  // "Der Bezeichner ist zu lang"
    CMD_PERR_NAME_IN_USE = 12,    // "Der Bezeichner wird schon verwendet"
    CMD_PERR_NO_OBJECT_HERE = 13, // "OO-Notation ist an dieser Stelle nicht möglich"
    CMD_PERR_OBJECT_ONLY = 14,    // "Diese Funktion kann nur auf Objekte angewandt werden"
    CMD_PERR_NAME_EXPECTED = 15,  // "Bezeichner erwartet"
    CMD_PERR_INVALID_NAME = 16,   // "Kein gültiger Bezeichner"
    CMD_PERR_TOO_DEEP = 17,       // "Der Ausdruck ist zu tief verschachtelt"
};

// German text of a parse-error code ("Interner Fehler (1)" for unknown codes).
const char* CmdParseErrorText(int32_t code);

// Upper-cases n bytes of UTF-8 text in place by the Windows-1252 rules: a-z,
// the accented letters (ä to Ä ...), š, œ, ž and ÿ; every mapping keeps the
// byte length, so positions stay the same, and no sequence is split.
void CmdUpperCase(char* text, int32_t n);

class CmdTokenizer {
public:
    static constexpr int kTokenTextSize = 16;
    static constexpr int kMaxNameLength = 15;

    // Takes the first n bytes (the whole text when n is not between 1 and its
    // length), drops trailing white space and semicolons and keeps an
    // upper-cased copy.
    void SetText(const char* text, int32_t n);
    // Reads the next token and returns its type.
    uint32_t Next();
    // The next character after white space (of a pushed-back token: its first).
    char PeekChar();
    bool Accept(char c);
    void Consume();
    void PushBack();
    bool AtEnd() const;
    // Records the code unless an error is recorded already.
    void SetError(int32_t code);
    // Formats "\nSyntaxfehler:  ..." with an excerpt of the unchanged text;
    // false when no error is recorded.
    bool ErrorText(std::string& out, const char* text) const;
    // Looks up the content of the current string token like a name (at most
    // 15 characters, else 0); the content becomes the token text.
    int32_t LookupStringName();
    // n when the token text is X, Y or Z followed by decimal digits only, else -1.
    int32_t ColumnNumber() const;
    bool IsVarKeyword() const;
    void Reset();

    uint32_t Type() const { return type_; }
    int32_t Row() const { return row_; }
    const char* TokenText() const { return tokenText_; }
    double Number() const { return number_; }
    // String position behind the opening quote, or column number.
    int32_t IntValue() const { return intValue_; }
    int32_t Error() const { return error_; }
    int32_t TokenStart() const { return tokenStart_; }
    int32_t Position() const { return position_; }
    const std::string& Text() const { return text_; }

private:
    void SkipBlanks();
    uint32_t ReadNumber();
    uint32_t ReadName();
    uint32_t ReadOperator();
    uint32_t Fail(int32_t code);
    char At(int32_t i) const { return i < Length() ? text_[static_cast<size_t>(i)] : '\0'; }
    int32_t Length() const { return static_cast<int32_t>(text_.size()); }

    uint32_t type_ = CMD_TOKEN_NONE;
    int32_t row_ = 0;
    char tokenText_[kTokenTextSize] = {};
    double number_ = 0;
    int32_t intValue_ = 0;
    std::string text_;
    int32_t position_ = 0;
    int32_t error_ = 0;
    int32_t tokenStart_ = 0;
    bool pushedBack_ = false;
};
