// Pasting into the image window and combining by paste (see ImageClipboard.h).
#include "imagedoc/ImageClipboard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/Arr2DIter.h"
#include "base/NewStr.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTexts.h"
#include "data/XtdClipbdFile.h"
#include "data/XdfEntryType.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/DibPacking.h"
#include "image/ImageDataFormat.h"
#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ProcessingRecord.h"

namespace {

constexpr const char* kNoFormatText = "Kein geeignetes Datenformat!";
constexpr const char* kNo2DText = "Kein 2D-Feld gefunden!";
constexpr const char* kCurveCaption = "Fehler beim Einfügen:";
constexpr uint64_t kHueBaseBits = 0x0001800080008000ull;   // R = G = B = 0x8000, fourth word 1

// An image of w x h packed pixels all holding bits.
Arry FilledImage(uint32_t w, uint32_t h, uint64_t bits)
{
    Arry image;
    // The width is dimension 0, the inner loop's index below.
    const int32_t extents[2] = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    image.InitN(ArryElemType::Double, 2, extents);
    const PixelGrid g = GridOf(image);
    for (uint32_t y = 0; y < g.count1; ++y)
        for (uint32_t x = 0; x < g.count0; ++x)
            __builtin_memcpy(g.base + y * g.step1 + x * g.step0, &bits, sizeof bits);
    return image;
}

// Copies the w x h block of source starting at (sx, sy) to target's (tx, ty).
void CopyBlock(const PixelGrid& target, uint32_t tx, uint32_t ty, const PixelGrid& source, uint32_t sx, uint32_t sy,
               uint32_t w, uint32_t h)
{
    // Nothing is clipped here: the caller must choose offsets and sizes that lie inside both
    // grids.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            __builtin_memcpy(target.base + (ty + y) * target.step1 + (tx + x) * target.step0,
                             source.base + (sy + y) * source.step1 + (sx + x) * source.step0, sizeof(uint64_t));
}

// A 4-row table whose values all lie in 0 .. 1e6 is a region list.
bool IsPastedRegionTable(const Arry& a)
{
    if (a.Rank() != 2 || a.GetDimSize(0) != 4)
        return false;
    Arry values;
    // A double copy lets the test below work for any element type of the table.
    values.InitMapped(ArryElemType::Double, a, [](double v) { return v; });
    bool inRange = true;
    // A NaN fails both comparisons, so a table that contains one is not taken for a region list.
    ForEachDoubleElement(values, [&](double* v) { inRange = inRange && *v >= 0.0 && *v <= 1e6; });
    return inRange;
}

// Makes sure the window has a local image held as 16-bit colour words, as
// the pixel combinations need: a data set of 8-bit colour or grey values
// taken over as the local image is widened, and its kind follows.
bool EnsureLocalImage16(ImageDocument& doc)
{
    // Asked before EnsureLocalImage, which can change the array that GetImageArray returns.
    const bool dataSet = doc.GetImageArray() && doc.GetImageArray() == doc.Source().dataSetImage;
    if (!doc.EnsureLocalImage())
        return false;
    // Only values that came from a data set can need widening, and 16-bit colour is already in the
    // wanted form.
    if (!dataSet || (doc.EffectiveFormat() & kFormatKindMask) == kKindRGB16)
        return true;
    Arry wide;
    // When the widened copy cannot be made, the local image stays as it is and the answer is still
    // true: there is a local image.
    if (!doc.CopyCurrentImage(wide, true, false))
        return true;
    doc.LocalImageForEdit() = std::move(wide);
    uint16_t& format = doc.View().ownParams.format;
    // Only the kind bits are exchanged; the other format bits stay.
    format = static_cast<uint16_t>((format & ~kFormatKindMask) | kKindRGB16);
    return true;
}

} // namespace

void ImageDocument::UseImageLocally()
{
    // The dark and flat bits are cleared before the redraw, so that the local image is drawn
    // without these corrections.
    view_.ownParams.correctionFlags &= static_cast<uint16_t>(~(MasterSet::kDarkOn | MasterSet::kFlatOn));
    ListChanged(SourceLocal);
    Redraw(true);
}

