// The BMP reader of the image reader table: the frame through the DIB
// loader, the info from the headers alone (a header it cannot read still
// gives true with size 0), and the depth facts of the bits per pixel.
#include "image/ImageFileReaders.h"

#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/ImageFileIter.h"

namespace {

void TakeBmpDepth(ImageFileIter& it, int bitCount)
{
    switch (bitCount) {
    case 1:
        it.channels = 1;
        it.bits = 1;
        break;
    case 4:
    case 8:
        it.channels = 3;
        it.bits = -bitCount;
        break;
    case 16:
        it.channels = 3;
        it.bits = 5;
        break;
    case 24:
    case 32:
        it.channels = 3;
        it.bits = 8;
        break;
    default:
        break;
    }
}

class BmpReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& request) override
    {
        CloseReaderHandle(request.handle);
        std::unique_ptr<Dib> dib;
        if (const char* error = ReadBmpFile(request.name, dib)) {
            it.SetError(error);
            return false;
        }
        const int bitCount = dib->BitCount();
        it.AdoptDib(std::move(dib));
        it.formatCode = kFormatBmp;
        it.SetError(nullptr);
        TakeBmpDepth(it, bitCount);
        return true;
    }

    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& request) override
    {
        CloseReaderHandle(request.handle);
        BmpHeader h;
        if (const char* error = ReadBmpInfo(request.name, h)) {
            it.SetError(error);
            return false;
        }
        it.SetError(nullptr);
        it.width = h.width;
        it.height = h.height;
        TakeBmpDepth(it, h.bitCount);
        it.formatCode = kFormatBmp;
        return true;
    }
};

}  // namespace

std::unique_ptr<ImageReader> MakeBmpReader()
{
    return std::make_unique<BmpReader>();
}
