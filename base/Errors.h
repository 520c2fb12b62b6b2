// The program's exception classes: AnyError is a std::exception carrying its
// own message of at most 255 characters (cut on a character boundary), MathError
// reports failures of numeric evaluation, ArryError misuse of arrays with a
// code and its German text.
#pragma once

#include <cstdint>
#include <exception>

class Arry;

enum class ArryErrorCode : int32_t {
    Unknown = 0,          // "Unbekannter Fehler"
    BadIndex = 1,         // "Ungültiger Array-Index"
    BadDimension = 2,     // "Ungültige Array-Dimension"
    NoMemory = 3,         // "Nicht genügend Speicher"
    BadSize = 4,          // "Unzulässige Arraygröße"
    SizeMismatch = 5,     // "Ungleiche Arraygrößen"
    Not1D = 6,            // "Operation nicht zulässig für 1D-Arrays"
    Only1D = 7,           // "Operation nur für 1D-Arrays zulässig"
    BadType = 8,          // "Operation für Datentyp nicht möglich"
    TypeMismatch = 9,     // "Ungleiche Datentypen"
    ShapeMismatch = 10,   // "Arrayformen sind nicht kompatibel"
    NoPrintFn = 11,       // "Print-Funktion nicht initialisiert"
};

// German text of an array error code; "Unbekannter Fehler" for codes out of range.
const char* ArryErrorText(ArryErrorCode code);

class AnyError : public std::exception {
public:
    // At most 255 characters, counted as the stored form counts them: a
    // character of Windows-1252 text is one, other text counts its UTF-8
    // bytes. The buffer holds 255 such characters in UTF-8 (up to three
    // bytes each) and the terminator. Every text of the program fits whole;
    // records that store a message keep their own byte limits.
    static constexpr int kMessageChars = 255;
    static constexpr int kMessageSize = 3 * kMessageChars + 1;

    explicit AnyError(const char* text = nullptr);

    // The message, held by this error: valid as long as the error lives, and
    // never touched by another error (one thrown on another thread included).
    const char* what() const noexcept override { return message_; }
    const char* What() const { return message_; }

    void SetMessage(const char* text);
    const char* Message() const { return message_; }
    int32_t Code() const { return code_; }

protected:
    int32_t code_ = 0;
    char message_[kMessageSize] = {};
};

class MathError : public AnyError {
public:
    explicit MathError(const char* text = nullptr) : AnyError(text) {}
};

class ArryError : public AnyError {
public:
    ArryError(ArryErrorCode code, const Arry* array, int32_t value);
    ArryError(ArryErrorCode code, int32_t value);

    ArryErrorCode ErrorCode() const { return static_cast<ArryErrorCode>(code_); }
    int32_t Value() const { return value_; }
    const Arry* Array() const { return array_; }

private:
    int32_t value_ = 0;
    const Arry* array_ = nullptr;
};
