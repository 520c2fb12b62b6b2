// The option dialogs shown before a master flat, master dark or hot-pixel
// image is computed. Their option words and values are kept for the whole
// run; each dialog sets its boxes from what the window knows about the
// frames, checks the entries after "&Ok" and reports the user's choices.
#pragma once

#include <cstdint>

#include "calib/MasterBuild.h"
#include "image/RawDecodeParams.h"
#include "ui/AutoDialog.h"

// What the master creation knows before it asks.
struct MasterDialogContext {
    uint32_t sourceFlags = 0;      // 0x01 gain/zero, 0x02 auto black, 0x04 RAW master, 0x08 auto saturation, 0x10 white balance
    bool bayer = false;            // the view's format is a Bayer mosaic
    bool debayerShown = false;     // the view decodes the mosaic for display
    int patternIndex = 2;          // display index of the view's Bayer pattern
    bool properSelection = false;  // the list has a proper selection
    bool masterExists = false;     // flat: a master flat; dark, hot pixels: a dark master
    bool darkToSubtract = false;   // flat: an accepted dark (scaled or not) exists
    bool darkRelatable = false;    // dark: limits may refer to the existing dark's level
    bool darkSubtraction = false;  // the view subtracts the dark
    bool singleImage = false;      // the window's image or a list of one entry
    bool imageIsRaw = false;       // the window's image is raw data
    bool darkFitsRawSize = false;  // the existing dark has the size of a raw master
    bool currentImage = false;     // the frames are the window's current image
    uint32_t imageWidth = 0;       // of the window's current image
    uint32_t imageHeight = 0;
    RawDecodeParams decode;        // read back after "&Ok" when source flag 0x01 is set
};

// The flat dialog's program-wide state.
struct FlatDialogState {
    AutoOptions options;
    FlatBuildOptions values;  // radii, counts, order, tile width and cuts
    double weight = 0;        // of the existing flat; set by the caller
    FlatDialogState();
};

// The dark dialog's program-wide state.
struct DarkDialogState {
    AutoOptions options;
    DarkBuildOptions values;  // limits, hot limit and level
    double weight = 0;        // of the existing dark; set by the caller
    int lastRawMaster = -1;   // -1 undecided, 0 no, 1 yes
    DarkDialogState();
};

// The hot-pixel dialog's program-wide state.
struct HotPixelDialogState {
    AutoOptions options;
    HotPixelBuildOptions values;  // threshold, radius, saturation
    int lastRawMaster = -1;
    HotPixelDialogState();
};


// How a dialog ended and what the user chose beyond its bound values.
struct MasterDialogOutcome {
    bool ok = false;               // "&Ok" and every check passed
    bool rawMaster = false;        // dark, hot pixels: make a raw master
    bool overwriteDark = false;    // dark: "Nein" to the type question, the existing dark is replaced
    uint32_t effectiveOptions = 0; // option word masked by the enabled boxes
};

// The dialogs. ctx.decode is written back after "&Ok".
MasterDialogOutcome RunFlatDialog(QWidget* parent, FlatDialogState& s, MasterDialogContext& ctx);
MasterDialogOutcome RunDarkDialog(QWidget* parent, DarkDialogState& s, MasterDialogContext& ctx);
MasterDialogOutcome RunHotPixelDialog(QWidget* parent, HotPixelDialogState& s, MasterDialogContext& ctx);
