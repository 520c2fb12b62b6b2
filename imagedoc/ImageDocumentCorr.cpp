// Handing the document's masters to a correction iterator: each master is
// tested against the image (dropped or adapted when it misfits), the dark
// weighted, the flat given its factor table, zero offsets and, for a Bayer
// mosaic, the colour word of each pixel's filter.
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "calib/CorrIterCopy.h"
#include "image/ImageDataFormat.h"
#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageQuestions.h"

#include <cmath>
#include <new>

namespace {

constexpr uint32_t kFlatPhaseShift = 6;

// Word 3 of each flat pixel becomes the flat's value in the pixel's Bayer
// colour: green where x + y is even, blue on even rows, red on odd rows
// (x, y counted from the start of the visible range plus the phases).
// Returns whether every pixel was grey.
bool WriteBayerColourWord(Arry& flat, int px, int py)
{
    Arr2DIter it;
    it.Init(&flat);
    if (it.Done())
        return true;
    bool grey = true;
    // Columns are contiguous, so the walk goes down each column.
    const uint32_t rows = it.Lane(1).count;
    uint32_t column = 0, row = 0;
    do {
        double* e = reinterpret_cast<double*>(it.Ptr());
        dRGB16Pixel p = dRGB16Pixel::FromElement(e);
        if (grey && (p.word[0] != p.word[1] || p.word[1] != p.word[2]))
            grey = false;
        const uint32_t x = column + static_cast<uint32_t>(px);
        const uint32_t y = row + static_cast<uint32_t>(py);
        p.word[3] = ((x + y) & 1) == 0 ? p.word[1] : ((y & 1) == 0 ? p.word[2] : p.word[0]);
        p.StoreTo(e);
        if (++row == rows) {
            row = 0;
            ++column;
        }
    } while (it.StepYFirst());
    return grey;
}

} // namespace

void ImageDocument::BuildFlatTable()
{
    masters_.BuildFlatTable();
}

// The flat's colour word is written once per Bayer phase; a grey flat has
// the same word in every phase.
void ImageDocument::PrepareBayerFlat()
{
    const uint16_t format = GetImageDataFormat(*view_.currentParams, GetShownFormatCode());
    if (!(format & kFormatBayer))
        return;
    const int px = (format & 0x20) ? 1 : 0;
    const int py = (format & 0x40) ? 1 : 0;
    const uint32_t phase = static_cast<uint32_t>(2 * py + px);
    uint32_t& flags = masters_.flat.flags;
    if ((flags & MasterFrame::kRawMark) &&
        (((flags & MasterFrame::kFlatPhases) >> kFlatPhaseShift) == phase || (flags & MasterFrame::kGrey)))
        return;
    // The colour word must not reach an array that shares the flat's data.
    if (masters_.flat.image.IsShared())
        masters_.flat.image.MakeUnique();
    const bool grey = WriteBayerColourWord(masters_.flat.image, px, py);
    flags &= ~(MasterFrame::kFlatPhases | MasterFrame::kGrey);
    if (grey)
        flags |= MasterFrame::kGrey;
    flags |= (phase << kFlatPhaseShift) | MasterFrame::kRawMark;
}

void ImageDocument::SetCorrFrame(int kind, CorrIter& it, bool inSection, int negative)
{
    UpdateImageState();
    ImageViewParams& params = *view_.currentParams;
    const uint16_t bit = kind == MasterKind::Dark ? MasterSet::kDarkOn : MasterSet::kFlatOn;
    try {
        bool enabled = (params.correctionFlags & bit) != 0;
        if (enabled && masters_.CheckMaster(kind, false) <= 0) {
            if (inSection) {
                enabled = masters_.FitMasterToImage(kind) < 0;
            } else {
                enabled = false;
                if (kind == MasterKind::Flat) {
                    params.correctionFlags &= static_cast<uint16_t>(~MasterSet::kFlatOn);
                    masters_.flat.flags &= ~MasterFrame::kIgnoreMisfit;
                    MarkModified();
                }
            }
        }
        const SubFieldRange* section = inSection ? sections_.GetActiveSubField() : nullptr;
        if (kind == MasterKind::Dark) {
            it.hasDark = enabled;
            DarkMaster& dark = masters_.dark;
            if (enabled) {
                masters_.UpdateScaledDark();
                it.SetFrame(0, dark.scaled.IsEmpty() ? &dark.image : &dark.scaled, section);
            } else if ((params.rawFlags & MasterSet::kRawDark) && IsCameraRawImage() &&
                       (params.correctionFlags & MasterSet::kDarkOn) && dark.HasImage()) {
                // The file iterator subtracts this dark from the raw data.
                if (CorrIterCopy* copy = dynamic_cast<CorrIterCopy*>(&it)) {
                    masters_.UpdateScaledDark();
                    if (!dark.scaled.IsEmpty())
                        copy->CopyRawDark(dark, true, section);
                    else if (dark.HasImage())
                        copy->CopyRawDark(dark, false, section);
                }
            }
            if (negative > 0)
                it.allowNegative = true;
            else if (negative == 0)
                it.allowNegative = false;
            else
                it.allowNegative = (params.correctionFlags & kCorrKeepNegative) &&
                                   (params.correctionFlags & (MasterSet::kDarkOn | MasterSet::kHotPixelsOnly)) !=
                                       (MasterSet::kDarkOn | MasterSet::kHotPixelsOnly);
            return;
        }
        it.hasFlat = enabled;
        if (!enabled)
            return;
        if (masters_.flatTable.size() != 65536)
            masters_.BuildFlatTable();
        it.SetFlatTable(masters_.flatTable.data());
        if (IsDeepFileImage() && !(params.rawFlags & kRawNoZeroInFlat)) {
            const double zero = std::trunc(-params.blackOffset);
            const int32_t z = std::isfinite(zero) && std::fabs(zero) < 2147483647.0 ? static_cast<int32_t>(zero) : 0;
            it.SetOffsets(z, FileImage().multipliers);
        } else {
            it.SetOffsets(0, nullptr);
        }
        // Before the cursor is set: the colour word may need an own buffer.
        PrepareBayerFlat();
        it.SetFrame(1, &masters_.flat.image, section);
    } catch (const std::bad_alloc&) {
        (kind == MasterKind::Dark ? it.hasDark : it.hasFlat) = false;
        questions_.Error(MasterKindText(kind, "Nicht ausreichend Speicher verfügbar:\n\nDas Master-%s wird nicht angewandt!"),
                         "Fehler bei der Bilderzeugung:");
    } catch (const ArryError&) {
        (kind == MasterKind::Dark ? it.hasDark : it.hasFlat) = false;
        questions_.Error(MasterKindText(kind, "Nicht ausreichend Speicher verfügbar:\n\nDas Master-%s wird nicht angewandt!"),
                         "Fehler bei der Bilderzeugung:");
    }
}

void ImageDocument::SetupCorrIter(CorrIterCopy& it, int negative)
{
    SetCorrFrame(MasterKind::Dark, it, false, negative);
    SetCorrFrame(MasterKind::Flat, it, false, negative);
    it.UpdateMode();
    if (masters_.badPixels.HasImage())
        it.badPixelCopy.Assign(masters_.badPixels.image, 0);
    else
        it.badPixelCopy.Free();
}

bool ImageDocument::SetupDisplayCorrIter(CorrIter& it, bool inSection, int negative)
{
    SetCorrFrame(MasterKind::Dark, it, inSection, negative);
    SetCorrFrame(MasterKind::Flat, it, inSection, negative);
    return it.UpdateMode();
}
