// FITS reading through CFITSIO: frame table over the image HDUs, header cards
// and Bayer keywords, and the plane passes with BZERO/BSCALE handling,
// range scaling from DATAMIN/DATAMAX, adaptive scaling and overflow retries.
#include "image/FitsFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/FitsHeaderScan.h"
#include "image/FitsPlaneReader.h"
#include "image/FitsRiceCheck.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFrame.h"

int OpenScannedFits(const char* fileName, FitsMemoryFile& inflated, std::string& refusal, fitsfile*& fptr)
{
    fptr = nullptr;
    // Headers that would end the program inside CFITSIO are refused before
    // it reads any of them.
    switch (ScanFitsFile(fileName, inflated, refusal)) {
    case FitsHeaderVerdict::kNotFits:
        return -1;
    case FitsHeaderVerdict::kUnsafe:
        return kFitsRefused;
    case FitsHeaderVerdict::kSafe:
        break;
    }
    // The disk-file variant takes the name literally: no extended syntax.
    // The bytes of a compressed file are read from memory, under a name of
    // no syntax either.
    int status = 0;
    const int failed = inflated.Size() > 0
                           ? fits_open_memfile(&fptr, "inflated.fits", READONLY, inflated.DataAddress(),
                                               inflated.SizeAddress(), 0, nullptr, &status)
                           : fits_open_diskfile(&fptr, fileName, READONLY, &status);
    if (failed) {
        fptr = nullptr;
        inflated.Release();
        return -1;
    }
    return 0;
}

int FitsFile::Open(const char* fileName)
{
    (void)Close();  // a read-only file: nothing is lost when closing fails
    status = 0;
    frameCount = 0;
    const int opened = OpenScannedFits(fileName, inflated_, refusal_, fptr);
    if (opened != 0)
        return opened;
    fileName_ = fileName;
    frameNumber = 0;
    planeFrame = 0;
    if (!SeekFrame(-1) || frameCount == 0) {
        (void)Close();
        return 0;
    }
    return frameCount;
}

bool FitsFile::Close()
{
    fileName_.clear();
    if (!fptr) {
        inflated_.Release();
        return true;
    }
    int closeStatus = 0;
    fits_close_file(fptr, &closeStatus);
    fptr = nullptr;
    inflated_.Release();
    return closeStatus == 0;
}

bool FitsFile::ExamineHdu()
{
    int type = 0;
    if (fits_get_hdu_type(fptr, &type, &status) || type != IMAGE_HDU)
        return false;
    int naxis = 0;
    LONGLONG axes[3] = {0, 0, 0};
    if (fits_get_img_paramll(fptr, 3, &bitpix, &naxis, axes, &status))
        return false;
    if (naxis < 2 || axes[0] <= 0 || axes[1] <= 0 || axes[0] > INT32_MAX || axes[1] > INT32_MAX)
        return false;
    const LONGLONG n3 = naxis >= 3 ? axes[2] : 1;
    if (n3 <= 0)
        return false;
    LONGLONG frames = 1;
    int perFrame = static_cast<int>(n3);
    if (n3 > 4) {
        perFrame = n3 % 3 == 0 ? 3 : n3 % 4 == 0 ? 4 : n3 % 2 == 0 ? 2 : 3;
        frames = n3 / perFrame;
    }
    if (frames > INT32_MAX / 4)
        return false;
    width = static_cast<int32_t>(axes[0]);
    height = static_cast<int32_t>(axes[1]);
    planes = perFrame;
    framesInHdu = static_cast<int>(frames);
    return true;
}