// Tries the sources in a fixed order: a bitmap if there is no format of the program, the image of
// a whole processing record, otherwise the first 2D array in the data sets and then one among the
// plain arrays. Each step leaves a text in error or null, and a single place at the end shows it
// and returns 0. An exception also ends in 0.
int ImageClipboard::GetClipboardImage(Arry& target, bool refuseBitmaps, std::string& name)
{
    try {
        const int32_t f = GetPastableClipFormat(port_);
        const char* error = nullptr;
        int result = 0;
        // A negative format means that none of the program's own formats is there, which leaves
        // the bitmap.
        if (f < 0) {
            if (refuseBitmaps || !port_.HasDib()) {
                error = kNoFormatText;
            } else {
                std::unique_ptr<Dib> dib;
                error = GetDibFromClipboard(port_, dib);
                if (!error)
                    error = DibToImageArray(nullptr, target, *dib, kDibHighBytes);
                // Set even when the conversion failed; the error check below returns 0 before it
                // is used.
                result = 3;
            }
        } else {
            XtdClipbdFile stream(port_, f);
            error = stream.CheckOpen();
            if (!error && f == ClipBitmapView) {
                error = ReadProcessingImageOnly(stream, 0, target, name);
            } else if (!error) {
                bool found = false;
                const uint32_t sets = stream.CountEntries(XdfDataSet);
                // The first 2D array wins, and an error ends the search.
                for (uint32_t i = 0; i < sets && !found && !error; ++i) {
                    Arry* arrays[3] = {nullptr, nullptr, nullptr};
                    std::string title;
                    error = stream.ReadDataSetArrays(static_cast<int32_t>(i), arrays, -1, -1, &title, nullptr);
                    for (Arry*& a : arrays) {
                        // Takes over each of the three arrays, so that they are freed even after
                        // an error or when an earlier one was chosen.
                        std::unique_ptr<Arry> owned(a);
                        if (!error && !found && owned && owned->Rank() == 2) {
                            // The swap takes the data without copying it. The former content of
                            // target is freed with owned.
                            target.Swap(*owned);
                            // At most the first 80 bytes of the title are kept.
                            name = title.substr(0, 80);
                            found = true;
                        }
                    }
                }
                const uint32_t arrays = stream.CountEntries(XdfArray);
                bool anyArray = false;
                // The plain arrays are tried from the last to the first: with three of them i
                // takes the values 2, 1, 0. The decrement inside the condition keeps the unsigned
                // counter from being used below 0.
                for (uint32_t i = arrays; i-- > 0 && !found && !error;) {
                    Arry* read = nullptr;
                    error = stream.ReadArray(static_cast<int32_t>(i), read, 0, -1);
                    std::unique_ptr<Arry> owned(read);
                    // Remembered only to choose the message: arrays of the wrong rank are reported
                    // differently from none at all.
                    anyArray = anyArray || owned;
                    if (!error && owned && owned->Rank() == 2) {
                        target.Swap(*owned);
                        found = true;
                    }
                }
                if (!error && !found)
                    error = anyArray ? kNo2DText : kNoFormatText;
                // A data set's title takes precedence; the text of the stream is asked for only
                // without one.
                if (!error && name.empty()) {
                    NewStr text;
                    if (stream.GetText(text))
                        name = text.Text() ? text.Text() : "";
                }
            }
            result = 1;
        }
        if (error) {
            questions_.Error(error, kPasteErrorCaption);
            return 0;
        }
        // Reached only on success, so a failed paste does not mark the document as modified.
        doc_.MarkModified();
        return result;
    } catch (...) {
        ShowImageError(std::current_exception());
        return 0;
    }
}

// Replaces the displayed image by the one on the clipboard as a local image, then adapts the
// description and the data format to it.
bool ImageClipboard::PasteImageOnly()
{
    Arry image;
    std::string name;
    const int r = GetClipboardImage(image, false, name);
    if (r == 0)
        return false;
    // A name from the clipboard replaces the description. Without one an existing description
    // stays, and only an empty one gets the placeholder.
    if (!name.empty())
        doc_.SetDescription(name);
    else if (doc_.CurrentDescription().empty())
        doc_.SetDescription("(Zwischenablage)");
    // The flag tells the document that the image came from a bitmap, result 3 above.
    doc_.SetLocalImage(std::move(image), r == 3);
    doc_.UseImageLocally();
    if (const Arry* shown = doc_.GetImageArray()) {
        const int kind = GuessImageDataFormat(*shown);
        // The low three bits hold the guessed kind, the others stay. A negative guess leaves the
        // format alone.
        if (kind >= 0)
            doc_.View().ownParams.format = static_cast<uint16_t>((doc_.View().ownParams.format & ~7u) | unsigned(kind));
    }
    return true;
}

