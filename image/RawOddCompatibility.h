// The program-wide choice how camera RAW files with odd top or left margins
// are decoded. The library makes such margins even (the frame loses a row or
// a column and its pattern shifts); with the compatibility on, a Bayer file
// keeps the margins its file states, with its full frame and its pattern.
// Every decoder made afterwards applies the setting in force.
#pragma once

#include <cstdint>

int32_t GetRawOddCompatibility();
void SetRawOddCompatibility(int32_t on);
