// The passes over a list of pixels to be filled: which pixels a pass fills,
// which it keeps for the next one, and the neighbour test that only
// searches the list near the current entry.
#include "image/PixelFixList.h"

#include "base/ProgressInfo.h"
#include "image/dRGB16Interpolator.h"

#include <string>

int PixelFixList::Interpolate(pixelInterpolator& interp, uint32_t flags, ProgressInfo* dialog)
{
    interp.list = this;
    remaining_ = static_cast<uint32_t>(entries_.size());
    int pass = 0;
    int minimum = (flags & kFixMinimumEight) ? 8 : 1;
    const bool deferred = (flags & kFixDeferred) != 0;
    int64_t previousFailed = -1;
    for (;;) {
        cursor_ = 0;
        kept_ = 0;
        window_ = interp.topChannel == 0 ? 2 : 1;
        if (dialog) {
            std::string text;
            if (pass > 0)
                text = FormatWithInt("Durchgang %d: ", pass + 1);
            text += "%%d von %d Pixeln interpoliert";
            dialog->SetTextFormat(text.c_str(), static_cast<int>(remaining_));
            dialog->SetRange(0, static_cast<int>(remaining_));
            dialog->EnsureWindow();
        }
        uint32_t failed = 0;
        const uint32_t n = static_cast<uint32_t>(entries_.size());
        while (cursor_ < n) {
            const Entry e = entries_[cursor_++];
            if (dialog && cursor_ % 1000 == 0) {
                dialog->SetPosRel(1000);
                if (dialog->IsAborted())
                    return static_cast<int>(remaining_ + failed - cursor_);
            }
            interp.x = e.x;
            interp.y = e.y;
            interp.weightSum = 0;
            interp.weightCount = 0;
            currentRow_ = e.y;
            uint16_t failedBits = 0;
            for (int c = static_cast<int>(interp.topChannel); c >= 0; --c) {
                if (!(e.bits & (1u << c)))
                    continue;
                if (interp.CountNeighbours(c) < minimum)
                    failedBits |= static_cast<uint16_t>(1u << c);
                else
                    interp.Interpolate(c);
            }
            if (failedBits)
                ++failed;
            if (deferred) {
                // Every entry stays during the pass, so nothing filled now
                // serves as a neighbour before the next pass.
                if (!failedBits)
                    interp.Finish();
                entries_[kept_++] = Entry{e.x, e.y, static_cast<uint16_t>((e.bits & 0xFF) | (failedBits << 8))};
            } else if (!failedBits) {
                interp.Finish();
            } else {
                // A failed pixel still holds its bad value: it stays marked
                // for the rest of the pass so that no neighbour is filled
                // from it, even when it is not tried again.
                entries_[kept_++] = Entry{e.x, e.y, failedBits};
            }
        }
        if (!(flags & (kFixKeepFailed | kFixRepeat | kFixMinimumEight | kFixDeferred))) {
            entries_.resize(kept_);
            return static_cast<int>(failed);
        }
        if (deferred) {
            uint32_t front = 0;
            for (uint32_t i = 0; i < kept_; ++i) {
                const uint16_t high = entries_[i].bits >> 8;
                if (high)
                    entries_[front++] = Entry{entries_[i].x, entries_[i].y, high};
            }
            kept_ = front;
        }
        entries_.resize(kept_);
        remaining_ = failed;
        if (failed == 0)
            return 0;
        ++pass;
        if ((flags & kFixMinimumEight) && minimum > 1) {
            --minimum;
            previousFailed = failed;
            continue;
        }
        if (!(flags & kFixRepeat) || static_cast<int64_t>(failed) == previousFailed)
            return static_cast<int>(failed);
        previousFailed = failed;
    }
}

bool PixelFixList::IsMarked(int32_t x, int32_t y, int c) const
{
    for (uint32_t i = kept_; i-- > 0;) {
        const Entry& e = entries_[i];
        if (e.y < currentRow_ - window_)
            break;
        if (e.x == x && e.y == y)
            return (e.bits >> c) & 1;
    }
    for (uint32_t i = cursor_; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.y > currentRow_ + window_)
            break;
        if (e.x == x && e.y == y)
            return (e.bits >> c) & 1;
    }
    return false;
}

int PixelFixList::InterpolateRGB16(const Arry& array, uint32_t flags, ProgressInfo* dialog)
{
    dRGB16Interpolator interp(array);
    return Interpolate(interp, flags, dialog);
}
