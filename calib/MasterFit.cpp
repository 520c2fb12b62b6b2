// Adapting a master that does not fit the current image (crop, scaling of
// the flat, superpixel decoding of a raw dark, or switching off with the
// user's consent) and preparing the bias against the dark.
#include "calib/MasterSet.h"

#include "base/Errors.h"
#include "calib/MasterHost.h"
#include "calib/MasterQuestions.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Reconciles a master whose size differs from the current image, asking the user where there is a
// choice. FitMasterToImage tries the known crop margins first, then passes a flat to FitFlat,
// which scales and trims it, and other kinds to FitOther, which decodes, ignores or switches off.
// Their result is -1 after the master or the raw setting changed, 0 when the master is left alone,
// and 1 when it was switched off or cropping failed. PrepareBias separately loads a pending bias
// and settles its raw classification against the dark.
const char kNoMemory[] = "Nicht ausreichend Speicher verfügbar!\nDas Master-%s wird abgeschaltet.";
const char kImageErrorCaption[] = "Fehler bei der Bilderzeugung:";
const char kMasterError[] = "Fehler mit dem Master-%s";

} // namespace

// Shared exit for both exception types of FitMasterToImage; the 1 it returns is that method's code
// for a master switched off.
int MasterSet::SwitchOffAfterMemoryFailure(int kind)
{
    questions_.Error(MasterKindText(kind, kNoMemory), kImageErrorCaption);
    SetMasterEnabled(kind, 0);
    return 1;
}

int MasterSet::FitMasterToImage(int kind)
{
    MasterFrame& rec = GetMaster(kind);
    // kIgnoreMisfit records an earlier decision, so the user is not asked again for this master.
    // The test of state_.current also covers FitFlat and FitOther, which dereference it.
    if ((rec.flags & MasterFrame::kIgnoreMisfit) || !rec.HasImage() || !state_.current ||
        state_.current->IsEmpty())
        return 0;
    try {
        const bool cropped = state_.cropLeft || state_.cropRight || state_.cropTop || state_.cropBottom;
        // A dark under kRawDark is not cropped here; it goes on to FitOther.
        if (cropped && (kind == MasterKind::Flat ||
                        (kind == MasterKind::Dark && !(params_.rawFlags & kRawDark)))) {
            // Computed in 64 bits, so margins larger than the master give a negative size that
            // matches no image. A width of 4000 with margins 10 and 20 must meet an image width of
            // 3970.
            const int64_t w = static_cast<int64_t>(rec.Width()) - state_.cropRight - state_.cropLeft;
            const int64_t h = static_cast<int64_t>(rec.Height()) - state_.cropTop - state_.cropBottom;
            if (w == state_.current->GetDimSize(0) && h == state_.current->GetDimSize(1)) {
                if (!CropMaster(kind, false))
                    return 1;
                InvalidateDerived(kind);
                return -1;
            }
        }
        return kind == MasterKind::Flat ? FitFlat() : FitOther(kind, rec);
    } catch (const std::bad_alloc&) {
        return SwitchOffAfterMemoryFailure(kind);
    } catch (const ArryError&) {
        return SwitchOffAfterMemoryFailure(kind);
    }
}

