// What the image windows' dialogs remember between uses: the last answers
// and options of each dialog, shared by all image windows for the program
// run. The program holds one such value beside the image windows' settings
// (RememberedDialogs); each member is written only by the command that runs
// its dialog, named beside it.
#pragma once

#include <cstdint>

#include "calib/ReflexSpread.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/BorderFade.h"
#include "imagedoc/ConvertCommand.h"
#include "imagedoc/GradationCurveEdit.h"
#include "imagedoc/ImageDrop.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ImageTransform.h"
#include "imagedoc/PixelWeights.h"
#include "imagedoc/StackCommand.h"
#include "imagewin/AutoMatchDialog.h"
#include "imagewin/MasterDialogs.h"
#include "imagewin/SaveDialog.h"
#include "ui/InputDescr.h"

// The values of the correction of all alignments after a resize.
struct ResizeChoice {
    double factor = 1.0;
    int32_t sections = 1;
};

// The form of a new gradation curve with its answers.
struct NewCurveForm {
    InputDescr descr;
    int32_t count = kNewCurveFirstCount;
    bool made = false;
};

struct DialogMemory {
    StackOptionsRecord stack;        // the stack command (StackController)
    AutoMatchState autoMatch;        // the alignment settings (AlignController)
    ResizeChoice resize;             // the resize correction (AlignController)
    FlatDialogState flat;            // the master commands (MasterController)
    DarkDialogState dark;
    HotPixelDialogState hotPixel;
    ConvertOptionsRecord convert;    // the convert command
    SaveAsOptions saveAs;            // the image-save commands
    DropOptions drops;               // files dropped on an image window
    NewCurveForm newCurve;           // a new gradation curve (HistoPane)
    int16_t templateAlsoMaster = 1;  // the distortion template's apply question (DistortionController)
    DebayerParams debayer;           // the post-processing commands (PostProcessingController)
    BayerEncodeOptions encode;
    FadeBorderSettings fade;
    PixelWeightSettings weights;
    TransformSettings transform;
    ReflexParams reflex = ReflexParams::Reflex();    // the corrections (PostCorrectionController)
    ReflexParams scatter = ReflexParams::Scatter();
};

// The program's one memory of the image windows' dialogs.
DialogMemory& RememberedDialogs();
