// The settings dialog of the automatic alignment (dialog 19300 "Bilder
// automatisch ausrichten:"): detection and matching values, the fourteen
// option boxes and the scale mode. It closes with 1 (OK), 2 (analyse the
// master now), 3 (edit the selection criteria) or 0 (cancel). Its options
// and the two radius values last until the program ends.
#pragma once

#include <cstdint>

#include "ui/AutoDialog.h"

// Mode bits of the dialog's callers.
enum : int {
    MATCH_MODE_MANUAL = 1,    // from the manual alignment dialog
    MATCH_MODE_STARS = 2,     // detection of the master stars only
    MATCH_MODE_TEMPLATE = 4,  // alignment with a distortion template
    MATCH_MODE_MASTERFIX = 8, // template mode: preset the master correction box
};

// The state of the dialog the program keeps (RememberedDialogs().autoMatch).
struct AutoMatchState {
    AutoOptions options;
    int32_t fitRadius = 5;     // field radius shown while its box is clear
    int32_t medianRadius = 1;  // median radius shown while its box is clear
    AutoMatchState();
};


class AutoMatchDialog : public AutoInputDialog {
public:
    static constexpr int kResource = 19300;
    static constexpr int kFirstButton = 19339;
    static constexpr int kFirstCheck = 19312;
    static constexpr int kRadioGroup = 19328;

    AutoMatchDialog(QWidget* parent, AutoOptions& options, InputItem* items, int mode);

    void SetupWindow() override;

private:
    int mode_;
};