int MasterSet::FitFlat()
{
    const int kind = MasterKind::Flat;
    const MasterQuestions::Answer a = questions_.Ask(
        MasterKindText(kind, "Das Master-%s passt nicht zum angezeigten Bild! Soll seine Größe "
                             "angepasst (skaliert) werden?\n(Abschalten mit Nein, ignorieren mit "
                             "Abbrechen)"),
        MasterKindText(kind, kMasterError), MasterQuestions::YesNoCancel);
    if (a == MasterQuestions::No) {
        SetMasterEnabled(kind, 0);
        return 1;
    }
    // Cancel keeps the flat enabled and sets the flag that ends later calls of FitMasterToImage
    // early.
    if (a == MasterQuestions::Cancel) {
        flat.flags |= MasterFrame::kIgnoreMisfit;
        return 0;
    }
    const Arry& img = *state_.current;
    const int64_t w = static_cast<int64_t>(flat.Width()) - state_.cropRight - state_.cropLeft;
    const int64_t h = static_cast<int64_t>(flat.Height()) - state_.cropTop - state_.cropBottom;
    const uint32_t size[2] = {img.GetDimSize(0), img.GetDimSize(1)};
    // Margins that use up the whole flat are caught here, before w and h become divisors.
    bool failed = w <= 0 || h <= 0;
    double factor = 1.0;
    Arry work;
    if (!failed) {
        // The larger ratio makes the flat cover the image on both axes. For an image of 3000x2000
        // and a flat of 1500x1200 the ratios are 2.0 and 1.67; factor 2.0 gives 3000x2400, and the
        // 400 surplus rows are cut below.
        factor = std::max(static_cast<double>(size[0]) / static_cast<double>(w),
                          static_cast<double>(size[1]) / static_cast<double>(h));
        if (factor == 1.0) {
            work.Assign(flat.image, ArryCopyMode::Share);
        } else {
            failed = !CropMaster(kind, false) || !host_.ScaleImage(flat.image, factor, work) ||
                     work.IsEmpty();
        }
    }
    // Bit 0 stands for a cut in width, bit 1 for one in height; largest keeps the greatest
    // deviation for the message below.
    int cutAxes = 0;
    int64_t largest = 0;
    for (int d = 0; d < 2 && !failed; ++d) {
        const int64_t excess = static_cast<int64_t>(work.GetDimSize(d)) - size[d];
        largest = std::max<int64_t>(largest, excess < 0 ? -excess : excess);
        // Trimming can only remove pixels, so an axis that came out too short counts as a failed
        // scaling.
        if (excess < 0) {
            failed = true;
        } else if (excess > 0) {
            // Starting at half the surplus keeps the middle: with 5 surplus pixels the cut starts
            // at 2 and leaves off 3 at the far end.
            work.NarrowDimArgs(static_cast<uint32_t>(excess >> 1), size[d], 1, d);
            cutAxes |= 1 << d;
        }
    }
    if (failed) {
        questions_.Error(MasterKindText(kind, "Die Skalierung des Master-%ss ist fehlgeschlagen - "
                                              "es wird abgeschaltet!"),
                         MasterKindText(kind, kMasterError));
        SetMasterEnabled(kind, 0);
        return 1;
    }
    if (cutAxes) {
        Arry copy;
        // Mode 0 lacks the Share bit, so the trimmed part is copied before it replaces the flat's
        // image.
        copy.Assign(work, 0);
        flat.image.Swap(copy);
        // A surplus of a single pixel is trimmed without a message.
        if (largest > 1)
            questions_.Inform("Das Seitenverhältnis wurde durch Abschneiden der überstehenden "
                              "Ränder angepasst!",
                              MasterKindText(kind, "Skalierunng des Master-%ss"));
    } else {
        flat.image.Swap(work);
    }
    // The new pixels no longer equal the file, and for a flat kRawMark describes pixel contents
    // that have just been replaced.
    flat.flags &= ~(MasterFrame::kFileBacked | MasterFrame::kRawMark);
    char head[64];
    // The newest step goes in front of the older text; the example above yields "Scl 2, Y-Sub, ".
    std::snprintf(head, sizeof head, "Scl %.3g, ", factor);
    flat.description = std::string(head) + ((cutAxes & 1) ? "X-Sub, " : (cutAxes & 2) ? "Y-Sub, " : "") +
                       flat.description;
    BuildFlatTable();
    return -1;
}

int MasterSet::FitOther(int kind, MasterFrame& rec)
{
    // Negative methods carry the superpixel block size: -2 gives n = 2 and the text "2x2". Zero
    // and positive methods fall back to 1.
    const int n = std::max(1, -DecodeModeToMethod(params_.decodeChoice));
    std::string block;
    AppendBlockSize(block, n);
    const std::string caption = MasterKindText(kind, kMasterError);
    // A rawWidth of 0 means there is no raw size to compare with, and the dark is then accepted
    // without the size test.
    if (state_.cameraRaw && dark.HasImage() &&
        (state_.rawWidth == 0 || !state_.current || MasterFitsRawSize(dark.image))) {
        // Set before the question, so the raw mark remains when the user answers No. PrepareBias
        // reads it from the dark.
        rec.flags |= MasterFrame::kRawMark;
        if (params_.rawFlags & kRawDark) {
            rec.flags |= MasterFrame::kIgnoreMisfit;
            return 0;
        }
        const std::string text =
            "Das Master-%s scheint ein RAW-Bild zu einer " + block +
            " Superpixel Dekodierung zu sein. Soll es jetzt (ggf. nach Sicherung) dekodiert "
            "werden?\n\n[Nein] um erst nach Weiterverarbeitung zu dekodieren\n            oder für "
            "Dunkelabzug direkt beim Raw-Import.\n[Abbrechen] um die Korrektur abzuschalten.";
        const MasterQuestions::Answer a =
            questions_.Ask(MasterKindText(kind, text.c_str()), caption, MasterQuestions::YesNoCancel);
        // The answers are the other way round from FitFlat: here Cancel switches the master off
        // and No keeps it with the misfit ignored.
        if (a == MasterQuestions::Cancel) {
            SetMasterEnabled(kind, 0);
            return 1;
        }
        if (a == MasterQuestions::No) {
            rec.flags |= MasterFrame::kIgnoreMisfit;
            return 0;
        }
        // Decoding replaces the raw pixels, so a master that differs from its file is offered for
        // saving first.
        if (!(rec.flags & MasterFrame::kFileBacked)) {
            const std::string saveCaption = block + " Superpixel Dekodierung des Master-%s";
            // A save that did not succeed brings the question back; only a successful save or No
            // leads on to the decoding, while Cancel switches the master off.
            for (;;) {
                const MasterQuestions::Answer s = questions_.Ask(
                    MasterKindText(kind, "Soll das Master-%s vor der Konvertierung noch gesichert werden?"),
                    MasterKindText(kind, saveCaption.c_str()), MasterQuestions::YesNoCancel);
                if (s == MasterQuestions::Cancel) {
                    SetMasterEnabled(kind, 0);
                    return 1;
                }
                if (s == MasterQuestions::No || host_.SaveMaster(kind))
                    break;
            }
        }
        // Block size 2 is passed as method 1, other sizes as n + 1000, so 3 becomes 1003.
        host_.DecodeBayerDark(n == 2 ? 1 : n + 1000);
        rec.flags &= ~(MasterFrame::kFileBacked | MasterFrame::kRawMark);
        return -1;
    }
    // A dark with the shape of the displayed image did not qualify as raw above, so the raw
    // setting and this dark contradict each other and one of them has to go.
    if ((params_.rawFlags & kRawDark) && state_.current->SameShape(rec.image)) {
        const MasterQuestions::Answer a = questions_.Ask(
            MasterKindText(kind, "Das Master-%s kann nicht als Raw-Dark verwendet werden!\n\nSoll die "
                                 "Raw-Einstellung abgeschaltet werden?"),
            caption, MasterQuestions::YesNo);
        if (a == MasterQuestions::Yes) {
            params_.rawFlags &= static_cast<uint16_t>(~kRawDark);
            // Reports a change although only the raw setting changed, not the pixels.
            return -1;
        }
        SetMasterEnabled(kind, 0);
        return 1;
    }
    const MasterQuestions::Answer a = questions_.Ask(
        MasterKindText(kind, "Das Master-%s passt nicht zum angezeigten Bild! Soll es abgeschaltet werden?"),
        caption, MasterQuestions::YesNo);
    if (a == MasterQuestions::Yes) {
        SetMasterEnabled(kind, 0);
        return 1;
    }
    // Remembered, so that declining once keeps this question from returning for the same master.
    rec.flags |= MasterFrame::kIgnoreMisfit;
    return 0;
}

