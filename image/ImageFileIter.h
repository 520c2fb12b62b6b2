// The one door through which every frame of every image file is opened: the
// file kind chooses the reader, the frame is cropped and its bad pixels are
// repaired, and the pixels are then read through the iterator's cursor in a
// common 16-bit form whatever the source (bitmap, rows in memory, array).
#pragma once

#include "base/NewStr.h"
#include "image/DibCursor.h"
#include "image/FrameCrop.h"
#include "image/GreyBlock.h"
#include "image/ImageFileInfo.h"
#include "image/RawScale.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Arry;
class Dib;
class RawDarkSource;
class StreamedRows;
class croppedI;
class ImageFrame;
class ImageReader;
struct ImageViewParams;
struct dRGB16Pixel;

// Where the frame under the cursor lives.
enum ImageSourceKind : uint32_t {
    kSourceNone = 0,
    kSourceBitmap = 1,        // a DIB, bottom-up rows padded to 4 bytes
    kSourceRows = 2,          // rows of R, G, B[, A] samples held in memory
    kSourceOwnedArray = 3,    // packed pixels in an array the iterator owns
    kSourceBorrowedArray = 4, // packed pixels in a caller's array, never changed
    kSourceGrey = 5,          // one 16-bit sample a grey pixel (see greyFrames)
    kSourceGreyRows = 6,      // the same samples row after row (x fastest)
};

// Either kind of grey source.
inline bool IsGreySource(uint32_t kind)
{
    return kind == kSourceGrey || kind == kSourceGreyRows;
}

// Kind of a file by content and extension (a FileKind); 0 when it cannot be
// opened. The open handle goes to *handle, or is closed when handle is null.
uint16_t GetFileKind(const char* name, int* handle);

// Frames of an image container: for xdf the number of 2-D double arrays,
// with list (when given) replaced by an Int array of n + 1 slots: slot 0 the
// frame count, then each frame's index among the array records; minus the
// number of frames of a file indexed by frame number (FITS); 0 for a file
// that is no container of several frames.
[[nodiscard]] int GetImageFileFrameCount(const char* name, uint16_t kind, Arry* list);

class ImageFileIter : public ImageFileInfo, public DibCursor {
public:
    explicit ImageFileIter(const ImageViewParams* params = nullptr);
    ~ImageFileIter() override;
    ImageFileIter(const ImageFileIter&) = delete;
    ImageFileIter& operator=(const ImageFileIter&) = delete;

    // --- Opening (kind 1 = detect from the file). ---
    // The frame's format without its pixels; true when no error text is set.
    [[nodiscard]] bool ReadInfo(const char* name, int32_t frameIndex, uint16_t kind);
    // Opens, crops and repairs one frame: asArray gives a packed-pixel
    // array, otherwise a 24-bit bitmap where the reader writes directly.
    [[nodiscard]] bool Open(const char* name, int32_t frameIndex, bool asArray, uint16_t kind);

    // --- Rows read from the file on demand (PNG not interlaced, JPEG). ---
    // Opens the first frame so that its rows are read as they are asked for
    // (ImageFileStream.cpp); another kind of file, or any frame while a
    // bad-pixel map is set, is opened whole. True when the frame is open.
    [[nodiscard]] bool OpenStreamed(const char* name, uint16_t kind);
    bool StreamsRows() const { return stream_ != nullptr; }
    // A cursor over the frame (width x height) with its rows in file order,
    // the top row first: for a streamed frame every row lies in the one row
    // buffer that MakeRowAvailable fills; else on the frame's array.
    [[nodiscard]] bool InitFileOrderCursor(Arr2DIter& iter);
    // Row k of that cursor read into place; false, with the reader's text,
    // when the file cannot give it.
    bool MakeRowAvailable(uint32_t k);
    // Rows of the frame in memory now. A streamed frame asked for its array
    // (GetArray and the rest) is read whole into one first.
    uint32_t RowsHeld() const;

    // --- Texts. ---
    // A text sets errorCode -1 (result 0xFFFF); null clears (result 0).
    uint16_t SetError(const char* text);
    void SetOutOfMemory();
    // Only while no text is set: the text with the code, or as a note (0).
    void SetErrorIfNone(int16_t code, const char* text);
    void SetNoteIfNone(const char* text);
    const char* ErrorText() const { return errorText.Text() ? errorText.Text() : ""; }

    // --- Bad pixels and crop. ---
    // Not owned; the map with its margins applies to every frame opened.
    void SetBadPixelMap(const Arry* map) { crop.badPixelMap = map; }
    // Size along an axis (0 x, 1 y) after crop and the block reduction of a
    // decoding method; stores the margins.
    int32_t CroppedSize(int axis, int method);

