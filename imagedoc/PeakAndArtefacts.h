// The peak analysis and the Bayer-artefact correction as use cases on an
// image document, without a screen.
#pragma once

#include <string>

#include "calib/BayerArtefacts.h"

class ImageDocument;
struct SubFieldRange;

inline constexpr const char* kPeakReportCaption = "Peak-Fit mit Gaussfunktion I*e^((r-r0)²/b²) + Io";
inline constexpr const char* kMorePeaksQuestion = "\n\nWeitere Peaks untersuchen?";
inline constexpr const char* kBayerArtefactText = ", Bayer-Artefaktkorrektur";

// Fits every colour plane that is switched on around the marked region (a
// clicked axis grows to a region around the click) and returns the report:
// the head and a line per plane. False without an image or without a
// channel switched on (the caller shows kNoPeakVisible).
bool AnalysePeak(const ImageDocument& doc, const SubFieldRange region[2], std::string& report);

// Measures the 2 x 2 pattern on the document's display bitmap, with the
// active section's origin; false without a display bitmap.
bool MeasureBayerArtefacts(const ImageDocument& doc, ArtefaktParams& params);

// The correction after the dialog was accepted: the computed 16-bit image
// (the whole image unless kArtefaktSectionOnly keeps the active section)
// multiplied by the factors and shown with its text, in this document or a
// new one. Null when the image could not be computed or shown.
ImageDocument* CorrectBayerArtefacts(ImageDocument& doc, const ArtefaktParams& params);
