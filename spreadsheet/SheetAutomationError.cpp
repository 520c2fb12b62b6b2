#include "spreadsheet/SheetAutomationError.h"

#include <utility>

SheetAutomationError::SheetAutomationError(std::string call, std::string message, int code, std::string reason)
    : call_(std::move(call)), message_(std::move(message)), code_(code)
{
    if (!reason.empty()) {
        text_ = std::move(reason);
        return;
    }
    text_ = call_;
    if (!message_.empty())
        text_ += (text_.empty() ? "" : ": ") + message_;
}
