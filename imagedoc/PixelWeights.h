// Pixel weights: the fourth channel of packed 16-bit colour pixels defined,
// scaled (by a factor, the brightness or a Gauss function), limited,
// removed, or used to clear pixels of low weight; in the whole image, the
// active section, inside or outside the region list, or outside the section.
#pragma once

#include <cstdint>
#include <string>

class ImageDocument;
class MasterQuestions;

// The command code: low 7 bits the operation, then the area bits.
enum WeightCommandCode : int {
    kWeightDefine = 0,
    kWeightScale = 1,
    kWeightLimit = 2,
    kWeightRemove = 3,
    kWeightDelete = 4,
    kWeightBrightness = 5,
    kWeightGauss = 6,
    kWeightOpMask = 0x7F,
    kWeightRegions = 0x80,   // the region list
    kWeightOutside = 0x100,  // outside (the regions with 0x80, else the active section)
    kWeightNewWindow = 0x200,
};

// The values kept between runs (the factor serves scaling and the Gauss
// function alike).
struct PixelWeightSettings {
    int32_t fixedWeight = 1;
    double factor = 1.0;
    int32_t limit = 1;
    int32_t threshold = 1;
    double brightnessFactor = 1.0;
    bool newWindow = false;
};

// The one-value dialog of an operation.
struct WeightPrompt {
    std::string caption;
    std::string prompt;
    bool integer = false;
    double minimum = 0.0, maximum = 0.0;
};

// The caption and prompt for code; false for removal, which asks nothing.
bool WeightPromptFor(const ImageDocument& doc, int code, WeightPrompt& out);
// The value the dialog of operation op edits.
double WeightValue(const PixelWeightSettings& s, int op);
void SetWeightValue(PixelWeightSettings& s, int op, double v);

// Whether the command with code is enabled: a display image, weights for
// every operation but defining, a non-empty region list for the region
// bits, a restricting section for outside the section.
bool PixelWeightsEnabled(const ImageDocument& doc, int code);

// After the dialog: in a copy of the window when s asks for one (nothing
// when none can be made), then ApplyPixelWeights. The document changed, or
// null when nothing was done.
ImageDocument* RunPixelWeights(ImageDocument& doc, int code, const PixelWeightSettings& s, MasterQuestions& questions);

// Applies one operation to the local image (taken over from the image in
// force first), asking where a part of the image would be left
// inconsistent; Cancel changes nothing. False when nothing was done.
bool ApplyPixelWeights(ImageDocument& doc, int code, const PixelWeightSettings& s, MasterQuestions& questions);
