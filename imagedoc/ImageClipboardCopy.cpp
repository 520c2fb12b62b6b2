// Copying from the image window to the clipboard (see ImageClipboard.h).
#include "imagedoc/ImageClipboard.h"

#include <new>

#include "calib/ImageCompute.h"
#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "data/d2DSet.h"
#include "image/DibConvert.h"
#include "image/DibPacking.h"
#include "image/ImageFileInfo.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"
#include "stack/ImageList.h"

ImageClipboard::ImageClipboard(ImageDocument& doc, ClipboardPort& port, ImageQuestions& questions)
    : doc_(doc), port_(port), questions_(questions)
{
}

// Turns the convention of the stream and clipboard calls, null for success and a text for failure,
// into a bool. The text has already been shown when false comes back, so callers simply stop.
bool ImageClipboard::Report(const char* error, const char* caption)
{
    if (!error)
        return true;
    questions_.Error(error, caption);
    return false;
}

void ImageClipboard::ShowImageError(std::exception_ptr error)
{
    doc_.ReportImageError(error);
}

// Shared path of the record copies: write fills the stream, and the stream goes to the clipboard
// only if that succeeded. As write is a plain function pointer, the lambdas passed here cannot
// capture and get the object as their first argument.
bool ImageClipboard::PutRecord(int32_t format, const char* (*write)(ImageClipboard&, xdfile&))
{
    XtdClipbdFile stream;
    if (!Report(write(*this, stream), kCopyErrorCaption))
        return false;
    return Report(stream.PutOnClipboard(port_, nullptr, format), kCopyErrorCaption);
}

bool ImageClipboard::CopyArrayToClipboard(const Arry& array, const char* text)
{
    XtdClipbdFile stream;
    if (!Report(stream.WriteArray(array, 0, kXdfImageKey), kCopyErrorCaption))
        return false;
    // An empty text is passed as null, the same as no text.
    return Report(stream.PutOnClipboard(port_, text && *text ? text : nullptr, ClipArray), kCopyErrorCaption);
}

bool ImageClipboard::CopyArrayAsBitmap(const Arry& array)
{
    try {
        std::unique_ptr<Dib> dib;
        // An empty array is copied as a bitmap of one pixel and is not treated as an error.
        if (array.IsEmpty()) {
            dib = NewDib24(1, 1);
        } else if (!DibFromRgb16Array(dib, array)) {
            dib.reset();
        }
        // A failed conversion arrives here as a null pointer and is reported like a memory failure
        // through the catch below.
        if (!dib)
            throw std::bad_alloc();
        return Report(CopyBitmapToClipboard(port_, *dib), kErrorCaption);
    } catch (...) {
        ShowImageError(std::current_exception());
        return false;
    }
}

bool ImageClipboard::CopyDisplayBitmap(const Dib* dib)
{
    // Without a bitmap the answer is false and no message appears.
    return dib && Report(CopyBitmapToClipboard(port_, *dib), kErrorCaption);
}

bool ImageClipboard::CopyGradationCurve(const ImageViewParams& params)
{
    if (!params.HasCurve())
        return false;
    const std::string title = "Gradation - " + windowTitle;
    XtdClipbdFile stream;
    if (Report(stream.WriteDataSet(params.curve, -1, 0, title.c_str(), 0), kCopyErrorCaption))
        Report(stream.PutOnClipboard(port_, nullptr, ClipDataSet), kCopyErrorCaption);
    // True says that there was a curve to copy. A failed write or put has been shown by Report and
    // does not change the answer.
    return true;
}

bool ImageClipboard::CopyListColumn(int32_t code)
{
    d2DSet set;
    set.twoD = 1;
    std::string title;
    // Nothing exported means nothing to copy: false, without a message.
    if (doc_.List().ExportColumn(code, set, title) <= 0)
        return false;
    title += ", " + windowTitle;
    XtdClipbdFile stream;
    if (Report(stream.WriteDataSet(set, -1, 0, title.c_str(), 0), kCopyErrorCaption))
        Report(stream.PutOnClipboard(port_, nullptr, ClipDataSet), kCopyErrorCaption);
    // As with the curve, true only says that the column had data.
    return true;
}

bool ImageClipboard::CopyAll()
{
    return PutRecord(ClipBitmapView,
                     [](ImageClipboard& c, xdfile& f) { return c.doc_.WriteProcessing(f, false); });
}

bool ImageClipboard::CopySettings()
{
    return PutRecord(ClipColorSettings,
                     [](ImageClipboard& c, xdfile& f) { return c.doc_.View().currentParams->Write(f); });
}

bool ImageClipboard::CopyImageList()
{
    return PutRecord(ClipImageList, [](ImageClipboard& c, xdfile& f) { return c.doc_.List().WriteRecord(f, 0); });
}

bool ImageClipboard::CopyImageData()
{
    Arry image;
    // The mosaic and the plain image copy differ in this flag and in the wording of the
    // description below.
    if (!doc_.ComputeImage(&image, 0))
        return false;
    std::string text;
    doc_.AppendImageDescription(text, nullptr, 255);
    return CopyArrayToClipboard(image, text.c_str());
}

