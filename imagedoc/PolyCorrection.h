// The background and illumination correction by a fitted surface: the
// options of its two commands, their checks, and the synthetic master (flat
// or dark) built from the computed image with its stripe values and the
// parameter text, without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "calib/FitSamples.h"

class Arry;
class ProgressInfo;
struct SubFieldRange;

// The check boxes 19068 .. 19077, bit i for box 19068 + i.
struct PolyCorrFlags {
    static constexpr uint32_t kCombine = 0x001;      // one fit for the colour planes together
    static constexpr uint32_t kNewWindow = 0x002;
    static constexpr uint32_t kKeepWhole = 0x004;    // with a section: keep the whole image
    static constexpr uint32_t kExtend = 0x008;       // with kKeepWhole: correct outside the section too
    static constexpr uint32_t kRowStripes = 0x010;
    static constexpr uint32_t kColumnStripes = 0x020;
    static constexpr uint32_t kRadial = 0x040;
    static constexpr uint32_t kStripesOnly = 0x080;  // the surface only serves the stripe analysis
    static constexpr uint32_t kAllPlanes = 0x100;    // with kCombine: correct all three planes
    static constexpr uint32_t kWhiteShare = 0x200;   // with kCombine: fit the minimum of the planes
};

struct PolyCorrOptions {
    uint32_t checkBits = PolyCorrFlags::kCombine;
    uint32_t enableMask = 0x3FF;
    int32_t order = 1;            // -1 .. 16
    double limit = 256.0;         // 1/256 .. 256, in 8-bit units
    int32_t weightLimit = 0;      // 0 .. 65535
    int32_t tile = 0;             // 0 .. 0xFFFFF, 0 no tiles

    static PolyCorrOptions Flat() { return PolyCorrOptions{}; }
    static PolyCorrOptions Dark()
    {
        PolyCorrOptions o;
        o.checkBits = PolyCorrFlags::kNewWindow | PolyCorrFlags::kWhiteShare;
        return o;
    }
    bool Has(uint32_t bit) const { return (checkBits & bit) != 0; }
    bool Stripes() const { return Has(PolyCorrFlags::kRowStripes | PolyCorrFlags::kColumnStripes); }
    bool Tiled() const { return tile > 0 && order >= 0; }
    bool Radial() const { return Has(PolyCorrFlags::kRadial) && order >= 2 && tile <= 0; }
    // The 16-bit limit floor(min(65535, limit x 256)).
    uint16_t Limit16() const;
};

inline constexpr const char* kPolyCorrCaption = "Polynom- und Streifenkorrektur";
inline constexpr const char* kPolyFitErrorCaption = "Fehler bei der Polynomanpassung:";

// The enable mask before the dialog opens: the section boxes with an active
// section, "all planes" with fewer than three planes switched on.
uint32_t PolyCorrEnableMask(uint32_t mask, bool hasSection, int analysisPlanes);

// The planes of view channel flags (0x04 red, 0x08 green, 0x10 blue) and the
// check bits.
ChannelSelection PolyChannelSelection(uint32_t viewFlags, uint32_t checkBits);

// What the checks of the entered options ask: nothing, a message with OK
// and Cancel (OK opens the dialog again), or the many-tiles question with
// Yes (go on), No (dialog again) and Cancel.
struct PolyCorrCheck {
    const char* text = nullptr;
    bool question = false;
};
// extents: the image or the active section (null without an image array).
PolyCorrCheck CheckPolyCorrOptions(const PolyCorrOptions& o, const uint32_t* extents);

// Everything the master is built from besides the computed image.
struct PolyMasterSetup {
    bool flat = true;
    PolyCorrOptions options;
    ChannelSelection sel;
    // The active section inside the computed image when the whole image is
    // kept (kKeepWhole), else null: the image is then what was analysed.
    const SubFieldRange* keptSection = nullptr;
};

struct PolyMaster {
    Arry* master = nullptr;    // receives the packed master of the image's shape
    std::string params;        // the parameter text P
    int32_t darkOffset = 0;    // o, at most 0
};

// Fits the surface to the computed image (packed pixels) and builds the
// master. Null on success; an empty text when the progress was closed; else
// the fit's failure text (shown under kPolyFitErrorCaption).
const char* BuildPolyMaster(const Arry& image, const PolyMasterSetup& setup, PolyMaster& out, ProgressInfo* progress);
