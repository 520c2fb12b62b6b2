// Dialog 18970 "Bild(er) speichern als:" of the image window's save command:
// what is saved (project, image processing, graphics, master dark or flat)
// and, for graphics, the whole raw image, weights as alpha, the raw data,
// Bayer encoding and reloading the written file. The last choice and the
// checked boxes are offered again for the rest of the program run.
#pragma once

#include <cstdint>

#include "ui/HDialog.h"

class BitCheck;
class RadioGroup;

// The radio choices and the check-box bits of the dialog.
enum SaveChoice : int { kSaveProject = 0, kSaveProcessing = 1, kSaveGraphics = 2, kSaveDark = 3, kSaveFlat = 4 };
enum SaveCheck : uint32_t {
    kSaveWholeRaw = 0x01,
    kSaveWeights = 0x02,
    kSaveRawData = 0x04,
    kSaveBayer = 0x08,
    kSaveReload = 0x10,
};

// What the dialog keeps for the program run and what it answered.
struct SaveAsOptions {
    int16_t choice = kSaveGraphics;
    int32_t checked = 0;
    uint32_t radioEnable = 0;
    uint32_t checkEnable = 0;
    int result = 0;     // 1 "&Speichern", 2 "... speichern unter", 0 cancelled
    bool rawProposed = false;  // "Rohdaten des Bildes" was ticked as a proposal

    // The checked boxes that were enabled in the last run.
    uint32_t Checks() const { return static_cast<uint32_t>(checked) & checkEnable; }
};

// The program run's options of the save dialog: RememberedDialogs().saveAs.

class SaveDialog : public HDialog {
public:
    static constexpr int kResource = 18970, kRadioGroup = 18971, kFirstCheck = 18978;
    static constexpr int kSaveButton = 18985, kSaveAsButton = 18986, kHelpTopic = 7661;

    SaveDialog(QWidget* parent, SaveAsOptions& options);

    // A remembered choice that is not enabled becomes graphics when that is
    // enabled, else the first enabled one; then the dialog runs. The result
    // (also in options.result): 1, 2, or 0 when cancelled.
    static int Ask(QWidget* parent, SaveAsOptions& options);

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    SaveAsOptions& options_;
    RadioGroup* radios_;
    BitCheck* checks_;
};
