// The failure of a call into the spreadsheet application: the text names the
// call and carries the application's own message, or, where the failure is
// known, is the reason in the user's words alone. Code 1 marks a value that
// is not what was expected (no object, no array of cells).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class SheetAutomationError : public std::exception {
public:
    SheetAutomationError(std::string call, std::string message, int code = 0, std::string reason = std::string());

    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& Call() const { return call_; }
    const std::string& Message() const { return message_; }
    int Code() const { return code_; }

private:
    std::string call_;
    std::string message_;
    std::string text_;
    int code_ = 0;
};

// A range whose cells up to the last one holding data are more than a read
// takes in: nothing was read. The text names the range, its columns and
// rows, and the most cells a read takes.
class SheetRangeTooLarge : public SheetAutomationError {
public:
    // The range from (firstColumn, firstRow) over columns x rows cells, all
    // counted from 0.
    SheetRangeTooLarge(int64_t firstColumn, int64_t firstRow, int64_t columns, int64_t rows, int64_t most);
};
