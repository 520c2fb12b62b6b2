// The image transformation by quarter turns on an image document.
#include "imagedoc/TransformCommand.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "image/BayerPhase.h"
#include "image/BlockReduce.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include <string>
#include <utility>

bool TransformsByQuarterTurns(const TransformSettings& s)
{
    return !PlanTransform(s).resample;
}

ImageDocument* TransformByQuarterTurns(ImageDocument& doc, const TransformSettings& s)
{
    const TransformPlan plan = PlanTransform(s);
    const Arry* image = doc.GetImageArray();
    if (plan.resample || !image)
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
        const int32_t factor = plan.sums ? -plan.reduction : plan.reduction;
        if (!doc.DebayerArray(*image, result, method, factor, 0, format, useSection))
            return nullptr;
        doc.AppendDebayerText(debayerText, method, 1, 0, format, static_cast<int32_t>(image->GetDimSize(1)));
    } else {
        Arr2DIter cursor;
        if (!doc.InitFrameIter(cursor, image, useSection) || cursor.Done())
            return nullptr;
        CorrIter corr;
        corr.Reset();
        BlockCalibrateFn calibrate;
        if (!(format & kFormatNoCalibration) && doc.SetupDisplayCorrIter(corr, useSection, 1) && corr.mode)
            calibrate = [&corr](uint32_t x, uint32_t y, int32_t ch[3]) {
                corr.SetLanePos(0, x);
                corr.SetLanePos(1, y);
                corr.ApplyInt(ch);
            };
        const BlockReduceParams params{plan.reduction, plan.level, GetSampleKind(format), false};
        if (!BlockReduce(cursor, params, calibrate, result))
            return nullptr;
    }
    TurnAndMirror(result, plan.quarterTurns, s.MirrorBits());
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
