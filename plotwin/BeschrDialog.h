// "Beschriftung" (1500): title, caption and the text sizes of a diagram.
#pragma once

#include "plotwin/DiagDialogBase.h"

// Declares the dialog for a diagram's title, caption and text measures: the constructor creates
// the controls, LoadControls fills them from the diagram and StoreControls checks them and writes
// back.
class DblEdit;
class TxtEdit;
class V16Check;

class BeschrDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 1500;
    static constexpr int kHelpTopic = 4460;
    enum : int {
        kTitle = 1501,
        kCaption = 1502,
        kCentred = 1503,
        kTextSize = 1505,
        kLineSpacing = 1506,
        kTitleDistance = 1507,
        kCaptionDistance = 1508,
        kSubFactor = 1509,
        kRaiseFactor = 1510,
    };

    // focus: 0 the title edit, 1 the caption edit, negative none.
    BeschrDialog(QWidget* parent, Diagram* d, DiagList* list, int focus, const std::string& caption);

    void LoadControls() override;
    bool StoreControls() override;

private:
    // Keeps the focus request until the first load with a diagram, then becomes -1.
    int focus_;
    double captionDistance_ = 0, titleDistance_ = 0, textSize_ = 1, subFactor_ = 0.8, raise_ = 0.45,
           lineSpacing_ = 1;
    // Room for 255 bytes and the terminator each; longer texts are cut on loading.
    char title_[256] = {}, caption_[256] = {};
    int16_t centred_ = 0;
    DblEdit* edits_[6] = {};
    TxtEdit* titleEdit_ = nullptr;
    TxtEdit* captionEdit_ = nullptr;
    V16Check* centredCheck_ = nullptr;
};
