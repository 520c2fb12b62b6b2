// printf-style formatting into a std::string, cut at 511 bytes; the
// image document's report and description texts are built with it.
#pragma once

#include <cstdio>
#include <string>

template <class... T>
std::string Printf(const char* format, T... values)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}
