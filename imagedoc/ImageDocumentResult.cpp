// Editing the local image in place (optionally cut to the active section,
// masters included), installing a computed result in this document or a new
// one, the result image with all settings applied and the crop to a section.
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "calib/ImageCompute.h"
#include "data/FileNames.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

// The low three bits of a format word hold the data kind; WithKindRGB16 replaces them as one
// field.
constexpr uint16_t kDataKindBits = 0x07;

// The word an own image keeps: the bits the flag word adds to the format in
// force (dark, flat, balance, mosaic shown raw) follow the flags later on.
uint16_t WithKindRGB16(uint16_t format)
{
    // The mosaic pattern, which starts at bit 5, has to pass through here untouched: CropToSection
    // shifts it first and sends the word through this function afterwards.
    constexpr uint16_t derived = kFormatDark | kFormatFlat | kFormatBayerBalance | kFormatRawMosaic;
    return static_cast<uint16_t>((format & ~(kDataKindBits | derived)) | kKindRGB16);
}

// Multiplies R, G and B of every colour pixel by factor (truncated, at most 65535).
void ScaleColourPixels(Arry& image, double factor)
{
    ForEachDoubleElement(image, [factor](double* e) {
        dRGB16Pixel p = dRGB16Pixel::FromElement(e);
        // Elements that hold no colour pixel stay as they are.
        if (!p.IsColour())
            return;
        // The limit is applied before the cast because a double beyond 65535 has no defined
        // conversion to uint16_t. With factor 1.5 a word of 1001 gives 1501, and 50000 gives 65535
        // instead of 75000.
        for (int c = 0; c < 3; ++c)
            p.word[c] = static_cast<uint16_t>(std::min(std::trunc(p.word[c] * factor), 65535.0));
        p.StoreTo(e);
    });
}

// The rank is tested first, so the second dimension is only asked of a two-dimensional array.
// BeginLocalEdit uses this to tell which masters match the image before the cut.
bool HasSize(const Arry& a, const uint32_t* size)
{
    return a.Rank() == 2 && a.GetDimSize(0) == size[0] && a.GetDimSize(1) == size[1];
}

// The format word of a mosaic after cutting the section out of an image of
// the given height: the pattern moves with the section's start, and the
// odd-height mark follows the new height.
uint16_t CroppedMosaicFormat(uint16_t format, const SubFieldRange* section, int32_t height, int32_t newHeight)
{
    // The pattern is first adapted to the old height and only then shifted by the section's start,
    // so height must be the one before the cut.
    const uint16_t adapted = AdaptPatternToHeight(format, height);
    const int pattern = ShiftBayerPattern((adapted & kFormatPatternMask) >> 5, section);
    // The old odd-height mark is cleared along with the pattern, since the new height alone
    // decides it: 101 rows set it, 100 rows leave it clear.
    uint16_t out = static_cast<uint16_t>((format & ~(kFormatPatternMask | kFormatOddHeight)) | (pattern << 5));
    if (newHeight & 1)
        out |= kFormatOddHeight;
    return out;
}

} // namespace

// Makes localImage_ the source by switching off the list image and the data set. The fields are
// settled before UpdateImageState, which derives the rest from them.
void ImageDocument::ShowLocalImage()
{
    source_.listImageShown = false;
    if (source_.dataSetImage) {
        source_.dataSetImage = nullptr;
        // The index is kept in negative form instead of being lost: 0 becomes -2 and 3 becomes -5,
        // while -1 never results. The test for >= 0 matters, as a second pass would turn -5 back
        // into 3.
        if (source_.dataSetIndex >= 0)
            source_.dataSetIndex = -(source_.dataSetIndex + 2);
    }
    // While a preview is running, its parameters stay the current ones.
    if (view_.previewState == 0)
        view_.currentParams = &view_.ownParams;
    UpdateImageState();
}