bool FitsFile::SeekFrame(int frame)
{
    if (!fptr)
        return false;
    status = 0;
    const bool counting = frame < 0;
    bool holds = true;
    if (counting || frame < frameNumber - planeFrame) {
        frameNumber = 0;
        planeFrame = 0;
        if (counting)
            firstImageHdu = 1;
        if (fits_movabs_hdu(fptr, firstImageHdu, nullptr, &status)) {
            status = 0;
            return false;
        }
        holds = ExamineHdu();
        status = 0;
    }
    for (;;) {
        if (holds) {
            if (counting) {
                if (frameNumber == 0)
                    fits_get_hdu_num(fptr, &firstImageHdu);
                frameNumber += framesInHdu;
            } else {
                const int k = planeFrame + frame - frameNumber;
                if (k < framesInHdu) {
                    planeFrame = k;
                    frameNumber = frame;
                    return true;
                }
                frameNumber += framesInHdu;
            }
        }
        if (fits_movrel_hdu(fptr, 1, nullptr, &status))
            break;
        holds = ExamineHdu();
        status = 0;
    }
    planeFrame = 0;
    status = 0;
    if (counting) {
        frameCount = frameNumber;
        return true;
    }
    return false;
}

int BayerPatternFromName(const char* text)
{
    static const char* const kNames[4] = {"GB", "BG", "RG", "GR"};
    for (int i = 0; i < 4; ++i)
        if (text[0] == kNames[i][0] && text[0] != '\0' && text[1] == kNames[i][1])
            return i;
    return -1;
}

