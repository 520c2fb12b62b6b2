// The enabling rules of the image window's menu items: each rule greys,
// checks or names an item from a snapshot of the window's state, so every
// enabler of the command table applies one rule and the rules are held
// against fixture states without a window.
#pragma once

#include <cstdint>
#include <string>

enum class ItemRule {
    Image,          // a display image exists
    Bayer,          // display image of a Bayer mosaic
    Weights,        // display image with pixel weights
    WeightsSection, // ... and a section
    ImageSection,   // display image and a section
    Section,        // a section is active
    AnySection,     // some section restricts the image
    List,           // the list has entries
    ListActive,     // the list is active and has entries
    ListUse,        // enabled with entries, checked while active
    Align,          // display image and an entry besides the master
    Dark,
    Flat,
    DarkAdd,        // master dark and an active list
    FlatAdd,
    Always,
    Regions,        // the region list is not empty
    ImageRegions,   // display image and regions
    ZoomWindow,     // checked with view flag bit 0
    FollowSize,     // checked with view flag bit 1
    PixelShift,     // checked with pixel-info bit 0
    DebayerPopup,   // always enabled, named after the pattern in force
    ListUnaligned,  // list-active and an entry besides the master is unaligned
    ListAligned,    // list-active and an entry besides the master is aligned
    Template,       // a distortion template exists
    Curve,          // the own parameters have a gradation curve
    Bias,           // the bias exists or is recorded as present
    BadPix,         // the bad-pixel map exists or is recorded as present
    BadPixOn,       // badpix and the master of kind arg (0 dark, 1 flat, 2 bias)
    DarkFile,       // enabled when the dark is held in its file, checked when kept with the session
    FlatFile,
    DarkOn,         // checked when the dark is present and subtraction is on
    FlatOn,
    ScaledDark,     // a scaled dark is needed and current
    DarkPopup,      // enabled with a dark, named after the dark's pattern
    WeightsRegions, // display image, pixel weights and regions
    RegionsMarked,  // checked when marked; needs no live video, an image and regions
    SectionsMarked, // checked when marked; needs no live video and section 1 or 2
    SectionN,       // section arg (0..2) restricts the image
    ShowSectionN,   // checked when section arg is active; needs no live video and that section
    DataKind,       // enabled when the data kind may change, checked for kind arg
    BayerPattern,   // enabled unless grey 8.8, checked for the pattern code arg shown
    RawOdd,         // checked with the RAW reader's odd-size option
    Live,           // checked while live video is shown
};

// Bit of a master's flag word: recorded as present while its image is not read.
constexpr uint32_t kMasterRecorded = 0x10000;

// What the rules read of a window.
struct ItemState {
    bool displayImage = false;
    uint16_t format = 0;        // effective ImageDataFormat word
    int32_t imageHeight = 0;
    bool weights = false;
    bool section = false;       // the active section restricts the image
    bool anySection = false;
    int32_t listEntries = 0;
    bool listActive = false;
    bool dark = false;
    bool flat = false;
    bool regions = false;
    uint32_t viewFlags = 0;
    int32_t pixelInfo = 0;
    bool unalignedEntry = false; // an entry besides the master: mismatch 0, identity alignment
    bool alignedEntry = false;   // an entry besides the master: a mismatch or an alignment
    bool distortionTemplate = false;
    bool curve = false;
    bool bias = false;           // the images exist ...
    bool badPix = false;
    uint32_t darkFlags = 0;      // ... and the masters' flag words
    uint32_t flatFlags = 0;
    uint32_t biasFlags = 0;
    uint32_t badPixFlags = 0;
    uint16_t correctionFlags = 0;
    bool scaledDarkReady = false;
    uint16_t darkFormat = 0;     // the format word describing the dark's mosaic
    int32_t darkHeight = 0;
    bool regionsMarked = false;
    bool sectionsMarked = false;
    bool sectionRestricts[3] = {false, false, false};
    int activeSection = -1;
    bool canChangeDataKind = true;
    bool rawOdd = false;
    bool live = false;
};

struct ItemAnswer {
    bool enabled = true;
    int checked = -1;           // -1 no check mark, else 0 or 1
    std::string text;           // empty: the item keeps its text
};

// arg: the master kind, section, data kind or pattern code the item stands for.
ItemAnswer ApplyRule(ItemRule rule, const ItemState& s, int arg = 0);

// Sets the item's text to the text, " [", the pattern of the format in
// force as seen from the top row of an array of that height (nothing without
// the Bayer flag) and "]", at most 19 characters: "(&De)bayer [RGGB]".
void SetDebayerMenuText(ItemAnswer& item, const char* text, uint16_t format, int32_t height);
// The stored pattern code p as seen from the top row: p for an odd height,
// else p with the row phase flipped.
int BayerPatternForRows(int pattern, int32_t height);
