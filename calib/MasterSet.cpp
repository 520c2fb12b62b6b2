// Installing, switching and removing masters, the fit test against the
// current image, cropping, and the scaled dark with its bias preparation.
#include "calib/MasterSet.h"

#include "calib/CorrIter.h"
#include "calib/MasterHost.h"
#include "calib/MasterQuestions.h"
#include "image/ImageViewParams.h"

#include <cmath>

// Keeps the masters, their flag bits and the data derived from them (scaled dark, flat table) in
// step with each other. An installed master first voids what was derived from its predecessor, is
// then switched on, tested against the current image and, on a misfit, handed to FitMasterToImage
// before the host refreshes. Removal runs the other way: bit off, image released, derived data
// voided, refresh. The on/off bits and the dark weight live in params_, the marks of a single
// master in its record's flags. All four constructor arguments are held by reference and must
// outlive the set.
MasterSet::MasterSet(ImageViewParams& params, const MasterImageState& state,
                     MasterQuestions& questions, MasterHost& host)
    : params_(params), state_(state), questions_(questions), host_(host)
{
}

MasterFrame& MasterSet::GetMaster(int kind)
{
    switch (kind) {
    case MasterKind::Dark: return dark;
    case MasterKind::Flat: return flat;
    case MasterKind::Bias: return bias;
    default: return badPixels;
    }
}

bool MasterSet::HotPixelMode() const
{
    // Both bits are needed: kHotPixelsOnly without kDarkOn does not count as hot-pixel mode.
    return (params_.correctionFlags & (kDarkOn | kHotPixelsOnly)) == (kDarkOn | kHotPixelsOnly);
}

// A negative value toggles, 0 switches off, any other value switches on. A master without an image
// cannot be switched on; the request then clears its bit. The result is the new state, not whether
// something changed.
bool MasterSet::SetMasterEnabled(int kind, int on)
{
    if (kind != MasterKind::Dark && kind != MasterKind::Flat)
        return false;
    MasterFrame& rec = GetMaster(kind);
    const uint16_t bit = kind == MasterKind::Dark ? kDarkOn : kFlatOn;
    const uint16_t before = params_.correctionFlags;
    const bool want = on < 0 ? (before & bit) == 0 : on != 0;
    const bool result = want && rec.HasImage();
    if (result) {
        params_.correctionFlags |= bit;
    } else {
        params_.correctionFlags &= static_cast<uint16_t>(~bit);
        // The mark of an ignored misfit ends with the use of the master.
        rec.flags &= ~MasterFrame::kIgnoreMisfit;
    }
    // Only a real change of the bits marks the document modified, so repeating a state is
    // harmless.
    if (params_.correctionFlags != before)
        host_.MarkModified();
    return result;
}

// The result tells whether data derived from this kind may have changed; RemoveMaster uses it to
// decide if the dark must be looked at again.
bool MasterSet::InvalidateDerived(int kind)
{
    switch (kind) {
    case MasterKind::Dark:
        dark.DropScaled();
        return true;
    case MasterKind::Flat:
        BuildFlatTable();
        return true;
    case MasterKind::Bias:
        // The bias enters only the scaled dark, and that one is used only in hot-pixel mode or at
        // a weight other than 1.
        if (HotPixelMode() || params_.darkWeight != 1.0) {
            dark.DropScaled();
            return true;
        }
        return false;
    default:
        return true;
    }
}

// Expects the new image already in the record. With enable 0 the on/off bits stay as they are, 1
// switches on, tests and refreshes, 2 does the same without the refresh. For bias and bad pixels
// enable has no effect.
void MasterSet::InstallMaster(int kind, bool confirmed, int enable)
{
    MasterFrame& rec = GetMaster(kind);
    if (kind == MasterKind::Dark) {
        // A weight chosen for the former dark does not carry over; at 1 the dark is used unscaled.
        params_.darkWeight = 1.0;
        dark.DropScaled();
    } else if (kind == MasterKind::Flat) {
        BuildFlatTable();
    } else if (kind == MasterKind::Bias) {
        if (HotPixelMode() || params_.darkWeight != 1.0)
            dark.DropScaled();
    }
    // An ignored misfit was a decision about the former image.
    rec.flags &= ~MasterFrame::kIgnoreMisfit;
    if (confirmed)
        rec.flags |= MasterFrame::kConfirmed;
    else
        rec.flags &= ~MasterFrame::kConfirmed;
    if (enable != 0 && (kind == MasterKind::Dark || kind == MasterKind::Flat)) {
        // The bit has to be set before the test, because CheckMasterAuto returns at once for a
        // master that is off.
        SetMasterEnabled(kind, 1);
        CheckMasterAuto(kind);
        if (enable != 2)
            RefreshAfterMaster(kind);
    }
    host_.MarkModified();
}

