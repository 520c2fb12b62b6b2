// Dialog 18770 "Video-Stream öffnen:": which frames of a video file to take
// (all frames, the key frames, or the key frames without the first). The
// last choice made is kept for the rest of the run.
#pragma once

#include <cstdint>

class QWidget;

struct VideoFrameDialogIds {
    static constexpr int kResource = 18770, kGroup = 18771, kOk = 18777;
    // Choice i is radio button kGroup + 1 + i.
    static constexpr int kAllFrames = 18772, kKeyFrames = 18773, kKeyFramesWithoutFirst = 18774;
    static constexpr int32_t kHelpTopic = 7655;
};

// The choice 0..2, or -1 when the dialog is not closed with OK. A preset of
// 0..2 preselects that choice, any other value the last choice; the third
// choice is offered only with allowSkipFirst.
int AskVideoFrameMode(QWidget* parent, int preset, bool allowSkipFirst);

// The choice the dialog preselects next (0 at start); tests set it back.
int& LastVideoFrameMode();
