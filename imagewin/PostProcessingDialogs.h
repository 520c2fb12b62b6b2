// The dialogs of the post-processing commands: "Randabblendung", the
// one-value weight dialog with its new-window box, and the two inputs of
// the reduced Bayer decoding. Each fills the answers' struct and returns
// false on Cancel.
#pragma once

#include <cstdint>

#include "imagedoc/BayerCommands.h"
#include "imagedoc/BorderFade.h"
#include "imagedoc/PixelWeights.h"

class QWidget;

// Help topics of the dialogs.
inline constexpr int32_t kFadeBordersHelp = 18447;
inline constexpr int32_t kPixelWeightsHelp = 7660;

// maxWidth: half the smaller side; section: a section restricts the image
// (else the outside box is disabled); weightsBox: the weights box is enabled.
bool AskFadeBorders(QWidget* parent, FadeBorderSettings& s, int32_t maxWidth, bool section, bool weightsBox);

// The dialog of operation op with prompt p; the value and the new-window
// option go into s.
bool AskPixelWeight(QWidget* parent, const WeightPrompt& p, int op, PixelWeightSettings& s);

// Factor 2 .. maxFactor with the new-window box, then the hot-pixel count.
bool AskDebayerReduction(QWidget* parent, DebayerParams& p, int32_t maxFactor);