namespace {

// From start on, skips to the first letter or digit, stopping at "/" or the end.
const char* SkipToValue(const char* card, size_t start)
{
    const char* p = card + std::min(start, std::strlen(card));
    while (*p && *p != '/' && !std::isalnum(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

}  // namespace

bool FitsFile::ReadHeaderCards(int frame, ImageFrame& target)
{
    target.SetError(nullptr);
    if (!SeekFrame(frame)) {
        target.SetError(kFitsReadErrorText);
        return false;
    }
    // The cards go to the information text when it is asked for; the Bayer
    // pattern is read in any case, since decoding the mosaic needs it.
    int cards = 0;
    fits_get_hdrspace(fptr, &cards, nullptr, &status);
    bool found = false;
    int pattern = -1;
    int offsetCount = 0;
    int firstOffset = 0;
    char record[FLEN_CARD];
    for (int i = 1; i <= cards; ++i) {
        if (fits_read_record(fptr, i, record, &status))
            break;
        const char* card = std::strncmp(record, "COMMENT ", 8) == 0 ? record + 8 : record;
        if (target.infoText) {
            target.infoText->append(card);
            target.infoText->append("\r\n");
        } else if (found) {
            break;
        }
        if (found)
            continue;
        if (std::strncmp(card, "COLORTYP", 8) == 0 || std::strncmp(card, "BAYERPAT", 8) == 0) {
            pattern = BayerPatternFromName(SkipToValue(card, 8));
            found = true;
        } else if (std::strncmp(card, "BAYOFF", 6) == 0 || std::strncmp(card + (card[0] ? 1 : 0), "BAYROFF", 7) == 0) {
            const bool xyFirst = card[0] == 'X' || card[0] == 'Y';
            const int v = *SkipToValue(card, xyFirst ? 8 : 7) - '0';
            const bool row = card[0] == 'Y' || (!xyFirst && card[6] == 'Y');
            const int contribution = row ? 2 - 2 * v : v;
            if (offsetCount++ == 0) {
                firstOffset = contribution;
            } else {
                pattern = firstOffset + contribution;
                found = true;
            }
        }
    }
    if (pattern >= 0 && pattern <= 3)
        target.pattern = pattern;
    status = 0;
    return true;
}

bool FitsFile::ReadHeader(int frame, ImageFrame& target)
{
    if (!ReadHeaderCards(frame, target))
        return false;
    target.width = width;
    target.height = height;
    return true;
}

void FitsFile::SetScale(double scale, double zero, FitsPlaneReader* reader)
{
    // A compressed HDU's samples are scaled by the plane reader, never by
    // CFITSIO (see FitsPlaneReader).
    int keyStatus = 0;
    if (!fits_is_compressed_image(fptr, &keyStatus))
        fits_set_bscale(fptr, scale, zero, &status);
    if (reader)
        reader->SetScale(scale, zero);
}

namespace {

// Rows y0 .. y0 + rows - 1 of the planes read (each band chunk samples
// apart, row-major) into the 24-bit bitmap: one or two planes give grey
// (a second plane is read but not shown), three planes R, G, B.
void CopyBitmapRows(ImageFrame& target, const uint8_t* bands, size_t chunk, int32_t y0, int32_t rows, int planes,
                    int lastPlane)
{
    const int32_t w = target.TargetWidth();
    for (int32_t r = 0; r < rows; ++r) {
        const size_t row = static_cast<size_t>(r) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = target.BitmapPixel(x, y0 + r);
            if (planes <= 2) {
                p[0] = p[1] = p[2] = bands[row + static_cast<size_t>(x)];
            } else {
                for (int k = 0; k <= lastPlane; ++k)
                    p[2 - k] = bands[static_cast<size_t>(k) * chunk + row + static_cast<size_t>(x)];
            }
        }
    }
}

// The header's BSCALE and BZERO (1 and 0 when absent).
void HeaderScale(fitsfile* fptr, double& scale, double& zero)
{
    int status = 0;
    if (fits_read_key(fptr, TDOUBLE, "BSCALE", &scale, nullptr, &status))
        scale = 1.0;
    status = 0;
    if (fits_read_key(fptr, TDOUBLE, "BZERO", &zero, nullptr, &status))
        zero = 0.0;
}

// True when every value of the HDU fits 16 (and 8) bit samples as the
// header's BZERO and BSCALE give them: BITPIX 16 with BZERO 32768, BITPIX 8
// unscaled.
bool HeaderValuesFit16(fitsfile* fptr, int bitpix)
{
    double scale = 1.0, zero = 0.0;
    HeaderScale(fptr, scale, zero);
    return scale == 1.0 && ((bitpix == 16 && zero == 32768.0) || (bitpix == 8 && zero == 0.0));
}

// The scale and offset that bring the header's DATAMIN..DATAMAX into
// 0..full (a float range onto 0..full-1, an integer range above full down
// into it); false when the range is empty, which the caller then finds
// from the values themselves.
bool DataRangeScale(fitsfile* fptr, int bitpix, double full, double& s, double& o)
{
    double dataMin = 0.0;
    double dataMax = 0.0;
    int keyStatus = 0;
    if (fits_read_key(fptr, TDOUBLE, "DATAMIN", &dataMin, nullptr, &keyStatus))
        dataMin = 0.0;
    keyStatus = 0;
    if (fits_read_key(fptr, TDOUBLE, "DATAMAX", &dataMax, nullptr, &keyStatus))
        dataMax = bitpix > 0 ? std::ldexp(1.0, bitpix) : dataMin;
    const double d = dataMax - dataMin;
    if (!(d > 0.0))
        return false;
    if (bitpix < 0) {
        s = (full - 1.0) / d;
        o = -dataMin;
    } else if (dataMax > full) {
        if (d > full) {
            s = full / d;
            o = -dataMin;
        } else {
            s = 1.0;
            o = full - dataMax;
        }
    }
    return true;
}

// The whole plain grey plane from sample first (1-based) read straight
// into the grey target: into place when its rows are asked for, turned into
// columns otherwise. 0 or the reader's error.
int ReadFitsGreyDirect(FitsPlaneReader& reader, ImageFrame& target, LONGLONG first, int32_t width, int32_t height)
{
    if (target.greyWanted == kGreyRows)
        return reader.ReadGreyRowsDirect(first, width, height, target.grey.get());
    return reader.ReadGreyDirect(first, width, height, target.GreyElement(0, 0), static_cast<size_t>(height));
}

// Rows y0 .. y0 + rows - 1 of the 16-bit planes into the target: grey
// samples in the layout asked for, else packed pixels.
void PackFitsBand(ImageFrame& target, const uint16_t* const bands[4], int32_t y0, int32_t rows, int32_t width,
                  int32_t height, int planes, bool grey)
{
    if (grey && target.greyWanted == kGreyRows)
        std::memcpy(target.grey.get() + static_cast<size_t>(y0) * static_cast<size_t>(width), bands[0],
                    static_cast<size_t>(rows) * static_cast<size_t>(width) * sizeof(uint16_t));
    else if (grey)
        PackFitsGreyRows(target.GreyElement(0, 0), static_cast<size_t>(height), y0, rows, width, bands[0]);
    else
        PackFitsRows(target.Element(0, 0), static_cast<size_t>(height), y0, rows, width, planes, bands);
}

}  // namespace

bool FitsFile::ReadFrame(int frame, bool want16, ImageFrame& target)
{
    if (!ReadHeaderCards(frame, target))
        return false;
    const bool use16 = want16 || bitpix != 8;
    double s = target.raw.whiteScale;
    double o = target.raw.blackOffset;
    const bool acceptOverflow = (target.raw.rawFlags & kRawAcceptOverflow) != 0;
    const bool signedOption = (target.raw.rawFlags & kRawSigned) != 0;

    double bzero = 0.0;
    if (bitpix > 0) {
        int keyStatus = 0;
        double value = 0.0;
        if (fits_read_key(fptr, TDOUBLE, "BZERO", &value, nullptr, &keyStatus) == 0)
            bzero = value;
        // Only the unsigned-integer convention and offsets of 0 or below.
        if (bzero > 0.0 && bzero != std::ldexp(1.0, bitpix - 1))
            bzero = 0.0;
    }

    // A frame of the same HDU read before may have left its scale in
    // CFITSIO: each read starts from the header's.
    {
        double headerScale = 1.0, headerZero = 0.0;
        HeaderScale(fptr, headerScale, headerZero);
        int scaleStatus = 0;
        fits_set_bscale(fptr, headerScale, headerZero, &scaleStatus);
    }
    double applied = -1.0;
    int retries = 0;
    const double full = want16 ? 65535.0 : 255.0;
    if (signedOption || s != 1.0 || o != 0.0) {
        applied = s;
        SetScale(s, (bzero + o) * s);
    } else if (bitpix != 8 && bitpix != 16) {
        if (DataRangeScale(fptr, bitpix, full, s, o)) {
            retries = 10;
            applied = s;
            SetScale(s, (bzero + o) * s);
        } else {
            retries = -10;
        }
    }
    status = 0;

    if (!CompressedTilesAreSafe(fptr)) {
        target.SetError(kFitsReadErrorText);
        return false;
    }
    // Every element is written by the row packing: no clearing first, and
    // the array of the frame before is refilled when it has the size.
    // One unsigned plane may stay one sample a pixel when the caller asks.
    const bool grey = use16 && planes == 1 && !signedOption && target.greyWanted != kGreyNone;
    if (!(grey   ? target.PrepareGreyTarget(width, height)
          : use16 ? target.PrepareWholeTarget(width, height)
                  : target.PrepareTarget(width, height, false, false)))
        return false;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    FitsPlaneReader reader;
    reader.Begin(fptr, width, height, applied < 0.0 && !signedOption && HeaderValuesFit16(fptr, bitpix));
    if (applied >= 0.0)
        reader.SetScale(s, (bzero + o) * s);
    const int lastPlane = std::min(planes - 1, use16 ? 3 : 2);
    const int32_t chunkRows = reader.ChunkRows();
    const size_t chunk = static_cast<size_t>(chunkRows) * static_cast<size_t>(width);
    const LONGLONG frameStart = static_cast<LONGLONG>(planeFrame) * planes;
    // A plain grey plane on disk needs no scale, so no value can overflow:
    // it is read and packed in one pass.
    const bool direct = grey && reader.ReadsDirect();
    std::vector<uint16_t> wide;
    std::vector<uint8_t> narrow;
    try {
        if (direct) {
            // No band buffer: the reader keeps one for each thread.
        } else if (use16) {
            wide.resize(chunk * static_cast<size_t>(lastPlane + 1));
        } else {
            narrow.resize(chunk * static_cast<size_t>(lastPlane + 1));
        }
    } catch (const std::bad_alloc&) {
        target.DropTarget();
        target.SetOutOfMemory();
        return false;
    }
    const FitsPlaneReader::SampleType sampleType =
        use16 ? (signedOption ? FitsPlaneReader::kSigned16 : FitsPlaneReader::kUnsigned16) : FitsPlaneReader::kByte;
    int overflowed = 0;
    int32_t minimum = 0;
    uint32_t maximum = 0;
    if (direct && ReadFitsGreyDirect(reader, target, frameStart * static_cast<LONGLONG>(n) + 1, width, height) != 0) {
        target.DropTarget();
        target.SetError(kFitsReadErrorText);
        return false;
    }
    while (!direct) {
        bool restart = false;
        overflowed = 0;
        minimum = 0;
        maximum = 0;
        // The planes are read a band of rows at a time and packed together.
        for (int32_t y0 = 0; y0 < height && !restart; y0 += chunkRows) {
            const int32_t rows = std::min(chunkRows, height - y0);
            const size_t m = static_cast<size_t>(rows) * static_cast<size_t>(width);
            for (int p = 0; p <= lastPlane; ++p) {
                const LONGLONG first =
                    (frameStart + p) * static_cast<LONGLONG>(n) + static_cast<LONGLONG>(y0) * width + 1;
                uint16_t* const wideBand = use16 ? wide.data() + static_cast<size_t>(p) * chunk : nullptr;
                uint8_t* const narrowBand = use16 ? nullptr : narrow.data() + static_cast<size_t>(p) * chunk;
                status = reader.Read(first, m, sampleType,
                                     use16 ? static_cast<void*>(wideBand) : static_cast<void*>(narrowBand));
                if (status == NUM_OVERFLOW) {
                    if (retries != 0) {
                        s *= 0.5;
                        retries = retries > 0 ? retries - 1 : 10;
                        status = 0;
                        SetScale(s, (bzero + o) * s, &reader);
                        applied = s;
                        restart = true;
                        break;
                    }
                    if (!acceptOverflow)
                        overflowed |= 1 << p;
                } else if (status != 0) {
                    target.DropTarget();
                    target.SetError(kFitsReadErrorText);
                    return false;
                }
                if (signedOption && use16) {
                    for (size_t i = 0; i < m; ++i)
                        minimum = std::min<int32_t>(minimum, static_cast<int16_t>(wideBand[i]));
                } else if (retries < 0) {
                    for (size_t i = 0; i < m; ++i)
                        maximum = std::max<uint32_t>(maximum, use16 ? wideBand[i] : narrowBand[i]);
                }
                status = 0;
            }
            if (restart)
                break;
            if (use16) {
                const uint16_t* bands[4] = {};
                for (int p = 0; p <= lastPlane; ++p)
                    bands[p] = wide.data() + static_cast<size_t>(p) * chunk;
                PackFitsBand(target, bands, y0, rows, width, height, planes, grey);
            } else {
                CopyBitmapRows(target, narrow.data(), chunk, y0, rows, planes, lastPlane);
            }
        }
        if (restart)
            continue;
        if (retries < 0 && maximum < (use16 ? 0x7FFFu : 0x7Fu)) {
            ++retries;
            const uint32_t top = use16 ? 65535u : 255u;
            s *= static_cast<double>(top / std::max<uint32_t>(maximum, 1u));
            SetScale(s, (bzero + o) * s, &reader);
            applied = s;
            status = 0;
            continue;
        }
        break;
    }
    target.hasAlpha = use16 && (planes == 2 || planes == 4);
    if (signedOption) {
        target.signedOffset = static_cast<uint16_t>(-minimum);
        if (bitpix != 16)
            target.raw.rawFlags &= static_cast<uint16_t>(~kRawSigned);
    } else if (overflowed) {
        if (bitpix < 0)
            target.SetErrorIfNone(2, target.raw.whiteScale == 1.0 && target.raw.blackOffset == 0.0
                                         ? kFitsFloatOverflowAutoText
                                         : kFitsFloatOverflowText);
        else
            target.SetErrorIfNone(1, kFitsNegativeText);
    }
    target.channels = planes;
    target.bits = bitpix;
    target.is16Bit = use16;
    target.width = width;
    target.height = height;
    if (target.infoText && applied >= 0.0) {
        char text[128];
        std::snprintf(text, sizeof text, "\r\nApplied: BSCALE=%.5g", applied);
        target.infoText->append(text);
        std::snprintf(text, sizeof text, ", BZERO=%f\r\n", (bzero + o) * s);
        target.infoText->append(text);
    }
    return status == 0;
}

int GetFitsFrameCount(const char* fileName)
{
    FitsFile file;
    const int count = file.Open(fileName);
    return count > 0 ? count : 0;
}
