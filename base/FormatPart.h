// The parts of a label format separated by "%|": level or label i uses part
// i, counted cyclically.
#pragma once

#include <string_view>

// The i-th part of text (i modulo the number of parts; a negative i counts
// from the end the same way). A text without "%|" is its only part.
std::string_view SelectFormatPart(std::string_view text, int i);
