// The value of one hexadecimal digit, as the text formats of the program
// (registry exports, RTF escapes) read them.
#pragma once

// 0 to 15, or -1 for a character that is no hexadecimal digit.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