bool ImageClipboard::CopyBayerData()
{
    Arry image;
    if (!doc_.ComputeImage(&image, kComputeRawMosaic))
        return false;
    std::string text;
    doc_.AppendImageDescription(text, nullptr, 255);
    static const std::string decoded = "Dekodiert für Bayer";
    // The description speaks of a decoded image, but the copied array is the mosaic before
    // decoding, so the wording is exchanged. Only the first occurrence is replaced, and a text
    // without it goes out unchanged.
    const size_t at = text.find(decoded);
    if (at != std::string::npos)
        text.replace(at, decoded.size(), "Undekodiert, Bayer");
    return CopyArrayToClipboard(image, text.c_str());
}

bool ImageClipboard::CopyBayerBitmap()
{
    // The display bitmap is set aside while the mosaic is computed in its
    // place, and put back whatever happens.
    std::unique_ptr<Dib> saved = std::move(doc_.Display().viewDib);
    bool ok = false;
    try {
        // Success alone is not enough, a bitmap must also have been made. Otherwise the one set
        // aside is copied.
        const bool computed = doc_.ComputeImage(nullptr, kComputeRawMosaic) && doc_.Display().viewDib;
        // The pointer refers to a bitmap owned by viewDib or by saved, so it must be used before
        // saved is moved back below.
        const Dib* dib = computed ? doc_.Display().viewDib.get() : saved.get();
        ok = CopyDisplayBitmap(dib);
    } catch (...) {
        ShowImageError(std::current_exception());
    }
    // Placed after the catch so that it runs on both paths. It also discards the mosaic's bitmap.
    doc_.Display().viewDib = std::move(saved);
    return ok;
}

bool ImageClipboard::CopyRawData()
{
    try {
        Arry image;
        if (!doc_.CopyCurrentImage(image, true, true))
            return false;
        // No description goes with the raw data.
        return CopyArrayToClipboard(image, nullptr);
    } catch (...) {
        ShowImageError(std::current_exception());
        return false;
    }
}

bool ImageClipboard::CopyRawBitmap()
{
    try {
        Arry image;
        if (!doc_.CopyCurrentImage(image, true, true))
            return false;
        // A failure inside CopyArrayAsBitmap is caught and shown there; the catch below serves the
        // copying of the image.
        return CopyArrayAsBitmap(image);
    } catch (...) {
        ShowImageError(std::current_exception());
        return false;
    }
}

bool ImageClipboard::CopyMaster(int kind, int mode)
{
    try {
        MasterFrame& master = doc_.Masters().GetMaster(kind);
        const Arry* source = &master.image;
        // The scaled version exists for kind 0 only. It is brought up to date before it is looked
        // at, and when it is empty the unscaled image stays the source.
        if ((mode & 4) && kind == 0) {
            doc_.Masters().UpdateScaledDark();
            if (!doc_.Masters().dark.scaled.IsEmpty())
                source = &doc_.Masters().dark.scaled;
        }
        if (source->IsEmpty())
            return false;
        // Declared outside the condition because source may point to it until the end of the copy.
        Arry cut;
        // When no cut is made, source still refers to the whole master.
        if (!(mode & 2) && doc_.Sections().CutToSection(cut, *source))
            source = &cut;
        if (mode & 1)
            return CopyArrayAsBitmap(*source);
        // The text joins the description and, for a master backed by a file, its path: "Dark" and
        // "d.fit" give "Dark, d.fit". An empty description leaves out the comma.
        std::string name = master.description;
        if (master.flags & MasterFrame::kFileBacked) {
            if (!name.empty())
                name += ", ";
            name += master.path;
        }
        return CopyArrayToClipboard(*source, name.c_str());
    } catch (...) {
        ShowImageError(std::current_exception());
        return false;
    }
}

bool ImageClipboard::CopyByOption(uint32_t option)
{
    switch (option) {
    case 0: return CopyDisplayBitmap(doc_.Display().viewDib.get());
    case 1: return CopyImageData();
    case 2: return CopyRawBitmap();
    case 3: return CopyRawData();
    case 4: return CopyBayerBitmap();
    case 5: return CopyBayerData();
    // Options 16 to 19 are the master of kind 0, 24 to 27 that of kind 1.
    case 16: case 17: case 18: case 19:
    case 24: case 25: case 26: case 27: {
        // Bit 0 of the option: array; bit 1: the whole master.
        const int kind = option >= 24 ? 1 : 0;
        const uint32_t form = option & 3;
        // CopyMaster's bit 0 means bitmap, so the option's bit 0 goes in inverted. Option 16 gives
        // mode 1, the section as a bitmap; option 27 gives mode 2, the whole master as an array.
        // Mode bit 2 is never set here, so the scaled dark is not reached this way.
        return CopyMaster(kind, ((form & 1) ? 0 : 1) | ((form & 2) ? 2 : 0));
    }
    case 32: return CopyAll();
    case 33: return CopySettings();
    case 34: return CopyImageList();
    case 35: return CopyGradationCurve(*doc_.View().currentParams);
    case 36: return CopyListColumn(1);
    case 37: return CopyListColumn(2);
    case 38: return CopyListColumn(4);
    case 39: return CopyListColumn(8);
    case 40: return CopyListColumn(16);
    // Unknown numbers are refused without a message.
    default: return false;
    }
}
