// What the image windows' dialogs remember between uses: the last answers
// and options of each dialog, shared by all image windows for the program
// run. The program holds one such value beside the image windows' settings
// (RememberedDialogs); each member is written only by the command that runs
// its dialog, named beside it. The layers below the windows (combining by
// paste, the image import) keep no answers of their own: their window host
// hands them the member that holds them.
#pragma once

#include <cstdint>

#include "calib/BrightRuns.h"
#include "calib/ReflexSpread.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/BorderFade.h"
#include "imagedoc/ConvertCommand.h"
#include "imagedoc/CropCommands.h"
#include "imagedoc/GradationCurveEdit.h"
#include "imagedoc/ImageDrop.h"
#include "imagedoc/ImageImport.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ImageTransform.h"
#include "imagedoc/ListCommands.h"
#include "imagedoc/PasteCombine.h"
#include "imagedoc/PixelWeights.h"
#include "imagedoc/PolyCorrection.h"
#include "imagedoc/StackCommand.h"
#include "imagewin/AutoMatchDialog.h"
#include "imagewin/MasterDialogs.h"
#include "imagewin/SaveDialog.h"
#include "stack/DeviationHistogram.h"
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

// The corrections (PostCorrectionController).
struct CorrectionAnswers {
    ReflexParams reflex = ReflexParams::Reflex();
    ReflexParams scatter = ReflexParams::Scatter();
    AntiBloomingParams antiBlooming;
    PolyCorrOptions flatPoly = PolyCorrOptions::Flat();
    PolyCorrOptions darkPoly = PolyCorrOptions::Dark();
};

// The section asked for by number and its limit box.
struct SectionChoice {
    int32_t number = 1;
    int32_t limit = 1;
};

// The two questions of decoding a Bayer dark.
struct BayerDarkChoice {
    int32_t factor = 2;
    int32_t hotPixels = 0;
};

// The image's frame: the crop commands (CropController), a section by its
// numbers (MouseController) and a Bayer dark decoded (BitmapViewMasterMenus).
struct FrameAnswers {
    bool cropKeepMinimum = true;
    CropAdaptChoices cropAdapt;
    SectionChoice section;
    BayerDarkChoice bayerDark;
};

// The image list and the files that feed it: the list commands
// (ListController), the deviation histogram (DiffHistoDialog), the frames
// of a video (VideoFrameDialog) and an image file imported as a data set
// (the client's import).
struct ListAnswers {
    ListCommandValues commands;
    int16_t diffHistoOptions = kDiffHistoOptionsInitial;
    int16_t diffHistoMode = kDiffHistoModeInitial;
    int videoFrameMode = 0;
    int importFormat = kImport48Bit;
};

// Combining by paste (ClipboardController).
struct PasteAnswers {
    ColourCombineOptions colourCombine;
    ChannelMixSettings channelMix;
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
    CorrectionAnswers corrections;
    FrameAnswers frame;
    ListAnswers lists;
    PasteAnswers paste;
};

// The program's one memory of the image windows' dialogs.
DialogMemory& RememberedDialogs();
