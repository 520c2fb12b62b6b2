// The preset rows of a label-format box: a format followed by a rich-text
// comment naming it. Every backslash is one character of the text, "\n" is
// the two-character line-break code of rich text.
#pragma once

#include <cstddef>

constexpr size_t kLabelFormatPresetCount = 9;
extern const char* const kLabelFormatPresets[kLabelFormatPresetCount];
// The same rows followed by a null, as the format boxes take them.
extern const char* const kLabelFormatPresetRows[kLabelFormatPresetCount + 1];
