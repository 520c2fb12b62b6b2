// The image document's distortion-correction template (see
// DistortionTemplate.h).
#include "imagedoc/DistortionTemplate.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "align/StarList.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "base/ArryShape.h"
#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

namespace {

// Written with the array by Copy. Paste does not look at it: it knows a template by its shape and
// its marker, so arrays written under another key are accepted as well.
constexpr uint16_t kTemplateClipKey = 11201;
constexpr const char* kNoTemplateText = "Die Zwischenablage enthält keine Verzeichnungskorrekturvorlage!";
constexpr const char* kTemplateErrorCaption = "Fehler:";
constexpr const char* kTemplateCaption = "Verzeichnungskorrektur";
// Shared by FromStarPairs and FromAlignment, which put their own sentence in front. The answer
// goes through UseOf.
constexpr const char* kApplyQuestion =
    "Soll dazu die automatische Ausrichtung ausgeführt/erneuert werden mit der Möglichkeit, Bereiche oder nur neue "
    "Bilder auszuwählen?\n(Abbrechen, um die Korrekturdaten noch nicht anzuwenden.)";
// Centre of the pair coordinates when the window has no image.
constexpr int32_t kDefaultCentre[2] = {2748, 1835};
// Compared with the pairs left after columns without an image position were skipped, not with the
// width of the matrix.
constexpr int32_t kMinPairs = 8;

// Takes a single number per call, so texts with two numbers are joined from two calls. Text beyond
// 199 characters is cut off.
std::string PrintfInt(const char* format, int32_t a)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

// Whether a record's shape and element type can be a template: Float or
// Double, rank 2, extent 2 and 6 to 1000.
bool TemplateShape(const ArryShape& shape, int32_t type)
{
    if (type != static_cast<int32_t>(ArryElemType::Double) && type != static_cast<int32_t>(ArryElemType::Float))
        return false;
    // The rank has to be settled before the two extents are read. Build makes 2 x 6 arrays; longer
    // ones are accepted up to the limit.
    if (shape.Count() != 2)
        return false;
    return shape[0] == 2 && shape[1] >= 6 && shape[1] <= 1000;
}

// A record stored as Float holds the marker rounded to single precision.
bool IsMarker(double v)
{
    // The comparison is exact, and converting a Float record to Double does not bring back the
    // lost digits, so both forms of the marker have to be tried.
    return v == kDistortionMarker || v == static_cast<double>(static_cast<float>(kDistortionMarker));
}

// Reads the element as a double without checking the array's type, so callers convert first: Paste
// through the type it passes to ReadArray, FromStarPairs through InitCopy. i counts along the
// first dimension, j along the second.
double ElementOf(const Arry& a, uint32_t i, uint32_t j)
{
    const uint32_t index[2] = {i, j};
    return *reinterpret_cast<const double*>(a.ElemAddress(index, 1));
}

// The answer to "apply now?": Yes aligns, No only enters.
DistortionTemplate::Use UseOf(MasterQuestions::Answer a)
{
    // Cancel falls through to None. The template has been stored by then, so only its use on the
    // list is put off.
    return a == MasterQuestions::Yes  ? DistortionTemplate::Use::WithAlignment
           : a == MasterQuestions::No ? DistortionTemplate::Use::WithoutAlignment
                                      : DistortionTemplate::Use::None;
}

void SetExtents(StarList& list)
{
    // The limits start the wrong way round so that the first star sets all four. An empty list
    // keeps them that way, with the minimum above the maximum.
    list.minX = list.minY = 1e22;
    list.maxX = list.maxY = -1e22;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const StarRecord& s = list.Star(i);
        list.minX = std::min(list.minX, s.x);
        list.maxX = std::max(list.maxX, s.x);
        list.minY = std::min(list.minY, s.y);
        list.maxY = std::max(list.maxY, s.y);
    }
}

bool IsMasterEntry(const ImageList& list, int32_t p)
{
    // Master_Index counts only while the list has a master. It is a position in the list, as p
    // must be, not an entry's number.
    return list.HasMaster() && list.Master_Index == p;
}

// All pair stars get the same amplitude, width and sort key, so they differ in position alone.
StarRecord PairStar(double x, double y)
{
    StarRecord r;
    r.amplitude = 1000;
    r.fwhm = 0.832555;
    r.x = x;
    r.y = y;
    r.sortKey = 1.0;
    return r;
}

} // namespace

bool DistortionTemplate::Has() const
{
    return array_.Rank() == 2;
}