void MasterSet::RemoveMaster(int kind)
{
    MasterFrame& rec = GetMaster(kind);
    // A record that is only pending has no image yet but can still be removed.
    if (!rec.HasImage() && !(rec.flags & MasterFrame::kPending))
        return;
    host_.MarkModified();
    if (kind != MasterKind::Dark && kind != MasterKind::Flat && kind != MasterKind::Bias) {
        // The map goes only when the crop could be set back to none.
        if (!badPixels.HasImage() || !host_.AdaptToCropChange(0, 0, 0, 0))
            return;
        badPixels.Release();
        host_.RefreshImage(true);
        return;
    }
    if (kind == MasterKind::Bias) {
        bias.Release();
        // InvalidateDerived stands first so that the scaled dark is dropped even when the dark is
        // off. The image is refreshed only when the bias mattered, the dark is on and it still
        // fits.
        if (InvalidateDerived(MasterKind::Bias) && (params_.correctionFlags & kDarkOn) &&
            CheckMaster(MasterKind::Dark, true) > 0)
            host_.RefreshImage(IsRawDarkActive(true) || state_.rawData);
        return;
    }
    SetMasterEnabled(kind, 0);
    rec.Release();
    InvalidateDerived(kind);
    RefreshAfterMaster(kind);
}

void MasterSet::RefreshAfterMaster(int kind)
{
    const bool darkOrBias = kind == MasterKind::Dark || kind == MasterKind::Bias;
    // The bad-pixel map asks for a reload, the flat never does, and dark or bias do so only when
    // the dark works on raw data or raw values are shown.
    const bool reload = (kind != MasterKind::Flat && !darkOrBias) ||
                        (darkOrBias && (IsRawDarkActive(true) || state_.rawData));
    host_.RefreshImage(reload);
}

// More than a test: for a dark marked as RAW it may ask the user, change flags and switch the dark
// off. With force, a dark of the uncropped raw size is accepted for a camera RAW image too.
int MasterSet::CheckMaster(int kind, bool force)
{
    MasterFrame& rec = GetMaster(kind);
    if (!rec.HasImage())
        return 0;
    if (!state_.current || state_.current->IsEmpty())
        return 1;
    bool fits = rec.image.SameShape(*state_.current);
    // A raw dark on a camera RAW image is exempt from the margin test below.
    const bool rawDarkOnRaw = (rec.flags & MasterFrame::kRawMark) && state_.cameraRaw;
    if (fits && rec.image.CountNarrowedDims() != 0 && !rawDarkOnRaw) {
        // A cropped master must have been cropped by the image's margins.
        for (int d = 0; d < 2 && fits; ++d) {
            uint32_t start, count, step, extent;
            rec.image.GetDimInfo(d, &start, &count, &step, &extent);
            // Only a plain crop can be compared with margins; a stepped range ends the test with
            // the result so far.
            if (step != 1)
                break;
            // The second dimension starts at the bottom margin. With cropLeft 10 a master narrowed
            // from column 10 passes and one from column 0 fails; with both margins 0 any start
            // passes. The counts already agree through SameShape.
            const int32_t a = d == 0 ? state_.cropLeft : state_.cropBottom;
            const int32_t b = d == 0 ? state_.cropRight : state_.cropTop;
            if ((a != 0 || b != 0) && start != static_cast<uint32_t>(a))
                fits = false;
        }
    }
    if (kind != MasterKind::Dark)
        return fits ? 1 : 0;
    const bool rawFits = force && (dark.flags & MasterFrame::kRawMark) && MasterFitsRawSize(dark.image);
    if (!fits && !rawFits)
        return 0;
    if (state_.cameraRaw) {
        if (force)
            return 1;
        // Without force, a dark meant for the raw data does not count as fitting the decoded
        // image.
        return (params_.rawFlags & kRawDark) ? 0 : (fits ? 1 : 0);
    }
    if ((dark.flags & MasterFrame::kRawMark) && !(dark.flags & MasterFrame::kConfirmed)) {
        // The grey counts can settle the matter without a question; the mark is then simply
        // dropped.
        if (DiagonalGreyCount(dark.image) <= 0 || DiagonalGreyCount(*state_.current) > 0) {
            dark.flags &= ~MasterFrame::kRawMark;
            return fits ? 1 : 0;
        }
        const MasterQuestions::Answer a = questions_.Ask(
            MasterKindText(MasterKind::Dark,
                           "Das Master-%s wurde als RAW-Bild eingestuft, während der Master ein "
                           "Farbbild zu sein scheint!\n\nSoll das Korrekturbild als monochrom statt "
                           "RAW behandelt werden?\n(Abschalten mit Nein, ignorieren mit Abbrechen)"),
            "Achtung:", MasterQuestions::YesNoCancel);
        // No leaves the dark unconfirmed, so the question can come again once it is switched on.
        if (a == MasterQuestions::No) {
            SetMasterEnabled(MasterKind::Dark, 0);
            return -1;
        }
        if (a == MasterQuestions::Yes) {
            dark.flags &= ~MasterFrame::kRawMark;
            params_.rawFlags &= static_cast<uint16_t>(~kRawDark);
        }
        // Reached by Yes and Cancel alike, so neither is asked again for this master. Cancel keeps
        // the RAW mark.
        dark.flags |= MasterFrame::kConfirmed;
    }
    return fits ? 1 : 0;
}

