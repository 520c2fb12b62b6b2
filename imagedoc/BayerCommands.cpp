// Decoding and making Bayer mosaics on an image document.
#include "imagedoc/BayerCommands.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/BayerMosaic.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/ImageDocument.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

int32_t MaxDebayerFactor(const ImageDocument& doc)
{
    Arr2DIter it;
    if (!doc.InitImageIter(it, true) || it.Done())
        return 0;
    // The smaller side limits the factor because a block must fit both ways: 300 x 200 gives 200,
    // while 300 x 1 gives 0.
    const uint32_t side = std::min(it.Lane(0).count, it.Lane(1).count);
    return side < 2 ? 0 : static_cast<int32_t>(side);
}

DebayerJob::DebayerJob(ImageDocument& doc, const DebayerParams& params) : doc_(doc), params_(params) {}

StepResult DebayerJob::Step()
{
    // The counter makes the first call decode and the next one show. Show depends on the result,
    // text and factor that Decode leaves in the members, so the order is fixed.
    if (next_++ == 0)
        return Decode() ? 1 : StepFailed;
    return Show() ? StepFinished : StepFailed;
}

bool DebayerJob::Decode()
{
    const int32_t maxFactor = MaxDebayerFactor(doc_);
    const Arry* source = doc_.GetImageArray();
    // This test also guarantees that the clamp below has a lower bound no greater than its upper
    // one.
    if (maxFactor < 2 || !source) {
        error_ = kDebayerUnsuitable;
        return false;
    }
    factor_ = 1;
    hotPixels_ = 0;
    // Other methods keep factor 1 and no hot pixels, so Show leaves their sections unscaled. The
    // factor is clamped first because the hot-pixel limit depends on it: factor 10 on a smaller
    // side of 6 becomes 6, then CheckerCount(6) applies.
    if (params_.method == -1) {
        factor_ = std::clamp(params_.factor, 2, maxFactor);
        hotPixels_ = std::clamp(params_.hotPixels, 0, CheckerCount(factor_));
    }
    const uint16_t format = doc_.EffectiveFormat();
    if (!doc_.DecodeBayer(*source, result_, params_.method, factor_, hotPixels_, format, doc_.Sections().HasActiveSubField()))
        return false;
    text_ = "\r\n";
    AppendDebayerText(doc_, text_, params_.method, factor_, hotPixels_, format,
                           static_cast<int32_t>(source->GetDimSize(1)));
    return true;
}

bool DebayerJob::Show()
{
    ImageDocument* target = doc_.ShowResultWithText(std::move(result_), params_.newWindow, text_, true, true);
    if (!target)
        return false;
    // The result is no longer a mosaic; with the bit still set it would count as Bayer data again.
    // The change goes to the showing document, which need not be doc_.
    target->View().ownParams.format &= static_cast<uint16_t>(~kFormatBayer);
    // Sections are in source pixels, so at factor 3 an edge at 300 moves to 100.
    if (factor_ != 1)
        target->Sections().ScaleSections(1.0 / factor_);
    target_ = target;
    return true;
}

ImageDocument* DecodeBayerImage(ImageDocument& doc, const DebayerParams& params, const char** error)
{
    DebayerJob job(doc, params);
    return RunToResult(job, error);
}

ImageDocument* EncodeBayerImage(ImageDocument& doc, const BayerEncodeParams& params, const char** error)
{
    *error = nullptr;
    if (!doc.GetImageArray() || params.pattern < 0 || params.pattern > 3) {
        *error = kBayerEncodeUnsuitable;
        return nullptr;
    }
    // The effective format is tested, not only the document's own parameters, so a second encoding
    // is refused before any image is computed.
    if (doc.EffectiveFormat() & kFormatBayer) {
        *error = kAlreadyBayerEncoded;
        return nullptr;
    }
    if (MaxDebayerFactor(doc) < 2) {
        *error = kBayerEncodeUnsuitable;
        return nullptr;
    }
    Arry image;
    const bool made = params.applySettings ? doc.ComputeImage(&image, 0) : doc.CopyCurrentImage(image, true, true);
    // Here *error stays null, which tells the caller that the document has reported the failure
    // itself.
    if (!made)
        return nullptr;
    const int stored = MakeBayerMosaic(image, params.pattern);
    if (stored < 0) {
        *error = kBayerEncodeUnsuitable;
        return nullptr;
    }
    char text[64];
    std::snprintf(text, sizeof text, "\r\nBayer-kodiert (%s).\r\n", BayerPatternName(params.pattern));
    ImageDocument* target =
        doc.ShowResultWithText(std::move(image), params.newWindow, text, !params.applySettings, true);
    if (!target)
        return nullptr;
    // The old pattern bits are cleared before the new code is put in from bit 5 up; otherwise the
    // two would mix. Pattern 2 on an even height is stored as 0 and adds no pattern bits, on an
    // odd height it stays 2 and adds 64.
    target->View().ownParams.format = static_cast<uint16_t>((target->View().ownParams.format & ~kFormatPatternMask) |
                                                     (stored << 5) | kFormatBayer);
    return target;
}
