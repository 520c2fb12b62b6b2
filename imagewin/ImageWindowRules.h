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
};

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
};

struct ItemAnswer {
    bool enabled = true;
    int checked = -1;           // -1 no check mark, else 0 or 1
    std::string text;           // empty: the item keeps its text
};

ItemAnswer ApplyRule(ItemRule rule, const ItemState& s);

// "(&De)bayer [<pattern>]" with the pattern seen from the top row of an
// image of that height; empty brackets without the Bayer flag.
std::string DebayerPopupText(uint16_t format, int32_t height);