void DistortionTemplate::CopyFrom(const DistortionTemplate& source)
{
    // Without a source template the own one is freed, so an earlier template does not outlive the
    // copy.
    if (source.Has())
        array_.Assign(source.array_, 0);
    else
        array_.Free();
}

void DistortionTemplate::Build(const TRANS& trans)
{
    // Only overwrites the array. Marking the document as modified is left to the callers, which do
    // so right afterwards.
    TransDistortionToArray(trans, array_);
}

void DistortionTemplate::Apply(bool alsoMaster)
{
    if (!Has())
        return;
    ImageList& list = doc_.List();
    // The master is handled apart because its stars have to be dropped as well. The loop below
    // passes over it in either case, so alsoMaster = false leaves it as it was.
    if (alsoMaster && list.HasMaster()) {
        doc_.Alignment().masterStars.FreeStars();
        ImageListEntry master = list.GetEntry(list.Master_Index);
        master.Trans.FromDistortionTemplate(array_);
        list.PutEntry(list.Master_Index, master);
    }
    for (int32_t number = 0; number < list.Count(); ++number) {
        // Entries are visited by number, not by position; a number that no entry has gives a
        // negative position and is skipped. The entry is changed in a local variable, so it takes
        // effect only through PutEntry.
        const int32_t p = list.FindByNumber(number);
        if (p < 0 || IsMasterEntry(list, p))
            continue;
        ImageListEntry e = list.GetEntry(p);
        e.Trans.FromDistortionTemplate(array_);
        list.PutEntry(p, e);
    }
    doc_.MarkModified();
    doc_.Redraw(false);
}

const char* DistortionTemplate::Copy(ClipboardPort& port) const
{
    if (!Has())
        return nullptr;
    XtdClipbdFile file;
    if (const char* error = file.WriteArray(array_, 0, kTemplateClipKey))
        return error;
    const std::string name = "Verzeichnungskorrektur - " + doc_.View().title;
    return file.PutOnClipboard(port, name.c_str(), ClipArray);
}

const char* DistortionTemplate::Paste(ClipboardPort& port)
{
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0)
        return kNoTemplateText;
    std::unique_ptr<Arry> found;
    {
        // The block limits the life of the clipboard file: it is gone before the document is
        // changed and redrawn.
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen())
            return busy;
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !found; ++i) {
            ArryShape shape;
            int32_t type = 0;
            // Shape and type are checked before any data is read, so unsuitable arrays are never
            // loaded. A record whose shape cannot be read is passed over, while a failed read of a
            // fitting one ends the whole paste with its error.
            if (file.ReadArrayShape(static_cast<int32_t>(i), shape, &type) || !TemplateShape(shape, type))
                continue;
            Arry* read = nullptr;
            if (const char* error =
                    file.ReadArray(static_cast<int32_t>(i), read, 0, static_cast<int32_t>(ArryElemType::Double)))
                return error;
            // Takes ownership at once, so an array without the marker is freed at the end of its
            // pass.
            std::unique_ptr<Arry> owned(read);
            if (owned && owned->Rank() == 2 && IsMarker(ElementOf(*owned, 0, 0)))
                found = std::move(owned);
        }
    }
    if (!found)
        return kNoTemplateText;
    // The present template is replaced only here; each earlier return leaves it as it was.
    array_ = std::move(*found);
    doc_.MarkModified();
    doc_.Redraw(false);
    return nullptr;
}