bool MasterSet::PrepareBias()
{
    // A file that fails to load leads to the open dialog, and the chosen path is tried in the next
    // round. Without a choice, Release clears kPending along with the other flags and the image
    // test below returns false.
    while (bias.flags & MasterFrame::kPending) {
        if (host_.LoadMasterFile(MasterKind::Bias))
            break;
        const std::string chosen = host_.ChooseMasterFile(
            MasterKindText(MasterKind::Bias, "Master-%s auswählen (*.bmp, *.png, ...)"), bias.path);
        if (chosen.empty()) {
            bias.Release();
            break;
        }
        bias.path = chosen;
    }
    if (!bias.HasImage() || !dark.HasImage())
        return false;
    if (!bias.image.SameShape(dark.image)) {
        questions_.Error("Bias und Dark müssen dieselbe Größe haben!\nDas Bias wird abgeschaltet.",
                         "Fehler mit dem Bias-Frame");
        bias.Release();
        return false;
    }
    // The classification was settled in an earlier call, so neither the diagonal walk nor the
    // question is repeated.
    if (bias.flags & MasterFrame::kConfirmed)
        return true;
    const int biasGrey = DiagonalGreyCount(bias.image);
    // Both -1 (a coloured diagonal pixel) and 0 (an all-black diagonal) count as not raw.
    bool rawBias = biasGrey >= 1;
    const bool darkRaw = (dark.flags & MasterFrame::kRawMark) != 0;
    if (rawBias != darkRaw) {
        // The question is skipped only if the bias looks raw and the dark, though not marked raw,
        // has a grey diagonal too.
        if (!rawBias || DiagonalGreyCount(dark.image) < 1) {
            const char* text =
                rawBias ? "Das Bias scheint ein RAW-Bild zu sein, während das Dark als Farbbild "
                          "eingestuft wurde!\n\nSoll das Bias wie das Dark behandelt werden?\n"
                          "(Abschalten mit Nein, ignorieren mit Abbrechen)"
                        : "Das Bias scheint ein Farbbild zu sein, während das Dark als RAW-Bild "
                          "eingestuft wurde!\n\nSoll das Bias wie das Dark behandelt werden?\n"
                          "(Abschalten mit Nein, ignorieren mit Abbrechen)";
            const MasterQuestions::Answer a =
                questions_.Ask(text, "Achtung:", MasterQuestions::YesNoCancel);
            // Cancel changes nothing here, so the bias keeps the class its diagonal gave. After No
            // the image is gone and the test below returns false.
            if (a == MasterQuestions::Yes)
                rawBias = darkRaw;
            else if (a == MasterQuestions::No)
                bias.Release();
        } else {
            // Two grey images do not really disagree, so the bias silently follows the unmarked
            // dark.
            rawBias = false;
        }
    }
    if (!bias.HasImage())
        return false;
    // Either way kConfirmed is set, which makes later calls return early.
    if (rawBias)
        bias.flags |= MasterFrame::kRawMark | MasterFrame::kConfirmed;
    else
        bias.flags = (bias.flags & ~MasterFrame::kRawMark) | MasterFrame::kConfirmed;
    return true;
}
