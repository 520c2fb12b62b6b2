// Dialog 18800: the fine tuning of the Bayer-artefact correction. Three
// strength sliders and colour boxes act on the window's ArtefaktParams and
// preview the correction in the window; a burst of moves previews once.
#pragma once

#include <functional>
#include <string>

#include "calib/BayerArtefacts.h"
#include "ui/HDialog.h"

class dHSlider;

class ArtefaktDialog : public HDialog {
public:
    static constexpr int kResource = 18800, kHelpTopic = 7657;
    static constexpr int kRedBox = 18866, kGreenBox = 18867, kBlueBox = 18868, kNewWindowBox = 18869,
                         kSectionBox = 18870;
    static constexpr int kRedSlider = 18815, kGreenSlider = 18817, kBlueSlider = 18819;  // value text: id + 1
    static constexpr int kNeutral = 18858;
    static constexpr int kAccelerators = 18862, kEscape = 18861;
    static constexpr int kSliderTick = 30;

    // preview: draws the window with the settings, or its plain display for
    // null. section: a section restricts the image (box 18870).
    using Preview = std::function<void(ArtefaktParams*)>;
    ArtefaktDialog(QWidget* parent, const std::string& caption, ArtefaktParams& params, bool section,
                   Preview preview);

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool PreProcessKey(QKeyEvent& event) override;

    // Previews drawn so far (set-up included).
    int PreviewCount() const { return previews_; }

private:
    void ShowSettings();
    void StoreBoxes();
    // Asks for a preview at the end of this event-loop turn.
    void SchedulePreview();
    void RunPreview();

    ArtefaktParams& params_;
    bool section_;
    Preview preview_;
    dHSlider* sliders_[3] = {};
    bool settingUp_ = false;
    bool previewPending_ = false;
    int previews_ = 0;
};
