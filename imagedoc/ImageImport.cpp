// The values of an imported image frame (see ImageImport.h).
#include "imagedoc/ImageImport.h"

#include "base/Arry.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/PasteCombine.h"

bool ImportFormatOffered(int format, int channels)
{
    if (format == kImportWeightedGrey)
        return channels > 1;
    return format >= kImport24Bit && format <= kImportWindow;
}

int ImportFormatStart(int last, int channels)
{
    if (last == kImportWeightedGrey && channels <= 1)
        return kImport48Bit;
    return last >= kImport24Bit && last <= kImportWindow ? last : kImport48Bit;
}

void ConvertImportedImage(const Arry& frame, int format, Arry& out)
{
    if (format == kImport24Bit) {
        PackRgb8(frame, nullptr, out);
        return;
    }
    const PixelGrid in = GridOf(frame);
    const int32_t ext[2] = {static_cast<int32_t>(in.count0), static_cast<int32_t>(in.count1)};
    out.InitN(ArryElemType::Double, 2, ext);
    const PixelGrid to = GridOf(out);
    for (uint32_t y = 0; y < in.count1; ++y)
        for (uint32_t x = 0; x < in.count0; ++x) {
            uint64_t p;
            __builtin_memcpy(&p, in.base + y * in.step1 + x * in.step0, sizeof p);
            const double r = double(p & 0xFFFF), g = double((p >> 16) & 0xFFFF), b = double((p >> 32) & 0xFFFF);
            double v;
            switch (format) {
            case kImportWeightedGrey:
                v = r * 0.00116796875 + g * 0.002292879184406859 + b * 0.0004453125;
                break;
            case kImportMeanGrey:
                v = (r + g + b) * 0.001302083333;
                break;
            default:
                // The pixel's bits as they are.
                __builtin_memcpy(to.base + y * to.step1 + x * to.step0, &p, sizeof p);
                continue;
            }
            __builtin_memcpy(to.base + y * to.step1 + x * to.step0, &v, sizeof v);
        }
}
