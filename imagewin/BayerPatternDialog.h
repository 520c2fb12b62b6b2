// Dialog 18630 "Bayer-Bild erzeugen": the Bayer matrix wanted for an encoded
// image (named from the top row), the notice for an odd number of rows and,
// when asked for, the boxes for the preview settings and a new window.
#pragma once

#include "imagedoc/ImageQuestions.h"
#include "ui/HDialog.h"

class RadioGroup;

class BayerPatternDialog : public HDialog {
public:
    static constexpr int kResource = 18630, kGroup = 18631, kPreviewBox = 18636, kNewWindowBox = 18637,
                         kOddNotice = 18638;

    // pattern 0..3 preset; options null shows no check boxes.
    BayerPatternDialog(QWidget* parent, int pattern, bool oddHeight, BayerEncodeOptions* options);

    // The chosen pattern, or -1 when cancelled; options take the boxes.
    static int Ask(QWidget* parent, int pattern, bool oddHeight, BayerEncodeOptions* options);

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    int16_t pattern_;
    BayerEncodeOptions* options_;
    RadioGroup* radios_;
    bool ok_ = false;
};
