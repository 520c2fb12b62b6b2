// What the image list asks its window while it is filled: how many frames a
// file holds (multi-frame files become several entries), and which frames of
// a video to take. Job copies of a list have no window and take every frame
// of a file as one entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageListFrames {
public:
    virtual ~ImageListFrames() = default;
    // r = 0: not a multi-frame file; r < 0: -r consecutive frames from 0;
    // r > 0: r frames in all, of which the frames listed are usable (the key
    // frames of a video, the image records of an xdf file).
    virtual int32_t FrameCount(const std::string& fileName, std::vector<uint32_t>& usable) = 0;
    // 0 all frames, 1 key frames, 2 key frames without the first (offered
    // only when withoutFirst is set), -1 cancelled.
    virtual int32_t AskVideoFrames(bool withoutFirst) = 0;
};
