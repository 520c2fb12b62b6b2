// The report texts of an image document, written from its state: the
// sections, the calibration and the display levels that the image
// information, the descriptions and the saved files carry.
#pragma once

#include <string>

class ImageDocument;

// Mode 0 the active section, -1 all three, -2 the active one compact.
void AppendSectionText(const ImageDocument& doc, std::string& text, int mode);
// The bad pixels, dark, flat and bias in force.
void AppendCalibrationText(const ImageDocument& doc, std::string& text, bool withNegativeSums);
// Flag 4 leaves the Bayer lines out.
void AppendLevelsText(const ImageDocument& doc, std::string& text, int flags);
// "Info: " and the image-processing file's name or "Bild <number>".
std::string InfoCaption(const ImageDocument& doc, int number);
