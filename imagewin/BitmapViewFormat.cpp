// The image window's data-kind and Bayer-pattern choices and the RAW reader's
// odd-size option (see BitmapView.h): the own parameters' format word takes
// the kind or the pattern, and the window recomputes its picture.
#include "imagewin/BitmapView.h"

#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagewin/ImageWindowCommands.h"

namespace {

// 18421 grey 8.8, 18422 RGB 8, 18423 RGB 16; then the pattern codes 0 .. 3.
constexpr int kKindOfCommand[3] = {kKindGrey88, kKindRGB8, kKindRGB16};
constexpr int kFirstPatternCommand = CM_DATAKIND_FIRST + 3;

} // namespace

bool BitmapView::CanChangeDataKind() const
{
    if (doc_.IsImageListActive() && doc_.List().Count() > 0)
        return doc_.HasFileImage() && (doc_.FileImage().formatCode & 0xFF) == 7;
    return doc_.LocalImage().IsEmpty() || !(doc_.View().ownParams.correctionFlags & kCorrComputedImage);
}

void BitmapView::CmDataFormat(int id, int, QObject*)
{
    uint16_t& format = doc_.View().ownParams.format;
    if (id < kFirstPatternCommand) {
        const int kind = kKindOfCommand[id - CM_DATAKIND_FIRST];
        format = static_cast<uint16_t>((format & ~kFormatKindMask) | kind);
        if (kind == kKindGrey88)
            format &= static_cast<uint16_t>(~kFormatBayer);
    } else {
        const Arry* image = doc_.GetImageArray();
        const int32_t height = image ? static_cast<int32_t>(image->GetDimSize(1)) : 0;
        const int code = id - kFirstPatternCommand;
        if ((format & kFormatBayer) && BayerPatternForRows((format >> 5) & 3, height) == code) {
            format &= static_cast<uint16_t>(~kFormatBayer);
        } else {
            format = static_cast<uint16_t>((format & ~0x60u) | kFormatBayer | (BayerPatternForRows(code, height) << 5));
            doc_.View().ownParams.correctionFlags |= kCorrDebayer;
        }
    }
    MarkFrameModified();
    Redraw(true);
}

void BitmapView::CeDataFormat(CommandEnabler& ce)
{
    if (ce.id < kFirstPatternCommand)
        ApplyItemRule(ItemRule::DataKind, ce, kKindOfCommand[ce.id - CM_DATAKIND_FIRST]);
    else
        ApplyItemRule(ItemRule::BayerPattern, ce, ce.id - kFirstPatternCommand);
}
