// The values of an imported image frame (see ImageImport.h).
#include "imagedoc/ImageImport.h"

#include "base/Arry.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/PixelMap.h"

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
    switch (format) {
    case kImport24Bit:
        PackRgb8(frame, nullptr, out);
        return;
    case kImportWeightedGrey:
    case kImportMeanGrey:
        MapPixelBits(frame, nullptr, out, [format](uint64_t p) {
            const double r = double(p & 0xFFFF), g = double((p >> 16) & 0xFFFF), b = double((p >> 32) & 0xFFFF);
            return DoubleBits(format == kImportWeightedGrey
                                  ? r * 0.00116796875 + g * 0.002292879184406859 + b * 0.0004453125
                                  : (r + g + b) * 0.001302083333);
        });
        return;
    default:
        // The pixels' bits as they are.
        MapPixelBits(frame, nullptr, out, [](uint64_t p) { return p; });
        return;
    }
}
