// The numbers of a text pasted into a program's variable: the decimal
// character is found as the text import finds it, and dates and times are
// read as day numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;

struct CmdPastedNumbers {
    std::vector<double> values;
    // The number of values in the first line that holds any.
    int32_t perLine = 0;
};

// Every value of the text in order. With a decimal comma every comma is read
// as a point.
CmdPastedNumbers CmdReadPastedNumbers(const std::string& text);

// The values as a new Double array: with more than one value per line the
// count is padded with zeros to a multiple of it and the array holds that
// many values in dimension 0 and one entry per line in dimension 1 (element
// (i, j) is value i of line j); otherwise a one-dimensional array. At least
// one value is needed.
void CmdPastedArray(const CmdPastedNumbers& numbers, Arry& out);