    // --- Sources and the cursor. ---
    uint32_t SourceKind() const { return sourceKind_; }
    // The samples of a grey source (column x at x times Rows(), row 0 at
    // the bottom; kSourceGreyRows: row y at y times Columns()), else null.
    // InitGreyIter and every conversion follow either layout.
    const uint16_t* GreySamples() const { return IsGreySource(sourceKind_) ? grey_.get() : nullptr; }
    // The cursor on a grey source's samples (two-byte elements); false for
    // every other source.
    [[nodiscard]] bool InitGreyIter(Arr2DIter& iter) const;
    bool HasSource() const { return sourceKind_ != kSourceNone; }
    void ResetCursor();
    bool NextPixel();
    bool IsRandomAccess() const { return true; }
    uint32_t Columns() const { return Lane(0).count; }
    uint32_t Rows() const { return Lane(1).count; }

    // The pixel under the cursor in the common form (see the cpp).
    void GetPixel(dRGB16Pixel& out) const;
    void GetPixelInts(int32_t out[3]) const;
    uint16_t GetChannel(int c) const;

    // The frame as a packed-pixel array: an array source as it is, else a
    // new owned array (null on failure, with the error text).
    const Arry* GetArray();
    // An array source that the iterator owns (a borrowed one is copied
    // first); null on failure.
    Arry* MakeOwnedArray();
    [[nodiscard]] bool InitArrayCursor(Arr2DIter& iter);
    // The same for the stacking kernels: the frame held as an array.
    [[nodiscard]] bool InitArrayIter(Arr2DIter& iter) { return InitArrayCursor(iter); }
    // Channels times gain / 256 (saturating); nothing for 0 or 256.
    [[nodiscard]] bool ApplyGain(int32_t gain) { return ScaleLevels(gain); }
    // Every pixel gets the weight w in its fourth word (frames without an
    // alpha layer in weighted stacking).
    [[nodiscard]] bool SetConstantWeight(uint16_t w) { return SetFourthWord(w); }
    // The frame into array (see the cpp); an owned source is handed over.
    [[nodiscard]] bool ReadInto(Arry& array);
    // A width x height target for a reader: an owned array (asArray) or a
    // 24-bit bitmap, reused when it already has that size; clear fills it
    // with black pixels or zero bytes; iter (when given) is set on it.
    [[nodiscard]] bool PrepareTarget(int32_t w, int32_t h, bool asArray, Arr2DIter* iter, bool clear);
    [[nodiscard]] bool PrepareCropTarget(bool asArray, Arr2DIter* iter, bool clear);

    // Sources handed in.
    [[nodiscard]] bool SetArray(const Arry* array);
    void AdoptArray(std::unique_ptr<Arry> array);
    // With greyFrames: a whole two-dimensional packed array whose every
    // pixel has three equal colours under the colour tag becomes a grey
    // source holding a copy of its samples; false (nothing changed) for any
    // other array.
    [[nodiscard]] bool AdoptGreyCopy(const Arry& array);
    // A copy of the grey samples another reader holds; false (nothing
    // changed) when it holds none.
    [[nodiscard]] bool AdoptGreyCopy(const ImageFileIter& other);
    void AdoptDib(std::unique_ptr<Dib> dib);
    // Rows in file order (top row first) of w x h pixels with 3 or 4
    // samples (alpha) of 1 or 2 bytes (16 bits in machine order); false when
    // the block is too small.
    [[nodiscard]] bool AdoptRows(std::vector<uint8_t> rows, int32_t w, int32_t h, bool alpha, bool sixteen);
    void CloseSource();

    // Conversions of the frame.
    [[nodiscard]] bool SetFourthWord(uint16_t value);
    [[nodiscard]] bool ScaleLevels(int32_t factor);
    std::unique_ptr<Dib> ToDib(const Arry* subtract, double gain);

    // --- Raw sensor frames (RawDecode.cpp). ---
    // Dark subtraction, black and white scaling, bad-pixel repair and crop
    // of a raw frame, then the mosaic kept, blocks reduced or the colours
    // interpolated by the decoding method; black and white are the frame's
    // raw black and saturation levels. With daylight (a camera RAW file's
    // four multipliers) each colour is scaled by its own integer multiplier
    // and shift, the largest multiplier spanning black to white; without,
    // every colour by the float factor from black to white.
    bool DecodeRaw(croppedI& iter, int32_t black, int32_t white, bool asArray, const float* daylight = nullptr,
                   int colours = 3);
    bool KeepMosaic(croppedI& iter, bool asArray);
    bool DecodeSuperpixel(croppedI& iter, bool asArray);
    // The raw frame's window from the map's margins and a target of its size.
    bool PrepareRawTarget(croppedI& iter, bool asArray, Arr2DIter* cursor, bool clear);

