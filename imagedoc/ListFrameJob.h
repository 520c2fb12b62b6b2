// The walk over the frames of an image list that the align, stack, convert
// and master-sum jobs share: the cursor over the list's range, the job's own
// frame list taken from it, the reader and the calibration the frames are
// opened with, and the host told about frames that cannot be read.
#pragma once

#include <cstdint>
#include <string>

#include "base/SteppedJob.h"
#include "calib/CorrIterCopy.h"
#include "image/ImageFileIter.h"
#include "stack/ImageList.h"

class ImageViewParams;

// Who hears of a frame that could not be read.
class FrameErrorHost {
public:
    virtual ~FrameErrorHost() = default;
    // The file error box of a frame that could not be read.
    virtual void FileError(const std::string& fileName, const std::string& text) = 0;
};

class ListFrameJob : public SteppedJob {
public:
    int32_t index = -1;       // position of the frame under the cursor, -1 none
    int32_t cursor = 0;       // its order number
    int32_t end = 0;          // end of the cursor range
    ImageList* list;          // the source list until BuildFrameList, then frames
    uint16_t backgroundLimit = 0;
    int32_t masterIndex = -1;
    ImageList frames;
    CorrIterCopy calibration;
    ImageFileIter reader;
    ImageListEntry reference;

    // The frames are decoded as the window decodes its image: the same RAW
    // and FITS gain and offset, and a raw dark subtracted while reading.
    ListFrameJob(ImageList& source, const ImageViewParams& view);
    // A job that walks its own copy of source (list points at frames).
    struct OwnCopy {};
    ListFrameJob(const ImageList& source, const ImageViewParams& view, OwnCopy);

    void SetReference(const ImageListEntry& entry, bool localImage);
    uint32_t Options() const { return list->GetStackOptions(false); }

    // The frame cursor: back before the first frame of the range, and on to
    // the next frame the stack selection takes.
    void Rewind();
    virtual bool NextFrame(bool excludeMaster);
    int32_t CountFrames();
    // The frames to stack into the job's own list (the master included,
    // unless it is only a template); the number of frames.
    int32_t BuildFrameList();

protected:
    // Lets go of the frame the reader holds.
    void OnFinish(int endCode) override;
};