// Decides by mode and clipboard format what is pasted: a record, a region list, or else an image.
// True also covers requests that ended in a message or were cancelled, so it does not prove that
// something changed.
bool ImageClipboard::PasteFromClipboard(int mode)
{
    const int32_t f = GetPastableClipFormat(port_);
    // An image alone can come from any format, but a whole record needs the branch below, which
    // also combines the descriptions.
    if (mode == 20 && f != ClipBitmapView)
        return PasteImageOnly();
    // These two modes are at the same time the numbers of the wanted clipboard formats, so they
    // are tested and named as such.
    if ((mode == 18 || mode == 19) && !ClipFormatAccepts(f, mode)) {
        char text[200];
        std::snprintf(text, sizeof text, "Die Zwischenablage enthält kein Objekt vom Typ %s!", ClipFormatTitle(mode));
        questions_.Error(text, kPasteErrorCaption);
        return true;
    }
    if (f >= ClipImageList && f <= ClipBitmapView) {
        XtdClipbdFile stream(port_, f);
        const char* error = stream.CheckOpen();
        bool wholeRecord = false;
        // Mode -1 takes what the clipboard holds. Any other mode picks its own part, so mode 18
        // reads only the image list even when f is a different accepted format.
        const int kind = mode == -1 ? f : mode;
        if (!error) {
            if (kind == ClipImageList) {
                error = doc_.LoadImageListRecord(stream, 0);
                // An error text that is not null but empty ends the paste silently, without a box
                // and without marking the document as modified.
                if (error && !*error)
                    return true;
            } else if (kind == ClipColorSettings) {
                // Taken before the settings change, to find out below whether the raw data must be
                // decoded again.
                RawDecodeParams before;
                before.InitFrom(&doc_.View().ownParams);
                // Read into a separate object first, so that a failed read leaves the document's
                // settings as they were.
                ImageViewParams read;
                error = read.Read(stream, 0);
                if (!error) {
                    // This bit describes the image in the window and not the pasted settings, so
                    // its old state survives the assignment.
                    const uint16_t kept = doc_.View().ownParams.correctionFlags & kCorrComputedImage;
                    doc_.View().ownParams.Assign(read);
                    doc_.View().ownParams.correctionFlags =
                        static_cast<uint16_t>((doc_.View().ownParams.correctionFlags & ~kCorrComputedImage) | kept);
                    RawDecodeParams after;
                    after.InitFrom(&doc_.View().ownParams);
                    const bool rawChanged = before.whiteScale != after.whiteScale ||
                                            before.blackOffset != after.blackOffset ||
                                            before.rawFlags != after.rawFlags ||
                                            before.decodeChoice != after.decodeChoice;
                    // A redraw works on data already decoded. If one of the four decoding values
                    // changed, a deep file image has to be loaded again.
                    if (doc_.IsDeepFileImage() && rawChanged)
                        doc_.ReloadListImage(false);
                    else
                        doc_.Redraw(true);
                }
            } else if (mode == 20) {
                // Only a whole record gets here with mode 20, since the other formats left at the
                // top.
                Arry image;
                std::string name;
                error = ReadProcessingImageOnly(stream, 0, image, name);
                if (!error) {
                    // Fetched before the local image is replaced, because it becomes the second
                    // part of the new text.
                    const std::string old = doc_.CurrentDescription();
                    doc_.SetLocalImage(std::move(image), false);
                    doc_.UseImageLocally();
                    std::string text = name.empty() ? "Bild aus Zwischenablage" : name;
                    if (!old.empty())
                        text += "\r\n eingefügt in: \r\n" + old;
                    doc_.SetDescription(text);
                }
            } else {
                error = doc_.ReadProcessing(stream, 0, 0, nullptr);
                doc_.Source().processingFileNamed = false;
                // Keeps the line at the end from marking the document as modified: after a
                // complete record its state is the one just read.
                wholeRecord = true;
                if (!error)
                    doc_.Redraw(true);
            }
        }
        if (error)
            questions_.Error(error, kPasteErrorCaption);
        else if (!wholeRecord)
            doc_.MarkModified();
        return true;
    }
    if (f == ClipArray) {
        std::unique_ptr<Arry> table;
        {
            // The stream lives only in this block, so it is closed before the question appears and
            // before PasteImageOnly opens another one.
            XtdClipbdFile stream(port_, f);
            // Errors are not shown here. The table then stays empty and PasteImageOnly tries again
            // with its own messages.
            if (!stream.CheckOpen() && stream.CountEntries(XdfArray) > 0) {
                Arry* read = nullptr;
                if (!stream.ReadArray(0, read, 0, -1))
                    table.reset(read);
                else
                    delete read;
            }
        }
        if (table && IsPastedRegionTable(*table)) {
            bool append = false;
            // The question is asked only if there are regions to lose. Without any the table
            // simply becomes the list, and Cancel leaves everything unchanged.
            if (doc_.Sections().Regions().Count() > 0) {
                const MasterQuestions::Answer answer =
                    questions_.Ask("Soll die Bereichsliste erweitert statt ersetzt werden?", "Bereichsliste einfügen:",
                                   MasterQuestions::YesNoCancel);
                if (answer == MasterQuestions::Cancel)
                    return true;
                append = answer == MasterQuestions::Yes;
            }
            doc_.Sections().SetRegionsFromTable(*table, append);
            doc_.MarkModified();
            return true;
        }
    }
    // Also the way for an array that is not a region table.
    return PasteImageOnly();
}

