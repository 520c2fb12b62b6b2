// Repairing a master with the bad-pixel map (see BadPixelRepair.h).
#include "imagedoc/BadPixelRepair.h"

#include "base/Arry.h"
#include "calib/MasterQuestions.h"
#include "calib/MasterSet.h"
#include "image/BadPixelMap.h"

namespace {

constexpr const char* kCaption = "Badpixel-Interpolation von Korrekturbildern";

}  // namespace

bool FillMasterBadPixels(MasterSet& masters, int kind, MasterQuestions& questions)
{
    if (!masters.badPixels.HasImage())
        return false;
    MasterFrame& rec = masters.GetMaster(kind);
    // A pending master passes although it has no pixels yet, because preparing the bias below may
    // still load them.
    if (!rec.HasImage() && !(rec.flags & MasterFrame::kPending))
        return false;
    BadPixelCursor cursor(masters.badPixels.image);
    if (cursor.Count() == 0)
        return false;
    // Comes before the second image test, so that a bias read on demand counts as present there.
    if (kind == MasterKind::Bias && !masters.PrepareBias())
        return false;
    if (!rec.HasImage())
        return false;  // a pending master that was not read
    // The raw mark of the dark decides for the bias too; the bias record's own flags are not
    // consulted.
    if ((kind == MasterKind::Dark || kind == MasterKind::Bias) && (masters.dark.flags & MasterFrame::kRawMark)) {
        if (questions.Ask("Raw-Darks und -Bias brauchen nicht interpoliert werden, weil der Raw-Abzug schon vor "
                          "der Badpixel-Korrektur durchgeführt wird!\n\nSoll die Interpolation trotzdem "
                          "durchgeführt werden?",
                          kCaption, MasterQuestions::YesNo) != MasterQuestions::Yes)
            return false;
    }
    // A bias can meet both questions in turn. Any answer but Yes returns before a pixel is
    // changed.
    if (kind == MasterKind::Bias &&
        questions.Ask("Achtung: Bias-Bilder werden bei Bedarf immer neu geladen. Für eine dauerhafte "
                      "Badpixel-Korrektur muss ein Bias als Light oder Dark ausgewählt, interpoliert und "
                      "gespeichert werden!",
                      kCaption, MasterQuestions::OkCancelNote) != MasterQuestions::Yes)
        return false;
    Arry whole;
    // The array shares the master's pixels, so the repair writes straight into rec.image and
    // nothing has to be copied back.
    whole.Assign(rec.image, ArryCopyMode::Share | ArryCopyMode::Reset);
    if (!cursor.RepairImage(whole))
        return false;
    // Flags and description change only after a successful repair. With 12 entries "Dark" becomes
    // "BadPix(12)Dark", and a second run puts another prefix in front.
    rec.flags &= ~MasterFrame::kFileBacked;
    rec.description = "BadPix(" + std::to_string(cursor.Count()) + ")" + rec.description;
    masters.RefreshAfterMaster(kind);
    return true;
}