// First half of an edit in place: afterwards localImage_ holds the pixels to change, cut to the
// active section if cut is set and there is one. The state records the format and whether the
// image was local before anything changes; EndLocalEdit and CropToSection need both. False means
// there was no image or it could not be copied.
bool ImageDocument::BeginLocalEdit(LocalEditState& state, bool cut)
{
    const SubFieldRange* active = cut ? sections_.GetActiveSubField() : nullptr;
    SubFieldRange section[2] = {};
    // A copy, because ShiftSections moves the stored ranges before the masters are cut with these
    // values.
    if (active)
        std::copy(active, active + 2, section);
    const Arry* before = GetImageArray();
    state.format = GetImageDataFormat(*view_.currentParams, GetShownFormatCode());
    state.hadLocal = before && before == &localImage_;
    if (!before)
        return false;
    // Taken before the cut: before may point to localImage_ itself, and the masters are compared
    // with the uncut size.
    const uint32_t size[2] = {before->GetDimSize(0), before->GetDimSize(1)};

    if (state.hadLocal) {
        if (!active)
            return true;
        sections_.CutToActiveSection(localImage_);
    } else {
        // Built apart from localImage_, so a failed copy leaves the old local image in place.
        Arry copy;
        if (!CopyCurrentImage(copy, true, active != nullptr))
            return false;
        const double scale = HasFileImage() ? GetPreamp() : 1.0;
        // The sign is dropped and the factor kept in range: -2 scales by 2, and 0 scales by
        // 0.0001.
        if (scale != 1.0)
            ScaleColourPixels(copy, std::clamp(std::fabs(scale), 0.0001, 10000.0));
        if (IsRawDataImage())
            masters_.SetMasterEnabled(MasterKind::Dark, 0);
        localImage_ = std::move(copy);
        if (!active)
            return true;
    }
    sections_.ShiftSections(static_cast<int32_t>(section[0].start), static_cast<int32_t>(section[1].start));

    if (!(state.format & kFormatNoCalibration)) {
        // The masters follow the image into the section.
        const bool rawDark = view_.currentParams->rawFlags & MasterSet::kRawDark;
        for (int kind : {MasterKind::Dark, MasterKind::Flat}) {
            MasterFrame& m = masters_.GetMaster(kind);
            // A raw dark and any master whose size differs from the uncut image stay whole.
            if ((kind == MasterKind::Dark && rawDark) || !HasSize(m.image, size))
                continue;
            // The view shares the master's data and only narrows its ranges; the cut array is made
            // from it before m.image is replaced.
            Arry view;
            view.Assign(m.image, ArryCopyMode::Share);
            view.NarrowDims(section);
            Arry cutImage;
            cutImage.Assign(view, 0);
            // The scaled dark is cut along with the dark, otherwise the two would differ in size.
            if (kind == MasterKind::Dark && HasSize(masters_.dark.scaled, size)) {
                Arry scaledView;
                scaledView.Assign(masters_.dark.scaled, ArryCopyMode::Share);
                scaledView.NarrowDims(section);
                Arry scaledCut;
                scaledCut.Assign(scaledView, 0);
                masters_.dark.scaled = std::move(scaledCut);
            }
            m.image = std::move(cutImage);
            // The pixels no longer equal those of the file, so the mark goes and the description
            // names the file as the origin.
            if ((m.flags & 3) == MasterFrame::kFileBacked) {
                m.description = std::string("Ausschnitt aus ") + FileNamePart(m.path.c_str());
                m.flags &= ~MasterFrame::kFileBacked;
            }
        }
    }
    return true;
}

// Second half of an edit begun with BeginLocalEdit, to be called with the same state once the
// pixels are changed.
void ImageDocument::EndLocalEdit(const LocalEditState& state, bool warn)
{
    // The warning that the list is no longer in use belongs to the window's
    // switch to its local image; here the list is switched off quietly.
    (void)warn;
    // An image that was local already has its own format word, so only a freshly copied one takes
    // over the recorded format and switches the list off.
    if (!state.hadLocal) {
        view_.ownParams.format = WithKindRGB16(state.format);
        List().Is_Active = false;
    }
    ShowLocalImage();
    Redraw(true);
    MarkModified();
}