bool ImageClipboard::PasteGradationCurve(ImageViewParams& params)
{
    try {
        const int32_t f = GetPastableClipFormat(port_);
        // Nothing to paste gives false without a message, unlike a wrong format below.
        if (f < 0)
            return false;
        XtdClipbdFile stream(port_, f);
        if (stream.CheckOpen()) {
            questions_.Error(kClipBusyText, kCurveCaption);
            return false;
        }
        if (!ClipFormatAccepts(f, ClipDataSet)) {
            questions_.Error("Die Zwischenablage enthält keine Gradationskurve!", kCurveCaption);
            return false;
        }
        // Reads straight into the parameters, so the old curve is no longer guaranteed after this
        // call, whatever its result.
        const char* error = stream.ReadDataSet(0, params.curve, -1, nullptr, nullptr);
        const Arry& x = params.curve.X;
        const Arry& y = params.curve.Y;
        // A curve needs as many y as x values and at least one of each. Otherwise the branch below
        // removes type and points together, so that no half curve stays behind.
        if (!error && !x.IsEmpty() && !y.IsEmpty() && x.GetElemCount() > 0 && x.GetElemCount() == y.GetElemCount()) {
            params.SetCurveType(true);
        } else {
            params.DropCurveType();
            params.curve.X.Free();
            params.curve.Y.Free();
        }
        // Applies after a failed read too, because the former curve has been dropped by then.
        doc_.MarkModified();
        doc_.Redraw(true);
        if (error)
            questions_.Error(error, kCurveCaption);
        return true;
    } catch (...) {
        ShowImageError(std::current_exception());
        return false;
    }
}

