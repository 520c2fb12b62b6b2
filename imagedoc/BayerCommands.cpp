// Decoding and making Bayer mosaics on an image document.
#include "imagedoc/BayerCommands.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/BayerMosaic.h"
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
    const uint32_t side = std::min(it.Lane(0).count, it.Lane(1).count);
    return side < 2 ? 0 : static_cast<int32_t>(side);
}

ImageDocument* DecodeBayerImage(ImageDocument& doc, const DebayerParams& params, const char** error)
{
    *error = nullptr;
    const int32_t maxFactor = MaxDebayerFactor(doc);
    const Arry* source = doc.GetImageArray();
    if (maxFactor < 2 || !source) {
        *error = kDebayerUnsuitable;
        return nullptr;
    }
    int32_t factor = 1, hotPixels = 0;
    if (params.method == -1) {
        factor = std::clamp(params.factor, 2, maxFactor);
        hotPixels = std::clamp(params.hotPixels, 0, CheckerCount(factor));
    }
    const uint16_t format = doc.EffectiveFormat();
    const bool useSection = doc.HasActiveSubField();
    Arry result;
    if (!doc.DebayerArray(*source, result, params.method, factor, hotPixels, format, useSection))
        return nullptr;
    std::string text = "\r\n";
    doc.AppendDebayerText(text, params.method, factor, hotPixels, format,
                          static_cast<int32_t>(source->GetDimSize(1)));
    ImageDocument* target = doc.ShowResultWithText(std::move(result), params.newWindow, text, true, true);
    if (!target)
        return nullptr;
    target->ownParams.format &= static_cast<uint16_t>(~kFormatBayer);
    if (factor != 1)
        target->ScaleSections(1.0 / factor);
    return target;
}

ImageDocument* EncodeBayerImage(ImageDocument& doc, const BayerEncodeParams& params, const char** error)
{
    *error = nullptr;
    if (!doc.GetImageArray() || params.pattern < 0 || params.pattern > 3) {
        *error = kBayerEncodeUnsuitable;
        return nullptr;
    }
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
    target->ownParams.format = static_cast<uint16_t>((target->ownParams.format & ~kFormatPatternMask) |
                                                     (stored << 5) | kFormatBayer);
    return target;
}