DistortionTemplate::Use DistortionTemplate::FromStarPairs(const Arry* pairs)
{
    if (!pairs) {
        doc_.questions_.Error("Die Zwischenablage liefert keine Daten!", kTemplateErrorCaption);
        return Use::None;
    }
    if (pairs->Rank() != 2 || pairs->GetDimSize(0) != 4) {
        doc_.questions_.Error("Die Zwischenablage enthält keine geeigneten Korrekturdaten!", kTemplateErrorCaption);
        return Use::None;
    }
    Arry values;
    // Works on a Double copy because ElementOf reads nothing else; the caller's matrix stays
    // unchanged.
    values.InitCopy(*pairs, ArryElemType::Double, 0);
    int32_t cx = kDefaultCentre[0], cy = kDefaultCentre[1];
    if (const Arry* image = doc_.GetImageArray(); image && image->Rank() == 2) {
        // Whole-number halves: a width of 5496 or 5497 gives 2748 in both cases. Both lists use
        // the same centre, so an image x of 3000 becomes 252.
        cx = static_cast<int32_t>(image->GetDimSize(0) / 2);
        cy = static_cast<int32_t>(image->GetDimSize(1) / 2);
    }
    const uint32_t n = values.GetDimSize(1);
    // The capacity is a signed number, so the unsigned column count is capped before the cast.
    const int32_t slots = static_cast<int32_t>(std::min<uint32_t>(n, 0x7FFFFFFF));
    StarList imageList, masterList;
    imageList.InitWithCapacity(slots);
    masterList.InitWithCapacity(slots);
    for (uint32_t k = 0; k < n; ++k) {
        const double ix = ElementOf(values, 2, k);
        // A column whose image x is zero, negative or not a number has no partner star. It is
        // skipped for both lists together, so that equal positions in them remain a pair.
        if (!(ix > 0))
            continue;
        imageList.AddStar(PairStar(ix - cx, cy - ElementOf(values, 3, k)));
        masterList.AddStar(PairStar(ElementOf(values, 0, k) - cx, ElementOf(values, 1, k) - cy));
    }
    // Ten columns of which three have no image x leave seven pairs, which is refused.
    if (imageList.Count() < kMinPairs) {
        doc_.questions_.Error("Die Korrekturdaten in der Zwischenablage enthalten zu wenige (weniger als 8) Sternpaare",
                         kTemplateErrorCaption);
        return Use::None;
    }
    // The stars were added one by one, so both lists get their extents here, before they are
    // matched.
    SetExtents(imageList);
    SetExtents(masterList);
    // The settings are a copy, so the third-order flag, the scaling mode and the cleared
    // distortion apply to this match alone and the document's settings stay as they are. Clearing
    // keeps the distortion of an earlier result out of the starting transform.
    MatchSettings settings = doc_.Alignment().matchSettings;
    settings.flags |= MatchFlagThirdOrder;
    settings.scalingMode = 3;
    settings.result.trans.ClearDistortion();
    std::string message;
    // Anything but 0 is a failure. Build has not run yet, so the old template survives it.
    if (imageList.MatchToMaster(masterList, settings, message) != 0) {
        doc_.questions_.Error(message, kTemplateErrorCaption);
        return Use::None;
    }
    const TRANS& t = settings.result.trans;
    Build(t);
    doc_.MarkModified();
    const std::string report =
        PrintfInt("%d Stern-Übereinstimmungen ", t.nm) + PrintfInt("(von %d) gefunden!", t.id);
    // Without an active image list there is nothing to apply the template to, so the result is
    // only reported.
    if (!doc_.IsImageListActive()) {
        doc_.questions_.Inform(report, kTemplateCaption);
        return Use::None;
    }
    return UseOf(doc_.questions_.Ask(report + "\n\nDie berechneten Korrekturdaten werden jetzt in die Bilderliste "
                                         "eingearbeitet.\n" + kApplyQuestion,
                                kTemplateCaption, MasterQuestions::YesNoCancel));
}

DistortionTemplate::Use DistortionTemplate::FromClipboardPairs(ClipboardPort& port)
{
    std::unique_ptr<Arry> matrix;
    const int32_t format = GetPastableClipFormat(port);
    // Without a usable format the matrix stays null, and FromStarPairs reports the missing data.
    if (format >= 0) {
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen()) {
            doc_.questions_.Error(busy, kTemplateErrorCaption);
            return Use::None;
        }
        if (file.CountEntries(XdfDataSet) > 0) {
            Arry* read[3] = {nullptr, nullptr, nullptr};
            // Data sets come before plain arrays. Each array that is present replaces the one
            // before it, so the last wins and the others are freed. Its rank is not tested here: a
            // one-dimensional one is refused by FromStarPairs rather than making way for the array
            // records below.
            if (!file.ReadDataSetArrays(0, read, 0, static_cast<int32_t>(ArryElemType::Double), nullptr, nullptr)) {
                for (Arry* a : read) {
                    std::unique_ptr<Arry> owned(a);
                    if (owned)
                        matrix = std::move(owned);
                }
            } else {
                // A failed read may have delivered some of the arrays already. They are deleted,
                // and with matrix still null the array records get their turn.
                for (Arry* a : read)
                    delete a;
            }
        }
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !matrix; ++i) {
            Arry* read = nullptr;
            // An unreadable record is skipped here, whereas Paste gives up at that point.
            if (file.ReadArray(static_cast<int32_t>(i), read, 0, static_cast<int32_t>(ArryElemType::Double)))
                continue;
            std::unique_ptr<Arry> owned(read);
            if (owned && owned->Rank() == 2)
                matrix = std::move(owned);
        }
    }
    return FromStarPairs(matrix.get());
}