Arry& ImageDocument::LocalImageForEdit()
{
    // Detaches the pixels from any array sharing them, so that an edit does not show up there.
    localImage_.MakeUnique();
    return localImage_;
}

// Gives the document a local copy of the image in force without the preamp scaling, format change
// or list switch of a real edit.
bool ImageDocument::EnsureLocalImage()
{
    if (GetImageArray() == &localImage_ && !localImage_.IsEmpty())
        return true;
    const Arry* image = GetImageArray();
    if (!image || image->GetElemCount() == 0)
        return false;
    Arry copy;
    if (!CopyCurrentImage(copy, false, false))
        return false;
    localImage_ = std::move(copy);
    // The active section is noted and set again, so that it survives the change of source.
    const int active = sections_.Active();
    ShowLocalImage();
    sections_.SetActive(active);
    return !localImage_.IsEmpty();
}

// The image is moved from only after a target document exists. Without params the target keeps its
// own settings, apart from the data kind and the bits derived from flags.
ImageDocument* ImageDocument::OpenArrayWindow(Arry&& image, const std::string& description,
                                              const ImageViewParams* params)
{
    ImageDocument* target = observer_ ? observer_->CreateResultDocument() : nullptr;
    if (!target) {
        questions_.Error("Kann keine neue Bildbearbeitung erzeugen!", "Fehler:");
        return nullptr;
    }
    if (params) {
        target->View().ownParams.Assign(*params);
        if (params->correctionFlags & kCorrComputedImage)
            target->View().ownParams.format &= static_cast<uint16_t>(~kFormatBayer);
    }
    // A result is held as packed 16-bit colour pixels, whatever the kind the
    // source was read as or the new window's default says.
    target->View().ownParams.format = WithKindRGB16(target->View().ownParams.format);
    // Read before SetLocalImage and written back after it, so the flags copied from params hold
    // whatever that call does to them.
    const uint16_t flags = target->View().ownParams.correctionFlags;
    target->SetLocalImage(std::move(image), true);
    if (params)
        target->View().ownParams.correctionFlags = flags;
    target->description_ = description;
    target->Source().processingFile = source_.processingFile;
    target->View().zoom = view_.zoom;
    target->View().viewFlags = view_.viewFlags;
    target->sections_.CopyRangesFrom(sections_);
    // Emptied first, so that the target ends up with this document's regions alone.
    target->sections_.Regions().Free();
    sections_.Regions().CopyTo(target->sections_.Regions());
    target->ShowLocalImage();
    target->Redraw(true);
    return target;
}

// Installs a result here or in a new window and returns the document that shows it, or null if no
// window could be made. With keep the present settings stay in force; with move the sections are
// shifted to the section the result was cut from.
ImageDocument* ImageDocument::ShowResult(Arry&& image, const std::string& description, bool newWindow, bool keep,
                                         bool move)
{
    SubFieldRange origin[2] = {};
    const SubFieldRange* active = sections_.GetActiveSubField();
    // Copied before the sections are shifted, as the pointer leads into the ranges being changed.
    if (active)
        std::copy(active, active + 2, origin);
    if (newWindow) {
        ImageDocument* target = OpenArrayWindow(std::move(image), description, keep ? &view_.ownParams : nullptr);
        if (target && move && active)
            target->sections_.ShiftToSection(origin);
        return target;
    }
    // With two or more list entries the masters are left alone.
    if (List().Count() < 2) {
        // Masters already applied in the result must not be applied again.
        const uint16_t f = GetImageDataFormat(*view_.currentParams, GetShownFormatCode());
        // A mosaic not shown raw loses both masters; otherwise each one goes only if its own bit
        // is set in the format.
        const bool mosaic = (f & (kFormatBayer | kFormatRawMosaic)) == kFormatBayer;
        if ((f & kFormatDark) || mosaic)
            masters_.RemoveMaster(MasterKind::Dark);
        if ((f & kFormatFlat) || mosaic)
            masters_.RemoveMaster(MasterKind::Flat);
    }
    // Init comes before the format is set, since it would undo the data kind.
    if (!keep)
        view_.ownParams.Init();
    view_.ownParams.format = WithKindRGB16(view_.ownParams.format);
    if (move && active)
        sections_.ShiftToSection(origin);
    SetLocalImage(std::move(image), true);
    description_ = description;
    ShowLocalImage();
    Redraw(true);
    MarkModified();
    return this;
}

