// The image transformation on an image document.
#include "imagedoc/TransformCommand.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/ImageCompute.h"
#include "image/BayerPhase.h"
#include "image/BlockReduce.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/ImageDocument.h"

#include <string>
#include <utility>

// Carries out an image transformation in numbered steps that hand result_ on from one to the next.
// The first step builds it from the document, by decoding a mosaic or by reducing blocks; the
// second resamples it or makes quarter turns and mirrors. Then each filtered channel takes a step,
// and the last one shows the image and sets the mosaic bits of the target's format. The plan and
// the mosaic and section flags are set in the first step and read by later ones, so the order is
// fixed.
TransformJob::TransformJob(ImageDocument& doc, const TransformSettings& s) : doc_(doc), settings_(s) {}

// Three channels for each active filter: with median and mean both on this gives 6, and the job
// has 9 steps. Step finds its last step by the same number.
int TransformJob::FilterSteps() const
{
    return (settings_.medianRadius > 0 ? 3 : 0) + (settings_.meanRadius > 0 ? 3 : 0);
}

StepResult TransformJob::Step()
{
    const int filters = FilterSteps();
    const int step = next_++;
    // A successful step returns the number of steps done, so the first gives 1; the filter steps
    // go on from 3.
    if (step == 0)
        return MakeSource() ? 1 : StepFailed;
    if (step == 1) {
        if (plan_.resample) {
            Arry resampled;
            if ((error_ = ResampleTransform(result_, settings_, plan_.level, resampled)) != nullptr)
                return StepFailed;
            result_.Swap(resampled);
            // No quarter turns here: the resampling has applied the whole angle, and only the
            // mirrors are left.
            TurnAndMirror(result_, 0, settings_.MirrorBits());
        } else {
            TurnAndMirror(result_, plan_.quarterTurns, settings_.MirrorBits());
        }
        return 2;
    }
    if (step - 2 < filters) {
        // The median's channels come first, then the mean's.
        const int k = step - 2;
        // With both filters on, step 6 gives k = 4: the mean on channel 1. With the mean alone, k
        // runs from 0 to 2 and median stays false.
        const bool median = settings_.medianRadius > 0 && k < 3;
        FilterChannel(result_, settings_, median, k % 3);
        return step + 1;
    }
    return ShowResult() ? StepFinished : StepFailed;
}

bool TransformJob::MakeSource()
{
    const TransformSettings& s = settings_;
    debayerText_.clear();
    plan_ = PlanTransform(s);
    const Arry* image = doc_.GetImageArray();
    if (!image)
        return false;
    useSection_ = doc_.Sections().HasActiveSubField() && !(s.flags & TransformSettings::kKeepWholeImage);
    format_ = doc_.EffectiveFormat();
    mosaic_ = (format_ & kFormatBayer) != 0;
    const int method = s.DebayerMethod();
    if (mosaic_) {
        if (method == 0)
            format_ |= kFormatRawMosaic;
        else
            format_ &= static_cast<uint16_t>(~kFormatRawMosaic);
    }
    // True when a mosaic still has to be decoded: the Bayer bit is set and the raw bit is not.
    // Method 0 set the raw bit above, so such a mosaic goes through the block reduction instead.
    undecoded_ = (format_ & (kFormatBayer | kFormatRawMosaic)) == kFormatBayer;
    const SubFieldRange* section = useSection_ ? doc_.Sections().GetActiveSubField() : nullptr;
    sourcePattern_ = ShiftBayerPattern((format_ & kFormatPatternMask) >> 5, section);

    if (undecoded_) {
        // Resampling starts from the decoded image at full size.
        const int32_t n = plan_.resample ? 1 : plan_.reduction;
        // The sign carries the choice between sums and means: a reduction of 2 with sums is passed
        // as -2.
        const int32_t factor = plan_.sums ? -n : n;
        if (!doc_.DecodeBayer(*image, result_, method, factor, 0, format_, useSection_))
            return false;
        AppendDebayerText(doc_, debayerText_, method, 1, 0, format_, static_cast<int32_t>(image->GetDimSize(1)));
        return true;
    }
    // Settings applied before: the computed image (of the section when
    // used), whose masters are applied already.
    const bool computeBefore = !mosaic_ && (s.flags & TransformSettings::kApplySettings) &&
                               (s.flags & TransformSettings::kApplyBefore);
    // Declared ahead of the cursor that walks over it, so that it outlives the cursor.
    Arry computed;
    if (computeBefore && !doc_.ComputeImage(&computed, useSection_ ? 0u : uint32_t(kComputeWholeImage)))
        return false;
    Arr2DIter cursor;
    if (computeBefore ? !doc_.InitFrameIter(cursor, &computed, false)
                      : !doc_.InitFrameIter(cursor, image, useSection_))
        return false;
    // A frame without pixels ends the job here, before the reduction.
    if (cursor.Done())
        return false;
    CorrIter corr;
    corr.Reset();
    // Left empty when the settings were applied before, or the masters would be applied twice. The
    // lambda holds corr by reference and must not outlive this call.
    BlockCalibrateFn calibrate;
    uint16_t format = format_;
    if (computeBefore)
        format = static_cast<uint16_t>((format & ~kFormatKindMask) | kKindRGB16);
    else if (!(format & kFormatNoCalibration) && doc_.SetupDisplayCorrIter(corr, useSection_, 1) && corr.mode)
        calibrate = [&corr](uint32_t x, uint32_t y, int32_t ch[3]) {
            corr.SetLanePos(0, x);
            corr.SetLanePos(1, y);
            corr.ApplyInt(ch);
        };
    // Resampling starts from a calibrated copy (blocks of 1).
    const BlockReduceParams params{plan_.resample ? 1 : plan_.reduction, plan_.resample ? 1.0 : plan_.level,
                                   GetSampleKind(format), false};
    return BlockReduce(cursor, params, calibrate, result_);
}

bool TransformJob::ShowResult()
{
    const TransformSettings& s = settings_;
    const std::string text = TransformText(s, plan_, debayerText_) + FilterText(s);
    // The size is needed for the phase below and has to be read before result_ is moved away.
    const int32_t width = static_cast<int32_t>(result_.GetDimSize(0));
    const int32_t height = static_cast<int32_t>(result_.GetDimSize(1));
    ImageDocument* target = doc_.ShowResultWithText(std::move(result_), (s.flags & TransformSettings::kNewWindow) != 0,
                                                    text, true, useSection_);
    if (!target)
        return false;
    target->Sections().ScaleSections(s.scale);
    uint16_t& shown = target->View().ownParams.format;
    if (mosaic_ && !undecoded_) {
        // The mosaic stays one: its phase turns and mirrors with the image.
        const BayerPhase phase = TransformBayerPhase(BayerPhase::FromPattern(sourcePattern_), s.angle,
                                                     s.MirrorBits(), width, height);
        // The column goes into bit 0 and the row into bit 1: column 1, row 1 gives 3, stored as 96
        // after the shift by 5.
        const int code = (phase.col & 1) | ((phase.row & 1) << 1);
        shown = static_cast<uint16_t>((shown & ~kFormatPatternMask) | (code << 5) | kFormatBayer | kFormatRawMosaic);
    } else {
        shown &= static_cast<uint16_t>(~(kFormatBayer | kFormatRawMosaic));
    }
    // Set last, so a failed showing leaves no target behind.
    target_ = target;
    return true;
}

ImageDocument* TransformImage(ImageDocument& doc, const TransformSettings& s, const char** error)
{
    TransformJob job(doc, s);
    return RunToResult(job, error);
}
