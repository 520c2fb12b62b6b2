// The total-size job: walks the frames to stack and grows the output area
// so that it covers every frame after its shift, rotation and scale. Frames
// of unknown size have their file header read; with the same-size choice
// they take the last frame's size without a file read.
#pragma once

#include <cstdint>

#include "base/SteppedJob.h"
#include "image/ImageFileIter.h"
#include "stack/ImageList.h"

class Arry;

// The output area of a stack: width and height in source pixels, the size
// of the reference frame and the area's overhang beyond its left and top edge.
struct StackGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t referenceWidth = 0;
    int32_t referenceHeight = 0;
    int32_t left = 0;
    int32_t top = 0;
};

// The frames of the list's range a stack takes (the master included).
int32_t CountStackFrames(const ImageList& list);

class TotSizeJob : public SteppedJob {
public:
    static constexpr const char* kProgressTemplate = "%%d von %d Bildern ausgewertet";

    // list and geometry are not owned; the list's entries take the sizes read.
    TotSizeJob(ImageList& list, StackGeometry& geometry);

    // Bad pixels applied when headers are read (their crop), null: none.
    const Arry* badPixelMap = nullptr;
    int decodeMethod = 0;

    StepResult Step() override;
    // The dialog's first button: frames of unknown size take the last size.
    void SetSameSize() { sameSize_ = true; }

    int32_t LookedAt() const { return lookedAt_; }
    // File headers read so far.
    int32_t FilesRead() const { return filesRead_; }

protected:
    // Counts the frames, sets the progress text and rewinds the cursor.
    void OnPrepare() override;
    // Lets go of the header the reader holds.
    void OnFinish(int endCode) override;

private:
    // Grows the geometry by the entry's frame; whether a file was read.
    bool TakeFrame(int32_t p);

    ImageList& list_;
    StackGeometry& geometry_;
    ImageFileIter reader_;
    int32_t cursor_ = 0;
    int32_t end_ = 0;
    int32_t lookedAt_ = 0;
    int32_t filesRead_ = 0;
    bool sameSize_ = false;
    int32_t lastWidth_ = 0;
    int32_t lastHeight_ = 0;
};
