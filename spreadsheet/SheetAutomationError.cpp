#include "spreadsheet/SheetAutomationError.h"

#include <utility>

SheetAutomationError::SheetAutomationError(std::string call, std::string message, int code)
    : call_(std::move(call)), message_(std::move(message)), code_(code)
{
    text_ = call_;
    if (!message_.empty())
        text_ += (text_.empty() ? "" : ": ") + message_;
}