    // A decoder that repaired the bad pixels on the raw samples before the
    // colours were interpolated: opening then only crops.
    void SetRawRepaired() { rawRepaired_ = true; }

    // The crop and repair steps of opening (see the cpp).
    [[nodiscard]] bool PrepareCropOnly(int32_t w, int32_t h);
    [[nodiscard]] bool RepairBadPixels();
    [[nodiscard]] bool ApplyCrop();

    // --- For the format readers (ImageReader.h). ---
    // The multi-frame file a reader keeps open (kind 0: none).
    void SetOpenReader(uint16_t kind, const char* name);
    // A reader's frame: its facts and texts, then its pixels as the source.
    void TakeFrameFacts(ImageFrame& frame, const std::string& text);
    [[nodiscard]] bool AdoptFrame(ImageFrame& frame);
    // While a reader opens a frame: the array of the frame before, when it
    // can take the new frame's pixels (owned, not shared, a whole 2-D array),
    // else an empty array. A stack reads frame after frame of one size, and
    // refilling the array spares the kernel zeroing fresh pages each time.
    Arry TakeSpareArray();
    // The same for the block of a grey source (null when there is none).
    void TakeSpareGrey(GreyBlock& block, size_t& count);
    // A reader that holds no frame gets a block of the kind and size of
    // other's frame (grey samples or a whole packed array) as the spare its
    // next open refills, written once on all cores: a fresh block would
    // have its pages cleared one by one by the thread that reads, which
    // beside a step's kernels is a single thread.
    void ReserveLike(const ImageFileIter& other);

    NewStr* infoText = nullptr; // not owned; reports are appended
    RawDarkSource* rawDark = nullptr; // not owned; dark subtracted from raw frames
    NewStr errorText;
    int16_t errorCode = 0;
    FrameCrop crop;
    NewStr openFileName;        // the multi-frame file a reader keeps open
    // A caller that reads grey frames sample by sample (GreySamples) lets an
    // unsigned 16-bit one-plane frame stay a grey source: a quarter of the
    // memory of packed pixels. Every other use of such a source (the cursor,
    // the array, the conversions) sees the packed pixels it stands for.
    // A GreyFrameForm: kGreyRows (for a caller that reads the samples row by
    // row, as star detection does) keeps them in the file's row order.
    uint8_t greyFrames = kGreyNone;

private:
    [[nodiscard]] bool OpenKind(uint16_t kind, const char* name, int handle, int32_t frameIndex, bool asArray);
    [[nodiscard]] bool ReadInfoKind(uint16_t kind, const char* name, int handle, int32_t frameIndex);
    // The reader of the kind from the reader table (camera RAW when its own
    // reader does not accept the file), made on first use and kept.
    ImageReader& ReaderFor(uint16_t kind, const char* name);
    [[nodiscard]] bool FinishOpen();
    // The grey samples become the source.
    void AdoptGrey(GreyBlock block, size_t count, uint32_t columns, uint32_t rows, bool rowOrder = false);
    void AppendSizeText();
    // The rows of a streamed frame read into an owned array, which becomes
    // the source (ImageFileStream.cpp); throws when memory runs out.
    [[nodiscard]] bool TakeStreamedFrame();

    std::unique_ptr<Dib> dib_;
    std::unique_ptr<StreamedRows> stream_;
    // One reader per table row; a multi-frame reader keeps its file open.
    std::vector<std::unique_ptr<ImageReader>> readers_;
    std::unique_ptr<Arry> ownedArray_;
    std::unique_ptr<Arry> spare_; // see TakeSpareArray
    GreyBlock grey_;
    size_t greyCount_ = 0;
    uint32_t greyColumns_ = 0, greyRows_ = 0;
    GreyBlock spareGrey_; // see TakeSpareGrey
    size_t spareGreyCount_ = 0;
    const Arry* array_ = nullptr;
    std::vector<uint8_t> rows_;
    uint32_t sourceKind_ = kSourceNone;
    // Kind of the multi-frame reader kept open on openFileName, 0 none.
    uint16_t openReaderKind_ = 0;
    // A reader that cropped and repaired the frame itself.
    bool readerCropped_ = false;
    bool rawRepaired_ = false;
    // The levels of the raw frame being decoded.
    RawScale rawScale_;
};
