// Dialog 18500 "Einstellungen für Dateiformat und Vorschau": edits the image
// window's working copy of its view parameters (data format, Bayer pattern,
// raw decoding and black level, the corrections, offsets, levels, gradation,
// saturation and filters) while the window renders with it, and shows the
// histogram of the rendered picture in its histogram pane. The rules and the
// preview are FormatSettingsModel's; the dialog binds the controls.
#pragma once

#include <memory>

#include "imagedoc/FormatSettings.h"
#include "imagewin/HistoPane.h"
#include "ui/HDialog.h"

class BitCheck;
class BitmapView;
class dHSlider;
class RadioGroup;
struct ImageViewParams;

class HistoDialog : public HDialog, public HistoPaneOwner {
public:
    static constexpr int kResource = 18500, kHelpTopic = 7651;
    static constexpr int kAccelerators = 18562, kEscape = 18561, kAltOk = 18501;
    static constexpr int kModeFlags = 6829;
    // Controls.
    static constexpr int kContinuous = 18502, kDisplayRow = 18503, kCorrectionRow = 18567;
    static constexpr int kDataFormat = 18545, kBayerMatrix = 18536, kBlackLevel = 18594;
    static constexpr int kZero = 18589, kGain = 18588, kMono = 18587, kCameraWhite = 18590, kAutoSaturation = 18599;
    static constexpr int kDecode = 18591, kDarkRaw = 18593, kFlatZero = 18600;
    static constexpr int kGradation = 18542, kGamma = 18543, kEdge = 18556, kFringeWidth = 18559,
                         kIntensity = 18555, kNoise = 18592;
    static constexpr int kOffsetAll = 18528, kOffsetR = 18530, kOffsetG = 18532;
    static constexpr int kLevel = 18515, kGainR = 18517, kGainG = 18519, kWeight = 18521, kBalanceR = 18523,
                         kBalanceG = 18525, kSaturation = 18563;
    static constexpr int kWeightLabel = 18565, kWeightNote = 18566;
    static constexpr int kBiasMark = 18598, kBadPixelMark = 18586, kNeutral = 18558;

    HistoDialog(BitmapView& view, ImageViewParams& params);
    ~HistoDialog() override;

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool PreProcessKey(QKeyEvent& event) override;

    // The one path of every change to the window (level 1 display, 2 read
    // the image again, <= 0 what is pending); withParams false returns the
    // window to its own parameters.
    void PreviewChanged(int level, bool withParams);
    // Writes every control from the parameters.
    void Refresh();
    void Apply();
    void Restore();
    void UpdateHistogram();

    FormatSettingsModel& Model() { return model_; }
    HistoPane* Pane() const { return pane_.get(); }

    // HistoPaneOwner
    void PreviewChanged() override;
    void GradationControlsChanged() override { UpdateGradationControls(); }
    // The popup's 18699 and 18700: the curve of the parameters being edited.
    void CopyGradationCurve() override;
    bool PasteGradationCurve() override;

private:
    friend struct HistoDialogLayout;
    void BuildControls();
    void SetSliderRanges();
    // Every slider move of one event-loop turn previews once, at its end.
    void SchedulePreview(int level);
    void SliderMoved(dHSlider* slider);

    void UpdateFringeEnable();
    void UpdateBayerControls();
    void UpdateMasterControls();
    void UpdateGradationControls();
    void UpdateHotPixelTexts();
    void UpdateBiasMark();
    void UpdateFileControls();
    void UpdateFormatButtons(int mode);
    void FillDecodeCombo(int mode);
    void ShowDecodeCombo(const DecodeCombo& combo);
    void EnableTogether();

    void DataFormatChanged();
    void CorrectionBoxChanged();
    void RawFlagsChanged();
    void DarkRawChanged();
    void DecodeChoiceChanged();
    void GradationChanged();
    void DisplayBoxChanged(int id);
    void EditChanged(int id);
    // One of the six edits that take Enter as their commit has the focus.
    QWidget* FocusedEdit() const;
    bool Checked(int id) const;
    void Check(int id, bool on);

    BitmapView& view_;
    ImageViewParams& params_;
    FormatSettingsModel model_;
    std::unique_ptr<HistoPane> pane_;
    BitCheck* displayRow_ = nullptr;
    BitCheck* correctionRow_ = nullptr;
    RadioGroup* dataFormat_ = nullptr;
    RadioGroup* bayerMatrix_ = nullptr;
    RadioGroup* blackLevel_ = nullptr;
    dHSlider* sliders_[12] = {};
    bool refreshing_ = true;
    int fringeEnabled_ = -1;
    int biasMarkShown_ = 1;
    bool inGradation_ = false;
    bool inDecode_ = false;
    int scheduledLevel_ = 0;
};
