/*
 * Converts between the Bayer pattern held in the format word and the one named for display, and
 * describes a decoding in words. The stored code counts rows from the bottom while names are read
 * from the top, so the image height enters each conversion. One mapping serves both directions,
 * which is why PatternDisplayIndex can call DisplayIndexToPattern. The document is only read; what
 * changes is the caller's cursor or text.
 */
#include "imagedoc/BayerPatterns.h"

#include "calib/DebayerIter.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include <cstdio>
#include <cstdlib>

bool ShiftBayerPhase(const ImageDocument& doc, DebayerIter& iter, int32_t rows)
{
    // With the odd-height bit set, 5 rows count as 4 and leave the phase alone, while 4 count as 3
    // and toggle it.
    if (doc.View().ownParams.format & kFormatOddHeight)
        rows -= 1;
    if (!(rows & 1))
        return false;
    iter.rowPhase ^= 1;
    return true;
}

int DisplayIndexToPattern(const ImageDocument& doc, int index)
{
    const Arry* image = doc.GetImageArray();
    const int32_t height = image ? static_cast<int32_t>(image->GetDimSize(1)) : 0;
    return BayerDisplayIndex(index, height);
}

int PatternDisplayIndex(const ImageDocument& doc, uint16_t format)
{
    return DisplayIndexToPattern(doc, (format & kFormatPatternMask) >> 5);
}

void AppendDebayerText(const ImageDocument& doc, std::string& text, int method, int factor, int hotPixels,
                       uint16_t format, int32_t height)
{
    if (method == 0)
        return;
    // A method from 1000 up carries the reduction factor within itself: 1002 means the reduced
    // method with factor 2, and the factor passed in is ignored.
    if (method >= 1000) {
        factor = method - 1000;
        method = -1;
    }
    factor = std::abs(factor);
    char buf[96];
    if (method >= 3 && method <= 5) {
        text += method == 3 ? "VNG-" : method == 4 ? "PPG-" : "AHD-";
    } else if (factor >= 2) {
        std::snprintf(buf, sizeof buf, "[%dx%d]-", factor, factor);
        text += buf;
        factor = 1;
    }
    text += "Debayer";
    if (factor != 1 && factor != 0) {
        std::snprintf(buf, sizeof buf, " /%d", factor);
        text += buf;
    }
    if (factor > 1 && hotPixels > 0) {
        text += ", Max-Filter 1";
        if (hotPixels > 1) {
            std::snprintf(buf, sizeof buf, " aus %d", hotPixels);
            text += buf;
        }
    }
    text += ", Matrix ";
    text += BayerPatternName(BayerDisplayIndex((format & kFormatPatternMask) >> 5, height));
    const ImageViewParams& p = *doc.View().currentParams;
    // The balance is written only when the format asks for it and at least one of the two factors
    // differs from 1.
    if ((format & kFormatBayerBalance) && (p.bayerBalanceR != 1.0 || p.bayerBalanceG != 1.0)) {
        std::snprintf(buf, sizeof buf, "\r\n Bayerbalance: Rot %.3g", p.bayerBalanceR);
        text += buf;
        std::snprintf(buf, sizeof buf, ", Grün %.3gvs", p.bayerBalanceG);
        text += buf;
    }
}
