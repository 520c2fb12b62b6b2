// The error record of a diagram: errors met while computing or drawing are
// collected here, the first error of the highest severity winning, and the
// owner window reports it (severity 2 continues drawing, 3 stops it).
#pragma once

#include <cstdint>
#include <string>

// Indices of the action names of error texts.
enum DiagAction : int32_t {
    DA_DrawAxis = 0,
    DA_DrawCurve = 1,
    DA_ComputeAxis = 2,
    DA_PrepareOutput = 3,
    DA_NoMemory = 4,
    DA_AccessCurve = 5,
};

class DiagError {
public:
    // Keeps the error unless its severity is higher than the stored one; the
    // text is the action name, or "<message> beim <action> <number + 1>".
    void Set(int32_t code, int32_t severity, int32_t action, int32_t number, const char* message,
             int32_t value);
    // As Set, the text being the message itself.
    void SetText(int32_t code, int32_t severity, const char* message, int32_t value);
    // Takes the other's error when its severity is higher.
    void Merge(const DiagError& other);
    // The text cut to 79 characters.
    std::string GetText() const;
    void Clear();

    const std::string& Text() const { return text_; }
    int32_t Severity() const { return severity_; }
    int32_t Value() const { return value_; }
    int32_t Code() const { return code_; }

    static const char* ActionName(int32_t action);

private:
    std::string text_;
    int32_t severity_ = 0;
    int32_t value_ = 0;
    int32_t code_ = 0;
};
