// The Bayer pattern of an image document's image as its window shows and
// describes it: the row phase of a decoding cursor, the pattern a matrix
// choice of the display means for the image's height, and the text that
// describes a decoding.
#pragma once

#include <cstdint>
#include <string>

class DebayerIter;
class ImageDocument;

// Toggles the row phase of iter when rows (one less with format bit 0x100
// of doc's own parameters) is odd; whether it toggled.
bool ShiftBayerPhase(const ImageDocument& doc, DebayerIter& iter, int32_t rows);
// The pattern a display index means for the height of doc's image, and the
// display index of the pattern of a format word.
int DisplayIndexToPattern(const ImageDocument& doc, int index);
int PatternDisplayIndex(const ImageDocument& doc, uint16_t format);
// Appends the description of a decoding (method and factor as
// ImageDocument::DecodeBayer's, the matrix named for height, the Bayer
// balance of doc's parameters in force when format asks for it).
void AppendDebayerText(const ImageDocument& doc, std::string& text, int method, int factor, int hotPixels,
                       uint16_t format, int32_t height);
