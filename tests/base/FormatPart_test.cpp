// Selecting one part of a format with "%|" alternatives.
#include "base/FormatPart.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

// The index is taken modulo the number of parts, also for negative values: with three parts, 4
// selects part 1 and -1 selects part 2. In "5%%|x" the escaped percent sign leaves no separator.
TEST(SelectFormatPart, CountsPartsCyclically)
{
    struct Case {
        const char* text;
        int i;
        const char* part;
    };
    const Case cases[] = {
        {"%g", 0, "%g"},        {"%g", 5, "%g"},          {"a%|b%|c", 0, "a"},  {"a%|b%|c", 2, "c"},
        {"a%|b%|c", 4, "b"},    {"a%|b%|c", -1, "c"},     {"%|x", 0, ""},       {"%|x", 1, "x"},
        {"5%%|x", 0, "5%%|x"},  {"a%|", 1, ""},           {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectFormatPart(c.text, c.i), c.part) << c.text << " " << c.i;
}

}  // namespace ORV_UNITY_ID
