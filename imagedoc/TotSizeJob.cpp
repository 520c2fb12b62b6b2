// The total-size job (see TotSizeJob.h): frames of known size are handled
// in bulk within one step; a step ends after each file read.
#include "imagedoc/TotSizeJob.h"

#include "base/ProgressInfo.h"
#include "data/UnknownFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Truncation towards zero, held in the int32 range (NaN gives 0).
int32_t TruncToInt(double v)
{
    // NaN is the one value unequal to itself. It has to go first, since clamp would hand it
    // through and its cast to int32 is undefined.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

} // namespace

int32_t CountStackFrames(const ImageList& list)
{
    int32_t first = 0, end = 0;
    list.GetRange(first, end);
    int32_t n = 0;
    uint16_t bgLimit = 0;
    for (int32_t number = first; number < end; ++number)
        if (list.SelectForStack(number, bgLimit, false) >= 0)
            ++n;
    return n;
}

TotSizeJob::TotSizeJob(ImageList& list, StackGeometry& geometry) : list_(list), geometry_(geometry)
{
}

void TotSizeJob::OnFinish(int)
{
    reader_.CloseSource();
}

void TotSizeJob::OnPrepare()
{
    // The master is among the counted frames, so 12 selected frames put 11 into the text.
    const int32_t n = CountStackFrames(list_) - 1;
    if (progress_)
        progress_->SetCountText(kProgressTemplate, n);
    // The same-size choice is cleared here too, so SetSameSize takes effect only when called after
    // the preparation.
    lookedAt_ = 0;
    filesRead_ = 0;
    sameSize_ = false;
    lastWidth_ = lastHeight_ = 0;
    list_.GetRange(cursor_, end_);
}

bool TotSizeJob::TakeFrame(int32_t p)
{
    ImageListEntry e = list_.GetEntry(p);
    bool read = false;
    if (e.Width == 0) {
        // A last width of 0 (no frame yet, or a failed read) cannot be lent on, so the next
        // frame's file is read despite the choice.
        if (sameSize_ && lastWidth_ != 0) {
            e.Width = static_cast<uint16_t>(lastWidth_);
            e.Height = static_cast<uint16_t>(lastHeight_);
        } else {
            reader_.SetBadPixelMap(badPixelMap);
            if (reader_.ReadInfo(list_.Name(p).c_str(), static_cast<int32_t>(e.Frameindex), FileKindUnknown)) {
                e.Width = static_cast<uint16_t>(std::clamp(reader_.CroppedSize(0, decodeMethod), 0, 0xFFFF));
                e.Height = static_cast<uint16_t>(std::clamp(reader_.CroppedSize(1, decodeMethod), 0, 0xFFFF));
            }
            // Set even when ReadInfo failed: the file access took the time, and that is what ends
            // the step.
            read = true;
            ++filesRead_;
        }
        list_.PutEntry(p, e);
    }
    const int32_t w = e.Width, h = e.Height;
    lastWidth_ = w;
    lastHeight_ = h;

    float x = e.X, y = e.Y;
    int32_t w2 = w, h2 = h;
    if (!(e.Angle == 0.0f && e.Scaling == 1.0f)) {
        // Snapped sine and cosine: a quarter turn swaps the sides exactly.
        const double a = SnapToUnit(std::sin(static_cast<double>(e.Angle))) * e.Scaling;
        const double c = SnapToUnit(std::cos(static_cast<double>(e.Angle))) * e.Scaling;
        // Each side is the larger extent of the two diagonals. For 3000 x 2000 at a quarter turn
        // (a = 1, c = 0), w2 is 2000 and h2 is 3000.
        w2 = std::max(std::abs(TruncToInt(h * a + w * c)), std::abs(TruncToInt(w * c - h * a)));
        h2 = std::max(std::abs(TruncToInt(h * c + w * a)), std::abs(TruncToInt(w * a - h * c)));
        const float xf = e.X, yf = e.Y;
        x = static_cast<float>(xf * c + yf * a);
        y = static_cast<float>(-xf * a + yf * c);
    }
    // Whole pixels of the turned shift (an arithmetic shift: the floor).
    const int32_t left = (TruncToInt(x) >> 8) - geometry_.referenceWidth / 2 + w2 / 2;
    // With a shift of 2560 (10 pixels) and both widths 3000, left is 10 and the width candidate
    // 2990. Maxima only grow, so the order of frames has no effect.
    geometry_.left = std::max(geometry_.left, left);
    geometry_.width = std::max(geometry_.width, w2 - left);
    const int32_t top = (TruncToInt(y) >> 8) - geometry_.referenceHeight / 2 + h2 / 2;
    geometry_.top = std::max(geometry_.top, top);
    geometry_.height = std::max(geometry_.height, h2 - top);
    return read;
}

StepResult TotSizeJob::Step()
{
    for (;;) {
        int32_t p = -1;
        uint16_t bgLimit = 0;
        // Numbers without a frame to stack are skipped here; cursor_ has moved past them when the
        // next step starts.
        while (p < 0 && cursor_ < end_)
            p = list_.SelectForStack(cursor_++, bgLimit, true);
        if (p < 0)
            return StepFinished;
        ++lookedAt_;
        // Frames whose size needs no file stay in this loop, but lookedAt_ counts them as well.
        if (TakeFrame(p))
            return lookedAt_;
    }
}