ImageDocument* ImageDocument::ShowResultWithText(Arry&& image, bool newWindow, const std::string& text, bool keep,
                                                 bool move)
{
    std::string description;
    AppendImageDescription(description, text.c_str(), keep ? 7 : 15);
    return ShowResult(std::move(image), description, newWindow, keep, move);
}

bool ImageDocument::ResultImage()
{
    // Computed before the question, so a failed computation asks nothing; Cancel then discards the
    // finished result.
    Arry result;
    if (!ComputeImage(&result, 0))
        return false;
    const MasterQuestions::Answer answer = questions_.Ask(
        "Ergebnis in einem neuen Fenster anzeigen?", "Bild nach den aktuellen Einstellungen berechnen:",
        MasterQuestions::YesNoCancel);
    if (answer == MasterQuestions::Cancel)
        return false;
    std::string description;
    AppendImageDescription(description, nullptr, 15);
    if (answer == MasterQuestions::No)
        return ShowResult(std::move(result), description, false, false, true) != nullptr;
    SubFieldRange origin[2] = {};
    const SubFieldRange* active = sections_.GetActiveSubField();
    if (active)
        std::copy(active, active + 2, origin);
    ImageDocument* target = OpenArrayWindow(std::move(result), description, nullptr);
    if (target && active)
        target->sections_.ShiftToSection(origin);
    return target != nullptr;
}

// Cuts the image for good. It uses BeginLocalEdit but finishes the edit itself, because the mosaic
// phase must be corrected before the local image is shown.
bool ImageDocument::CropToSection()
{
    try {
        if (!sections_.HasActiveSubField()) {
            // Without an active section the only restricting one is taken.
            int only = -1;
            // The first restricting section stores its number and any further one turns it into 3,
            // which is refused below. Sections 0 and 2 together give 0, then 3.
            for (int n = 0; n < 3; ++n)
                if (sections_.SectionRestricts(n))
                    only = only == -1 ? n : 3;
            if (only < 0 || only > 2)
                return false;
            sections_.SetActive(only);
            if (!sections_.HasActiveSubField())
                return false;
        }
        const int active = sections_.Active();
        SubFieldRange section[2];
        // Copied like the height below before BeginLocalEdit, which shifts the ranges and shrinks
        // the image.
        std::copy(sections_.GetActiveSubField(), sections_.GetActiveSubField() + 2, section);
        const int32_t height = static_cast<int32_t>(GetImageArray()->GetDimSize(1));
        // The section text is taken before the cut moves the section.
        std::string description;
        AppendImageDescription(description, nullptr, 3);

        LocalEditState state;
        if (!BeginLocalEdit(state, true))
            return false;
        description_ = description;
        const int32_t newHeight = static_cast<int32_t>(localImage_.GetDimSize(1));
        if (state.format & kFormatBayer)
            state.format = CroppedMosaicFormat(state.format, section, height, newHeight);
        // The cropped image is what this section covered, so the section goes back to its reset
        // value.
        sections_.Reset(active);
        sections_.ClearActive();
        if (!state.hadLocal) {
            view_.ownParams.format = WithKindRGB16(state.format);
            List().Is_Active = false;
        } else if (view_.ownParams.format & kFormatBayer) {
            // An image that was local already keeps its mosaic phase too.
            view_.ownParams.format = CroppedMosaicFormat(view_.ownParams.format, section, height, newHeight);
        }
        ShowLocalImage();
        // Sections 0 and 1 are reset whichever was cropped; section 2 only if it was the active
        // one.
        sections_.Reset(0);
        sections_.Reset(1);
        List().ResetSections(-1);
        Redraw(true);
        MarkModified();
        return true;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception and must be caught first to be reported without
        // its text.
        ReportError(nullptr);
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    return false;
}