void ImageClipboard::PasteIntoSection(const SubFieldRange* section, const Arry& image, int mode)
{
    // Without a section the whole image is replaced. The argument is const, so the document gets a
    // copy of its own.
    if (!section) {
        Arry copy;
        copy.AssignCopy(image, ArryCopyMode::Reset);
        doc_.SetLocalImage(std::move(copy), false);
        doc_.UseImageLocally();
        return;
    }
    if (!doc_.EnsureLocalImage())
        return;
    Arry& local = doc_.LocalImageForEdit();
    const PixelGrid target = GridOf(local, section);
    const PixelGrid source = GridOf(image);
    // An empty section or image has no pixels to copy and ends the paste without a message.
    if (!target.base || !source.base)
        return;
    if (target.count0 != source.count0 || target.count1 != source.count1) {
        if (mode == -1)
            return;
        // Only mode 0 asks; the remaining modes paste the common part at once.
        if (mode == 0 &&
            questions_.Ask("Das Bild passt nicht in den aktuellen Ausschnitt! Soll es trotzdem eingefügt werden?",
                           "Bild in Ausschnitt einfügen:", MasterQuestions::YesNo) != MasterQuestions::Yes)
            return;
    }
    // Left edges meet; rows count from the bottom, so the taller of the two
    // starts the difference of the heights up.
    const uint32_t w = std::min(target.count0, source.count0);
    // The common size is the smaller one in each direction, so that the block stays inside both
    // grids. With 100 target and 80 source rows, h is 80 and ty is 20: rows 20 to 99 are
    // overwritten. With 100 target and 120 source rows, sy is 20 and the first 20 source rows are
    // left out.
    const uint32_t h = std::min(target.count1, source.count1);
    const uint32_t ty = target.count1 > h ? target.count1 - h : 0;
    const uint32_t sy = source.count1 > h ? source.count1 - h : 0;
    CopyBlock(target, 0, ty, source, 0, sy, w, h);
    doc_.Redraw(true);
}

// Changes the pixels and the description of target but does not redraw, which is left to the
// caller. Grids that differ in size, or a combination that reports failure, leave the description
// untouched.
void ImageClipboard::CombineHueIntensity(ImageDocument& target, const Arry& clip, int code,
                                         const ColourCombineOptions& options, const std::string& name, int32_t offset)
{
    Arry& local = target.LocalImageForEdit();
    const PixelGrid l = GridOf(local);
    const PixelGrid c = GridOf(clip);
    if (!l.base || !c.base || l.count0 != c.count0 || l.count1 != c.count1)
        return;
    if (!CombineHueIntensityPixels(l, c, code, options.flags, offset))
        return;
    target.AppendToDescription(HueIntensityText(code, options.flags, name));
}

