// The masters of an image document (dark, bias, flat, bad-pixel record and
// the flat factor table) with the logic that installs, switches and removes
// them, tests them against the current image and adapts a misfit with the
// user's consent, and computes the scaled dark from dark, bias and weight.
#pragma once

#include "calib/DarkMaster.h"
#include "calib/MasterFrame.h"

#include <cstdint>
#include <vector>

class ImageFileIter;
class MasterHost;
class MasterQuestions;
struct ImageViewParams;

// What the masters are tested against: the document's current image and
// how it was read.
struct MasterImageState {
    const Arry* current = nullptr;   // the current image, null when none
    uint32_t rawWidth = 0;           // frame size before cropping (0 unknown)
    uint32_t rawHeight = 0;
    int32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    bool cameraRaw = false;          // a camera RAW file image is shown
    bool rawData = false;            // undecoded raw values are shown
};

class MasterSet {
public:
    // correctionFlags bits of the masters.
    static constexpr uint16_t kDarkOn = 0x80;
    static constexpr uint16_t kHotPixelsOnly = 0x100;
    static constexpr uint16_t kFlatOn = 0x200;
    // rawFlags bit: the dark is subtracted from the raw data.
    static constexpr uint16_t kRawDark = 0x08;

    MasterSet(ImageViewParams& params, const MasterImageState& state, MasterQuestions& questions,
              MasterHost& host);

    DarkMaster dark;
    MasterFrame bias;
    MasterFrame flat;
    MasterFrame badPixels;
    std::vector<float> flatTable;

    // The record of a kind: 0 dark, 1 flat, 2 bias, any other the bad pixels.
    MasterFrame& GetMaster(int kind);

    // Takes source (ArryCopyMode flags) as the kind's image and converts its
    // elements by format (0 24-bit colour values, 2 grey 8.8, -1 guessed);
    // out of memory switches the master off and gives false.
    bool SetMasterFromArray(int kind, const Arry& source, uint32_t copyMode, int format);
    // Weight (when >= 0), description (null: keep, or drop a bare file
    // name), raw classification by mode bits 0-1, then installs the master
    // (confirmed by mode bit 3).
    bool FinishMasterImport(int kind, const char* name, int mode, int32_t weight);
    // The dark as the target of a correction: a new black image of shape
    // (default the current image) when the dark is off or does not fit.
    MasterFrame* PrepareDarkForAdding(const Arry* shape = nullptr);
    // Hands the dark (scaled first) and the bad-pixel map to a file iterator.
    bool SetRawDark(ImageFileIter& iter, bool force);
    bool SetBadPixelMap(ImageFileIter& iter);

    bool SetMasterEnabled(int kind, int on);
    bool InvalidateDerived(int kind);
    void InstallMaster(int kind, bool confirmed, int enable);
    void RemoveMaster(int kind);
    void RefreshAfterMaster(int kind);

    // -1 switched off, 0 does not fit, 1 fits (or nothing to test against).
    int CheckMaster(int kind, bool force);
    int CheckMasterAuto(int kind);
    // -1 adapted, 0 ignored, 1 switched off.
    int FitMasterToImage(int kind);
    bool CropMaster(int kind, bool copyFirst);

    bool MasterFitsRawSize(const Arry& image) const;
    bool CanUseRawDark() const;
    bool IsRawDarkActive(bool needCameraRaw) const;
    bool ScaledDarkNeeded();
    bool HotPixelMode() const;

    void UpdateScaledDark();
    bool PrepareBias();
    void BuildFlatTable();

private:
    int FitFlat();
    int FitOther(int kind, MasterFrame& rec);
    int SwitchOffAfterMemoryFailure(int kind);

    ImageViewParams& params_;
    const MasterImageState& state_;
    MasterQuestions& questions_;
    MasterHost& host_;
};
