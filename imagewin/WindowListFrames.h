// The image window as the frame source of its document's own image list:
// the frames of each file added come from the file's readers, and the choice
// among the frames of a video is asked in the window's video-frame dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stack/ImageListFrames.h"

class QWidget;

class WindowListFrames : public ImageListFrames {
public:
    explicit WindowListFrames(QWidget* owner) : owner_(owner) {}

    // The reader's frame count; usable gets the frames its list names.
    int32_t FrameCount(const std::string& fileName, std::vector<uint32_t>& usable) override;
    // Dialog 18770 with the last choice preselected.
    int32_t AskVideoFrames(bool withoutFirst) override;

private:
    QWidget* owner_;
};