// The code holds the operation in bits 5 to 8 and details in its low bits; pasting into the
// section is a code of its own. For the others the order is fixed: secure a 16-bit local image,
// read the clipboard, compare the sizes, ask for options, then change pixels. Up to the options a
// failure or Cancel leaves the combination undone.
void ImageClipboard::CombineByPaste(int code, CombineHost& host)
{
    try {
        if (code == kCombineSectionPaste) {
            Arry clip;
            std::string name;
            if (!GetClipboardImage(clip, false, name))
                return;
            // Composed before the paste, which may move the clip away; the text is added only
            // after it.
            const std::string text = CombineNameText(name) + " in Ausschnitt eingefügt";
            if (EnsureLocalImage16(doc_)) {
                const SubFieldRange* section = doc_.Sections().GetActiveSubField();
                if (section) {
                    // Both ranges are copied, so the paste does not depend on the section's
                    // storage while the document changes.
                    const SubFieldRange copy[2] = {section[0], section[1]};
                    PasteIntoSection(copy, clip, 0);
                } else {
                    PasteIntoSection(nullptr, clip, 0);
                }
            } else {
                // Without a local image there is no section to fill, so the clip itself becomes
                // the image.
                doc_.SetLocalImage(std::move(clip), false);
                doc_.UseImageLocally();
            }
            doc_.AppendToDescription(text);
            return;
        }
        const int operation = code & 0x1E0;
        // False means that the window has no image to combine with. A uniform one in the size of
        // the clip then takes its place further down.
        const bool hadLocal = EnsureLocalImage16(doc_);
        Arry clip;
        std::string name;
        // For codes whose low bits are 3 a bitmap is refused and only the program's own formats
        // count.
        if (!GetClipboardImage(clip, (code & 7) == 3, name))
            return;
        const std::string nameText = CombineNameText(name);
        // A line break is needed only when the new text follows an existing description.
        const std::string lead = doc_.CurrentDescription().empty() ? "" : "\r\n";
        const PixelGrid c = GridOf(clip);
        const SubFieldRange* active = hadLocal ? doc_.Sections().GetActiveSubField() : nullptr;
        // Copied for the same reason as above. The array is filled with defaults when no section
        // is active, and the uses below then pass null.
        const SubFieldRange section[2] = {active ? active[0] : SubFieldRange{}, active ? active[1] : SubFieldRange{}};
        if (hadLocal) {
            // The clip must match the section, or the whole image without one, exactly. Unlike the
            // section paste, there is no partial combination.
            const PixelGrid l = GridOf(doc_.LocalImage(), active ? section : nullptr);
            if (l.count0 != c.count0 || l.count1 != c.count1) {
                questions_.Error("Das Bild in der Zwischenablage hat nicht die passende Größe!", kErrorCaption);
                return;
            }
        }
        const bool hue = operation == kCombineColour && (code & 4);
        if (hue) {
            // Edited as a copy, so that Cancel leaves the kept answers unchanged.
            ColourCombineOptions options = host.KeptColourCombine();
            // The dialog returns until at least one colour plane is chosen or the user cancels,
            // since the intensity needs a plane to be computed from.
            for (;;) {
                if (!host.EditColourCombine(options))
                    return;
                if (options.flags & (kHueRed | kHueGreen | kHueBlue))
                    break;
                questions_.Error("Mindestens eine Farbebene muss für die Intensitätsberechnung ausgewählt werden!",
                                 kErrorCaption);
            }
            host.KeptColourCombine() = options;
            const int32_t offset = CombineOffset(options.offset);
            if (hadLocal) {
                Arry base;
                // The base is either the raw image or the computed one, depending on the chosen
                // flag.
                const bool made = (options.flags & kHueRawImage) ? doc_.CopyCurrentImage(base, true, true)
                                                                 : doc_.ComputeImage(&base, 0);
                if (!made)
                    return;
                // The result may go to a new window, so from here on the combination works on the
                // document returned and not on doc_.
                ImageDocument* target =
                    doc_.ShowResultWithText(std::move(base), (options.flags & kHueNewWindow) != 0, "", true, false);
                if (!target)
                    return;
                CombineHueIntensity(*target, clip, code, options, nameText, offset);
                target->Redraw(true);
                // Skips the common end below: target has already been redrawn, and it may be a
                // different document.
                return;
            }
            // The uniform base has the clip's size, so the size test in CombineHueIntensity holds.
            doc_.SetLocalImage(FilledImage(c.count0, c.count1, kHueBaseBits), false);
            CombineHueIntensity(doc_, clip, code, options, nameText, offset);
        } else {
            // The arithmetic and the channel mix start from black when there is no image.
            if (!hadLocal)
                doc_.SetLocalImage(FilledImage(c.count0, c.count1, dRGB16Pixel::kBlackBits), false);
            Arry& local = doc_.LocalImageForEdit();
            // Taken only after LocalImageForEdit, so that the pointers refer to the storage that
            // is written.
            const PixelGrid l = GridOf(local, active ? section : nullptr);
            // Relies on the arithmetic operations being numbered without a gap from kCombineAdd to
            // kCombineProduct.
            if (operation >= kCombineAdd && operation <= kCombineProduct) {
                CombineArithmetic(l, c, operation);
                doc_.AppendToDescription(lead + ArithmeticText(operation, nameText));
            } else if (operation == kCombineColour) {
                ChannelMixSettings settings = host.KeptChannelMix();
                if (host.EditChannelMix(settings)) {
                    host.KeptChannelMix() = settings;
                    // Read before mixing, because MixChannels must know the state before this
                    // step. Mixing into plane 4 then gives the image weights, and the flag is set
                    // only if it was off.
                    const bool weights = host.ImageHasWeights();
                    MixChannels(l, c, settings, weights);
                    if (settings.plane == 4 && !weights)
                        host.SetImageHasWeights();
                    doc_.AppendToDescription(lead + ChannelMixText(settings, nameText));
                }
            }
        }
        doc_.View().ownParams.correctionFlags |= kCorrComputedImage;
        // An existing local image only needs to be drawn again. A new one goes through
        // UseImageLocally, which also switches dark and flat off and reports the changed source.
        if (hadLocal)
            doc_.Redraw(true);
        else
            doc_.UseImageLocally();
    } catch (...) {
        ShowImageError(std::current_exception());
    }
}
