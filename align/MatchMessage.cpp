// The matcher's message text: formatted, cut to the 199 bytes its callers
// have always received.
#include "align/MatchMessage.h"

#include <cstdarg>
#include <cstdio>

void SetMatchMessage(std::string& text, const char* format, ...)
{
    char buffer[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text = buffer;
}
