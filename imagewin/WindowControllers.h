// The image window's per-feature controllers, each owning its dialogs and
// its own command table. A later feature adds its controller here, not
// members to the view.
#pragma once

#include "imagewin/AlignController.h"
#include "imagewin/BadPixelController.h"
#include "imagewin/CaptureController.h"
#include "imagewin/ClipboardController.h"
#include "imagewin/CropController.h"
#include "imagewin/DistortionController.h"
#include "imagewin/ListController.h"
#include "imagewin/ManualAlignController.h"
#include "imagewin/MasterController.h"
#include "imagewin/MasterMenuController.h"
#include "imagewin/MouseController.h"
#include "imagewin/OptionsController.h"
#include "imagewin/PeakArtefactController.h"
#include "imagewin/PostCorrectionController.h"
#include "imagewin/PostProcessingController.h"
#include "imagewin/ProcessingController.h"
#include "imagewin/SaveController.h"
#include "imagewin/ScriptController.h"
#include "imagewin/SectionsController.h"
#include "imagewin/StackController.h"

class BitmapView;

struct WindowControllers {
    explicit WindowControllers(BitmapView& view)
        : stack(view), sections(view), masters(view), aligner(view), processing(view), saver(view),
          corrections(view), postProcessing(view), badPixels(view), mouse(view), capture(view),
          peaks(view), crops(view), list(view), manualAlign(view), clipboard(view), distortion(view),
          masterMenus(view), options(view), scripting(view)
    {
    }

    StackController stack;            // the stack command
    SectionsController sections;      // the section and region commands
    MasterController masters;         // the master-creation commands
    AlignController aligner;          // the alignment commands
    ProcessingController processing;  // the image-processing files
    SaveController saver;             // the image saves
    PostCorrectionController corrections;     // anti-blooming, reflexes, surface masters
    PostProcessingController postProcessing;  // Bayer decoding, border fading, weights
    BadPixelController badPixels;             // the bad-pixel file and master repair
    MouseController mouse;                    // the mouse, its tools and the pixel information
    CaptureController capture;                // live video and the long exposure
    PeakArtefactController peaks;             // peak analysis, Bayer artefacts
    CropController crops;                     // the crop margins
    ListController list;                      // the whole-list commands
    ManualAlignController manualAlign;        // the manual alignment dialog
    ClipboardController clipboard;            // copy, paste and combining by paste
    DistortionController distortion;          // the distortion-correction template
    MasterMenuController masterMenus;         // the master menu: switch, load, save, weight
    OptionsController options;                // the window's kept options
    ScriptController scripting;               // the command language's requests (no commands)

    // f(table, controller) for each controller in turn, until one returns
    // true; true when one did.
    template <class F>
    bool Any(F&& f)
    {
        return f(StackController::kTable, stack) || f(SectionsController::kTable, sections) ||
               f(MasterController::kTable, masters) || f(AlignController::kTable, aligner) ||
               f(ProcessingController::kTable, processing) || f(SaveController::kTable, saver) ||
               f(PostCorrectionController::kTable, corrections) || f(PostProcessingController::kTable, postProcessing) ||
               f(BadPixelController::kTable, badPixels) || f(MouseController::kTable, mouse) ||
               f(CaptureController::kTable, capture) || f(PeakArtefactController::kTable, peaks) ||
               f(CropController::kTable, crops) ||
               f(ListController::kTable, list) || f(ManualAlignController::kTable, manualAlign) ||
               f(ClipboardController::kTable, clipboard) || f(DistortionController::kTable, distortion) ||
               f(MasterMenuController::kTable, masterMenus) || f(OptionsController::kTable, options);
    }
    // f(table) for each controller's table in turn, until one returns true.
    template <class F>
    static bool AnyTable(F&& f)
    {
        return f(StackController::kTable) || f(SectionsController::kTable) || f(MasterController::kTable) ||
               f(AlignController::kTable) || f(ProcessingController::kTable) || f(SaveController::kTable) ||
               f(PostCorrectionController::kTable) || f(PostProcessingController::kTable) ||
               f(BadPixelController::kTable) || f(MouseController::kTable) || f(CaptureController::kTable) ||
               f(PeakArtefactController::kTable) || f(CropController::kTable) ||
               f(ListController::kTable) || f(ManualAlignController::kTable) ||
               f(ClipboardController::kTable) || f(DistortionController::kTable) ||
               f(MasterMenuController::kTable) || f(OptionsController::kTable);
    }
};
