// The text a failing matcher step leaves for its caller: one message of at
// most 199 bytes, each new message replacing the one before.
#pragma once

#include <string>

// Formats a message (printf style) into text, cut to 199 bytes.
void SetMatchMessage(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
