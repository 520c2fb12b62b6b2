// Raw-decoding settings: taken from the view parameters and turned into the
// decoding method.
#include "image/RawDecodeParams.h"

#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"

void RawDecodeParams::InitFrom(const ImageViewParams* view)
{
    if (!view) {
        *this = RawDecodeParams();
        return;
    }
    whiteScale = view->whiteScale;
    blackOffset = view->blackOffset;
    rawFlags = view->rawFlags;
    decodeChoice = view->decodeChoice;
}

int RawDecodeParams::GetMethod() const
{
    const int method = DecodeModeToMethod(decodeChoice);
    if ((rawFlags & kRawMonochrome) && method > kDecodeKeepMosaic)
        return kDecodeKeepMosaic;
    return method;
}
