// The image transformation on an image document.
#include "imagedoc/TransformCommand.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/ImageCompute.h"
#include "image/BayerPhase.h"
#include "image/BlockReduce.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include <string>
#include <utility>

ImageDocument* TransformImage(ImageDocument& doc, const TransformSettings& s, const char** error)
{
    *error = nullptr;
    const TransformPlan plan = PlanTransform(s);
    const Arry* image = doc.GetImageArray();
    if (!image)
        return nullptr;
    const bool useSection = doc.HasActiveSubField() && !(s.flags & TransformSettings::kKeepWholeImage);
    uint16_t format = doc.EffectiveFormat();
    const bool mosaic = (format & kFormatBayer) != 0;
    const int method = s.DebayerMethod();
    if (mosaic) {
        if (method == 0)
            format |= kFormatRawMosaic;
        else
            format &= static_cast<uint16_t>(~kFormatRawMosaic);
    }
    const bool undecoded = (format & (kFormatBayer | kFormatRawMosaic)) == kFormatBayer;
    const SubFieldRange* section = useSection ? doc.GetActiveSubField() : nullptr;
    const int sourcePattern = ShiftBayerPattern((format & kFormatPatternMask) >> 5, section);

    Arry result;
    std::string debayerText;
    if (undecoded) {
        // Resampling starts from the decoded image at full size.
        const int32_t n = plan.resample ? 1 : plan.reduction;
        const int32_t factor = plan.sums ? -n : n;
        if (!doc.DebayerArray(*image, result, method, factor, 0, format, useSection))
            return nullptr;
        doc.AppendDebayerText(debayerText, method, 1, 0, format, static_cast<int32_t>(image->GetDimSize(1)));
    } else {
        // Settings applied before: the computed image (of the section when
        // used), whose masters are applied already.
        const bool computeBefore = !mosaic && (s.flags & TransformSettings::kApplySettings) &&
                                   (s.flags & TransformSettings::kApplyBefore);
        Arry computed;
        if (computeBefore && !doc.ComputeImage(&computed, useSection ? 0u : uint32_t(kComputeWholeImage)))
            return nullptr;
        Arr2DIter cursor;
        if (computeBefore ? !doc.InitFrameIter(cursor, &computed, false) : !doc.InitFrameIter(cursor, image, useSection))
            return nullptr;
        if (cursor.Done())
            return nullptr;
        CorrIter corr;
        corr.Reset();
        BlockCalibrateFn calibrate;
        if (computeBefore)
            format = static_cast<uint16_t>((format & ~kFormatKindMask) | kKindRGB16);
        else if (!(format & kFormatNoCalibration) && doc.SetupDisplayCorrIter(corr, useSection, 1) && corr.mode)
            calibrate = [&corr](uint32_t x, uint32_t y, int32_t ch[3]) {
                corr.SetLanePos(0, x);
                corr.SetLanePos(1, y);
                corr.ApplyInt(ch);
            };
        // Resampling starts from a calibrated copy (blocks of 1).
        const BlockReduceParams params{plan.resample ? 1 : plan.reduction, plan.resample ? 1.0 : plan.level,
                                       GetSampleKind(format), false};
        if (!BlockReduce(cursor, params, calibrate, result))
            return nullptr;
    }
    if (plan.resample) {
        Arry resampled;
        if ((*error = ResampleTransform(result, s, plan.level, resampled)) != nullptr)
            return nullptr;
        result.Swap(resampled);
        TurnAndMirror(result, 0, s.MirrorBits());
    } else {
        TurnAndMirror(result, plan.quarterTurns, s.MirrorBits());
    }
    std::string text = TransformText(s, plan, debayerText);
    text += FilterChannels(result, s);

    const int32_t width = static_cast<int32_t>(result.GetDimSize(0));
    const int32_t height = static_cast<int32_t>(result.GetDimSize(1));
    ImageDocument* target = doc.ShowResultWithText(std::move(result), (s.flags & TransformSettings::kNewWindow) != 0,
                                                   text, true, useSection);
    if (!target)
        return nullptr;
    target->ScaleSections(s.scale);
    uint16_t& shown = target->ownParams.format;
    if (mosaic && !undecoded) {
        // The mosaic stays one: its phase turns and mirrors with the image.
        const BayerPhase phase = TransformBayerPhase(BayerPhase::FromPattern(sourcePattern), s.angle,
                                                     s.MirrorBits(), width, height);
        const int code = (phase.col & 1) | ((phase.row & 1) << 1);
        shown = static_cast<uint16_t>((shown & ~kFormatPatternMask) | (code << 5) | kFormatBayer | kFormatRawMosaic);
    } else {
        shown &= static_cast<uint16_t>(~(kFormatBayer | kFormatRawMosaic));
    }
    return target;
}
