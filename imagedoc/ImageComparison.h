// The comparison windows of the manual alignment: one or two sections of
// the master beside the same sections of the current frame at a trial
// position, their comparison values, the moves by hand and by search
// (centroid, pattern and sub-pixel), the rotation and scale that two windows
// give, and the alignment they store into a list entry. All positions are
// integers in 1/256 pixel; the frame preview's rows run top down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ArryDim.h"
#include "image/Dib.h"
#include "imagedoc/AlignPreview.h"
#include "imagedoc/ManualAlignSettings.h"

class Arry;
struct ImageListEntry;

// One comparison window: a section of the master and its pictures (0 the
// master section, 1 the frame section, 2 the difference or, in whole view,
// the whole frame).
struct AlignWindow {
    int32_t zoom = 1;          // > 1 magnifies, < 0 divides by -zoom
    bool wholeView = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t masterStart[2] = {0, 0};
    int32_t centreOffset[2] = {0, 0};  // of the section's centre from the image centre
    int32_t current[2] = {0, 0};       // the section's place in the frame preview
    int32_t previous[2] = {0, 0};      // before the last search or take-over
    int32_t stored[2] = {0, 0};        // from the entry; the undo point of a search

    AlignPreview master;               // the master section's preview
    std::unique_ptr<Dib> pictures[3];
    double value = 0.0;                // display value V
    double quality = 0.01;             // master quality Q
    double masterCentroid[2] = {0.0, 0.0};
    uint8_t rangeFlags = 0;            // bit 0 left, 1 right, 2 above, 3 below

    // From a section (x then y; null: the whole image) of a master of the
    // given size: size, master start, centre offset; previous = current =
    // master start; whole view off.
    void Init(const SubFieldRange* section, int32_t masterWidth, int32_t masterHeight);
    int32_t ToScreen(int32_t length) const;
    int32_t FromScreen(int32_t length) const;
    // Mode 0 off, 1 on, 2 toggle, -1 query; the state after.
    bool SetWholeView(int mode);
};

class ImageComparison {
public:
    explicit ImageComparison(ManualAlignSettings& settings);

    // Windows from the sections (second null: one window) of the 16-bit
    // master; the master previews follow at its entry gain. A Bayer phase
    // makes the preview pixel 2 pixels (P = 512) and keeps the mosaic.
    void Setup(const Arry& master, const SubFieldRange* section1, const SubFieldRange* section2, double masterGain,
               BayerPhase phase);
    // Re-initialises the windows from their sections (after a new master).
    void Reinit(const Arry& master, double masterGain);
    // Rebuilds the master previews, the master centroids and qualities.
    void UpdateMasterPreview();
    // The current frame's preview and size; computes the frame offset.
    void SetFrame(AlignPreview&& frame);
    void ClearFrame();
    bool HasFrame() const { return frame_.width > 0; }
    const AlignPreview& Frame() const { return frame_; }

    int WindowCount() const { return static_cast<int>(windows_.size()); }
    AlignWindow& Window(int a) { return windows_[static_cast<size_t>(a)]; }
    const AlignWindow& Window(int a) const { return windows_[static_cast<size_t>(a)]; }
    int32_t PixelSize() const { return pixel_; }
    int32_t Step() const { return pixel_ > 256 ? pixel_ : pixel_ >> settings_.resolution; }
    const int32_t* FrameOffset() const { return frameOffset_; }
    bool RotationMode() const { return windows_.size() == 2 && settings_.Has(ManualAlignSettings::kRotation); }

    // Search value C of window a at its current place, or at (x, y).
    double CompareWindow(int a) const;
    double CompareAt(int a, int32_t x, int32_t y) const;
    // Display value V of window a (fills its pictures 1 and 2).
    double DisplayCompare(int a);
    // Σ V over the windows.
    double TotalComparison() const;
    // Master centroid - frame centroid in whole pixels (even ones for P = 512).
    void CentroidStep(int a, int32_t step[2]) const;

    // Window a to (x, y) with up to |count| centroid iterations (count > 0)
    // and a search (count != 0); a < 0 recomputes V of every window only.
    bool MoveTo(int a, int32_t x, int32_t y, int count, bool redraw, bool coupled);
    // Flags < 0: window 1 with both windows; bit 0 window 2 (always alone),
    // bit 3 window 1 alone. Moves by -(dx, dy).
    bool MoveBy(int flags, int32_t dx, int32_t dy, int count, bool redraw);
    // The searches of window a from its current place.
    void PatternSearch(int a, int32_t step);
    void SubPixelSearch(int a);

    // The rotation and scale the two windows give (0 and 1 otherwise).
    void Geometry(double& rotation, double& scale) const;
    void StoreEntry(ImageListEntry& entry) const;
    // The stored positions from the entry's alignment.
    void LoadEntry(const ImageListEntry& entry);
    // Current and stored position exchanged ("&u").
    void SwapPositions(bool redraw);
    // A drag (displacement x 256 in screen pixels, used up as far as it was
    // applied) or a double click of a picture; code = window x 256 +
    // picture x 16 (+ 2 a double click), 0x1000 Ctrl, 0x2000 Shift.
    void OnPictureMouse(int code, int32_t* displacement);
    // Whole view: the section's centre to frame pixel (x, y).
    void PlaceCentre(int a, double x, double y, bool alone);

    // The texts of the displacement fields 19404 (window 0) and 19468.
    std::string DisplacementText(int a) const;
    std::string AutoLimitText() const;

    // Set by every move; the dialog clears it.
    bool moved = false;
    // Whether a window's pictures were redrawn since the dialog last looked.
    bool picturesChanged = false;
    // Shows an error of a move (the image-error box).
    std::function<void(const std::string&)> onError;

private:
    struct SearchCache;
    double Evaluate(int a, int32_t x, int32_t y, SearchCache* cache) const;
    void PatternSearchAt(int a, int32_t step, int32_t pos[2], SearchCache* cache) const;
    int32_t RoundToResolution(int32_t v) const;
    void FollowShift(int from, int to);
    void SnapScale(int a);
    void Redisplay(int a, bool redraw);

    ManualAlignSettings& settings_;
    const Arry* masterImage_ = nullptr;
    double masterGain_ = 1.0;
    BayerPhase phase_;
    SubFieldRange sections_[2][2];
    bool hasSection_[2] = {false, false};
    std::vector<AlignWindow> windows_;
    AlignPreview frame_;
    int32_t frameOffset_[2] = {0, 0};
    int32_t masterSize_[2] = {0, 0};
    int32_t pixel_ = 256;
};