// Uses the result scale of FitMasterToImage: 1 means switched off, which is why the -1 of
// CheckMaster becomes 1 here.
int MasterSet::CheckMasterAuto(int kind)
{
    const uint16_t bit = kind == MasterKind::Dark ? kDarkOn : kind == MasterKind::Flat ? kFlatOn : 0;
    if (!bit || !(params_.correctionFlags & bit) || !GetMaster(kind).HasImage())
        return 0;
    switch (CheckMaster(kind, true)) {
    case 0: return FitMasterToImage(kind);
    case 1: return 0;
    default: return 1;
    }
}

bool MasterSet::CropMaster(int kind, bool copyFirst)
{
    MasterFrame& rec = GetMaster(kind);
    if (!rec.HasImage())
        return false;
    // Computed in 64 bits so that margins wider than the master turn negative instead of wrapping:
    // 100 columns less 60 and 50 give -10 and are refused.
    const int64_t w = static_cast<int64_t>(rec.image.GetDimSize(0)) - state_.cropRight - state_.cropLeft;
    const int64_t h = static_cast<int64_t>(rec.image.GetDimSize(1)) - state_.cropBottom - state_.cropTop;
    if (w <= 0 || h <= 0 || state_.cropLeft < 0 || state_.cropBottom < 0)
        return false;
    SubFieldRange ranges[2];
    ranges[0] = {static_cast<uint32_t>(state_.cropLeft), static_cast<uint32_t>(w), 1};
    ranges[1] = {static_cast<uint32_t>(state_.cropBottom), static_cast<uint32_t>(h), 1};
    if (!copyFirst) {
        rec.image.NarrowDims(ranges);
        return true;
    }
    // The record keeps its old image until the swap; only the view is narrowed before that.
    Arry view;
    view.Assign(rec.image, ArryCopyMode::Share);
    view.NarrowDims(ranges);
    Arry copy;
    copy.Assign(view, 0);
    rec.image.Swap(copy);
    // The cropped copy is neither the image in the file nor of raw size any more.
    rec.flags &= ~(MasterFrame::kFileBacked | MasterFrame::kRawMark);
    rec.description += ", Crop(" + std::to_string(state_.cropLeft) + ", " +
                       std::to_string(state_.cropRight) + ", " + std::to_string(state_.cropTop) +
                       ", " + std::to_string(state_.cropBottom) + ")";
    return true;
}

bool MasterSet::MasterFitsRawSize(const Arry& image) const
{
    return !image.IsEmpty() && image.GetDimSize(0) == state_.rawWidth &&
           image.GetDimSize(1) == state_.rawHeight;
}

bool MasterSet::CanUseRawDark() const
{
    // When the raw size is unknown or no image is loaded, there is nothing to compare and any dark
    // is accepted.
    return state_.cameraRaw && dark.HasImage() &&
           (state_.rawWidth == 0 || !state_.current || MasterFitsRawSize(dark.image));
}

bool MasterSet::IsRawDarkActive(bool needCameraRaw) const
{
    return (params_.rawFlags & kRawDark) && (!needCameraRaw || state_.cameraRaw) &&
           (params_.correctionFlags & kDarkOn) && dark.HasImage();
}

bool MasterSet::ScaledDarkNeeded()
{
    // Uses the same truncation as UpdateScaledDark, so both agree on when the threshold is 0. In
    // that case only a usable bias makes a scaled dark necessary.
    if (HotPixelMode())
        return std::trunc(params_.darkWeight * 32767) != 0 || PrepareBias();
    return params_.darkWeight != 1.0;
}

void MasterSet::UpdateScaledDark()
{
    const double x = params_.darkWeight;
    // A threshold of -1 stands for normal scaling. In hot-pixel mode the weight is read as
    // threshold: 0.5 gives 16383, and 2.5 would give 81917 and is held at 65535.
    int32_t t = -1;
    if (HotPixelMode()) {
        const double v = std::trunc(x * 32767);
        t = static_cast<int32_t>(v > 65535 ? 65535 : v);
    }
    if (t < 0 && x == 1.0) {
        dark.DropScaled();
        return;
    }
    // Hot pixels at threshold 0 need the bias: the dark then only adds it.
    if (t == 0 && !PrepareBias()) {
        dark.DropScaled();
        return;
    }
    // The result is not needed here: outside threshold 0 the scaled dark is computed with or
    // without a prepared bias.
    PrepareBias();
    const bool pend = (params_.rawFlags & kRawDark) && (dark.flags & MasterFrame::kRawMark);
    dark.ComputeScaled(x, t, pend, &bias);
}

void MasterSet::BuildFlatTable()
{
    if (flat.HasImage())
        BuildFlatFactorTable(flat.image, flatTable);
}