DistortionTemplate::Use DistortionTemplate::FromAlignment()
{
    ImageList& list = doc_.List();
    const int32_t aligned = list.CountAligned();
    if (aligned == 0) {
        doc_.questions_.Error("Die Bilderliste enthält keine ausgerichteten Bilder", kTemplateErrorCaption);
        return Use::None;
    }
    int32_t p = -1;
    // With one aligned entry the user is not asked. The search leaves out the master, and p stays
    // -1 when nothing else is aligned, which ends the command below.
    if (aligned == 1) {
        for (int32_t k = 0; k < list.Count() && p < 0; ++k)
            if (!IsMasterEntry(list, k) && list.GetEntry(k).IsAligned())
                p = k;
    } else {
        int32_t number = 1;
        if (!doc_.questions_.AskInteger("Verzeichnungskorrekturvorlage aus einer Ausrichtung extrahieren",
                                   "Welcher Eintrag der Bilderliste enthält die Ausrichtungsdaten?", number, 1,
                                   list.Count()))
            return Use::None;
        // The user counts from 1: entry 3 is position 2.
        p = number - 1;
    }
    if (p < 0 || p >= list.Count())
        return Use::None;
    const ImageListEntry e = list.GetEntry(p);
    // Needed because the question accepts any number in the list, including that of an entry
    // without an alignment.
    if (!e.IsAligned()) {
        doc_.questions_.Error("Der ausgewählte Eintrag ist nicht ausgerichtet!", kTemplateErrorCaption);
        return Use::None;
    }
    // Lower orders are refused before Build, so the present template is kept.
    if (e.Trans.order < 3) {
        doc_.questions_.Error("Verzeichnungskorrekturvorlagen können nur aus Ausrichtungen 3. Ordnung erzeugt werden!",
                         kTemplateErrorCaption);
        return Use::None;
    }
    Build(e.Trans);
    doc_.MarkModified();
    return UseOf(doc_.questions_.Ask(std::string("Die extrahierten Korrekturdaten werden jetzt in die Bilderliste "
                                            "eingearbeitet.\n") + kApplyQuestion,
                                kTemplateCaption, MasterQuestions::YesNoCancel));
}

int32_t DistortionTemplate::Remove(bool alsoMaster)
{
    ImageList& list = doc_.List();
    int32_t removed = 0;
    auto clear = [&list, &removed](int32_t p) {
        ImageListEntry e = list.GetEntry(p);
        // The order is looked at before ClearDistortion so that the count reflects the entry as it
        // was. Clearing itself is done for every entry, whatever its order.
        if (e.Trans.order == 4)
            ++removed;
        e.Trans.ClearDistortion();
        list.PutEntry(p, e);
    };
    if (alsoMaster && list.HasMaster()) {
        // As in Apply, the master's stars are dropped whenever its distortion is touched, here
        // even if it had none.
        doc_.Alignment().masterStars.FreeStars();
        clear(list.Master_Index);
    }
    for (int32_t p = 0; p < list.Count(); ++p)
        if (!IsMasterEntry(list, p))
            clear(p);
    // A list without any correction leaves the document unmodified.
    if (removed > 0) {
        doc_.MarkModified();
        doc_.Redraw(false);
    }
    return removed;
}

void DistortionTemplate::RemoveFromList()
{
    // Yes includes the master, No spares it and Cancel ends the command before anything is
    // changed.
    const MasterQuestions::Answer a =
        doc_.questions_.Ask("Verzeichnungskorrektur aus allen Einträgen der Bilderliste entfernen:\nAuch aus dem Master?",
                       kTemplateCaption, MasterQuestions::YesNoCancel);
    if (a == MasterQuestions::Cancel)
        return;
    const int32_t removed = Remove(a == MasterQuestions::Yes);
    if (removed > 0)
        doc_.questions_.Inform(PrintfInt("Die Verzeichnungskorrektur wurde aus %d", removed) +
                              PrintfInt(" der %d Einträge der Bilderliste entfernt.", doc_.List().Count()),
                          kTemplateCaption);
    else
        doc_.questions_.Inform("Kein Eintrag der Bilderliste hatte eine Verzeichnungskorrektur!", "");
}
