// The video-frame question (see VideoFrameDialog.h), an automatic dialog
// whose radio group holds the three choices.
#include "imagewin/VideoFrameDialog.h"

#include "imagewin/DialogMemory.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"

int& LastVideoFrameMode()
{
    return RememberedDialogs().lists.videoFrameMode;
}

int AskVideoFrameMode(QWidget* parent, int preset, bool allowSkipFirst)
{
    using Ids = VideoFrameDialogIds;
    int& last = LastVideoFrameMode();
    int choice = preset >= 0 && preset < 3 ? preset : last;
    // A choice the file does not offer moves to the nearest one it does.
    if (choice == 2 && !allowSkipFirst)
        choice = 1;
    if (choice < 0 || choice > 2)
        choice = 0;

    AutoOptions o;
    o.firstAnswer = Ids::kOk;
    // No check boxes: the id after OK only ends the row of answer buttons.
    o.checkId = Ids::kOk + 1;
    o.radioId = Ids::kGroup;
    o.radioCount = 3;
    o.radioValue = static_cast<int16_t>(choice);
    o.radioEnable = allowSkipFirst ? 7 : 3;
    const AutoText texts[] = {
        {"Video-Stream öffnen:", 0},
        {"Frame-Auswahl", Ids::kGroup},
        {"&Alle Frames verwenden", Ids::kAllFrames},
        {"Nur &Key-Frames berücksichtigen", Ids::kKeyFrames},
        {"Nur Key-Frames, &ersten Frame weglassen", Ids::kKeyFramesWithoutFirst},
        {"OK", Ids::kOk},
        {nullptr, 0},
    };
    if (AutoDialog::Run(parent, Ids::kResource, Ids::kHelpTopic, o, texts, Ids::kOk) != 1 || o.radioValue < 0 || o.radioValue > 2)
        return -1;
    last = o.radioValue;
    return last;
}

namespace {

[[maybe_unused]] const bool kListedVideoFrame = ListDialog("video_frames", [](QWidget* p) {
    AskVideoFrameMode(p, 0, true);
});

} // namespace
