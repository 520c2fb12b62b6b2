// The corrections of bright stars and of the background as use cases on an
// image document, without a screen: anti-blooming of the image in force,
// reflex or scatter light added to the dark master, and the surface
// correction shown with its synthetic master.
#pragma once

#include <cstdint>
#include <string>

#include "calib/BrightRuns.h"
#include "calib/ReflexSpread.h"
#include "imagedoc/PolyCorrection.h"

class ImageDocument;
class ProgressInfo;

inline constexpr const char* kAntiBloomingCaption = "AntiBlooming-Korrektur:";
inline constexpr const char* kNoBrightPixels = "Keine ausreichend hellen Pixel gefunden!";
inline constexpr const char* kNoPeakVisible = "Kein Peak sichtbar!";

// Corrects a 16-bit copy of the image in force over the marked region (or
// the active section, or the whole image): a mosaic in its four planes, a
// colour image in its three channels, with the flat multiplied in when one
// is given. With bright pixels the copy becomes the local image (the
// sections stay); without, *error is kNoBrightPixels and nothing changes.
// Returns the count of bright runs (0 without an image, error null).
int64_t AntiBloomImage(ImageDocument& doc, const AntiBloomingParams& params, const SubFieldRange* region,
                       const Arry* flat, const char** error);

// What the anti-blooming command asks the user besides its settings.
class AntiBloomingQuestions {
public:
    virtual ~AntiBloomingQuestions() = default;
    // The flat master's file; empty when the choice was cancelled.
    virtual std::string ChooseFlatFile() = 0;
    // A Yes/No/Cancel question under kAntiBloomingCaption; true for Yes.
    virtual bool AskYes(const std::string& text) = 0;
    // An error box under kAntiBloomingCaption.
    virtual void Error(const std::string& text) = 0;
};

// The anti-blooming command after its settings were accepted (mode 0 the
// whole image or section, 100 a first marked source, 101 a further one):
// the flat (chosen and read when none fits, switched off so that the shown
// image does not change), the correction, its error and the continuation
// questions. True when the mouse tool 101 comes next for further sources.
bool RunAntiBlooming(ImageDocument& doc, const AntiBloomingParams& params, const SubFieldRange* region, int mode,
                     AntiBloomingQuestions& questions);

// Adds the reflex or scatter light of every pixel above the limit into the
// dark master (a new black one when none is in use), over the active
// section or the whole image, with the description of the correction.
// Null on success, an empty text when the progress was closed (the dark
// unchanged), else the text to show.
const char* ReflexIntoDark(ImageDocument& doc, const ReflexParams& params, bool scatter, ProgressInfo* progress);

// Fits the surface to the computed image and shows the image, unchanged,
// with the master flat or dark built from it switched on, in this document
// or a new one. Null when nothing was shown: *error is then the fit's text
// (an empty text for a closed progress) or null.
ImageDocument* PolyCorrectImage(ImageDocument& doc, const PolyCorrOptions& options, bool flat, ProgressInfo* progress,
                                const char** error);
