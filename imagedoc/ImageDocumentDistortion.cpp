// The image document's distortion-correction template: built from a
// transform, an alignment or a star-pair list, copied and pasted as an array,
// applied to the image list's entries and removed from them.
#include "imagedoc/ImageDocument.h"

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
#include "stack/ImageList.h"

namespace {

// CopyDistortionTemplate hands this to WriteArray along with the template; pasting does not ask
// for it but recognises a template by its shape and its marker element.
constexpr uint16_t kTemplateClipKey = 11201;
constexpr const char* kNoTemplateText = "Die Zwischenablage enthält keine Verzeichnungskorrekturvorlage!";
constexpr const char* kErrorCaption = "Fehler:";
constexpr const char* kCaption = "Verzeichnungskorrektur";
constexpr const char* kApplyQuestion =
    "Soll dazu die automatische Ausrichtung ausgeführt/erneuert werden mit der Möglichkeit, Bereiche oder nur neue "
    "Bilder auszuwählen?\n(Abbrechen, um die Korrekturdaten noch nicht anzuwenden.)";
// Centre of the pair coordinates when the window has no image.
constexpr int32_t kDefaultCentre[2] = {2748, 1835};
// Counts the pairs left after TemplateFromStarPairs has dropped unusable ones; its error text
// spells out the 8, so the two must change together.
constexpr int32_t kMinPairs = 8;

// The format must take exactly one int, which is why messages with two numbers are joined from two
// calls; anything beyond 199 chars is cut off.
std::string Printf(const char* format, int32_t a)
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
    if (shape.Count() != 2)
        return false;
    return shape[0] == 2 && shape[1] >= 6 && shape[1] <= 1000;
}

// A record stored as Float holds the marker rounded to single precision.
bool IsMarker(double v)
{
    return v == kDistortionMarker || v == static_cast<double>(static_cast<float>(kDistortionMarker));
}

// Reads the element as a double without looking at the type, so the array must be a rank 2 Double
// one; i runs along dimension 0, j along dimension 1.
double ElementOf(const Arry& a, uint32_t i, uint32_t j)
{
    const uint32_t index[2] = {i, j};
    return *reinterpret_cast<const double*>(a.ElemAddress(index, 1));
}

// The answer to "apply now?": Yes aligns, No only enters.
ImageDocument::TemplateUse UseOf(MasterQuestions::Answer a)
{
    return a == MasterQuestions::Yes  ? ImageDocument::TemplateUse::WithAlignment
           : a == MasterQuestions::No ? ImageDocument::TemplateUse::WithoutAlignment
                                      : ImageDocument::TemplateUse::None;
}

// The bounds start out reversed so that the first star sets all four; an empty list keeps them
// reversed. They are computed from the stars present, so this has to run after the last AddStar.
void SetExtents(StarList& list)
{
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
    return list.HasMaster() && list.Master_Index == p;
}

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

void ImageDocument::BuildDistortionTemplate(const TRANS& trans)
{
    TransDistortionToArray(trans, distortionTemplate);
}

// Without a template the list stays as it was. The master is handled apart from the loop, so with
// alsoMaster false its transformation is left alone while the other entries change.
void ImageDocument::ApplyTemplate(bool alsoMaster)
{
    if (!HasDistortionTemplate())
        return;
    ImageList& list = List();
    if (alsoMaster && list.HasMaster()) {
        masterStars.FreeStars();
        ImageListEntry master = list.GetEntry(list.Master_Index);
        master.Trans.FromDistortionTemplate(distortionTemplate);
        list.PutEntry(list.Master_Index, master);
    }
    for (int32_t number = 0; number < list.Count(); ++number) {
        const int32_t p = list.FindByNumber(number);
        if (p < 0 || IsMasterEntry(list, p))
            continue;
        ImageListEntry e = list.GetEntry(p);
        e.Trans.FromDistortionTemplate(distortionTemplate);
        // e is a copy, so the new transformation reaches the list only through PutEntry.
        list.PutEntry(p, e);
    }
    MarkModified();
    Redraw(false);
}

// Without a template it returns null, not an error text, so null alone does not prove that
// something was copied.
const char* ImageDocument::CopyDistortionTemplate(ClipboardPort& port) const
{
    if (!HasDistortionTemplate())
        return nullptr;
    XtdClipbdFile file;
    if (const char* error = file.WriteArray(distortionTemplate, 0, kTemplateClipKey))
        return error;
    const std::string name = "Verzeichnungskorrektur - " + title;
    return file.PutOnClipboard(port, name.c_str(), ClipArray);
}

// Takes the first array record that fits and returns null, or else an error text. The old template
// is replaced only after a fitting one has been read, so a failed paste leaves it as it was.
const char* ImageDocument::PasteDistortionTemplate(ClipboardPort& port)
{
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0)
        return kNoTemplateText;
    std::unique_ptr<Arry> found;
    {
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen())
            return busy;
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !found; ++i) {
            ArryShape shape;
            int32_t type = 0;
            // Shape and type are checked before any data is read. An unreadable or unfitting
            // description skips the record, whereas a read error in a fitting one ends the paste.
            if (file.ReadArrayShape(static_cast<int32_t>(i), shape, &type) || !TemplateShape(shape, type))
                continue;
            Arry* read = nullptr;
            if (const char* error =
                    file.ReadArray(static_cast<int32_t>(i), read, 0, static_cast<int32_t>(ArryElemType::Double)))
                return error;
            std::unique_ptr<Arry> owned(read);
            // Shape alone would also admit ordinary tables of, say, 2 x 100 values; only the
            // marker in element (0, 0) tells a template from them.
            if (owned && owned->Rank() == 2 && IsMarker(ElementOf(*owned, 0, 0)))
                found = std::move(owned);
        }
    }
    if (!found)
        return kNoTemplateText;
    distortionTemplate = std::move(*found);
    MarkModified();
    Redraw(false);
    return nullptr;
}

// Dimension 0 holds master x, master y, image x and image y in this order, dimension 1 the pairs.
// The new template is stored here, but entering it into the list is left to the caller, who learns
// from the return value whether to do so and whether to align.
ImageDocument::TemplateUse ImageDocument::TemplateFromStarPairs(const Arry* pairs)
{
    if (!pairs) {
        questions_.Error("Die Zwischenablage liefert keine Daten!", kErrorCaption);
        return TemplateUse::None;
    }
    if (pairs->Rank() != 2 || pairs->GetDimSize(0) != 4) {
        questions_.Error("Die Zwischenablage enthält keine geeigneten Korrekturdaten!", kErrorCaption);
        return TemplateUse::None;
    }
    Arry values;
    // ElementOf reads doubles only, so pairs of another element type are converted first.
    values.InitCopy(*pairs, ArryElemType::Double, 0);
    int32_t cx = kDefaultCentre[0], cy = kDefaultCentre[1];
    if (const Arry* image = GetImageArray(); image && image->Rank() == 2) {
        cx = static_cast<int32_t>(image->GetDimSize(0) / 2);
        cy = static_cast<int32_t>(image->GetDimSize(1) / 2);
    }
    const uint32_t n = values.GetDimSize(1);
    const int32_t slots = static_cast<int32_t>(std::min<uint32_t>(n, 0x7FFFFFFF));
    StarList imageList, masterList;
    imageList.InitWithCapacity(slots);
    masterList.InitWithCapacity(slots);
    for (uint32_t k = 0; k < n; ++k) {
        const double ix = ElementOf(values, 2, k);
        // The negated test drops NaN as well as zero and negative values. The pair is left out of
        // both lists, so equal indices go on meaning the same pair.
        if (!(ix > 0))
            continue;
        // Image y is flipped, master y is not. With a 4000 x 3000 image the centre is (2000,
        // 1500): image star (2100, 1400) and master star (2090, 1610) become (100, 100) and (90,
        // 110).
        imageList.AddStar(PairStar(ix - cx, cy - ElementOf(values, 3, k)));
        masterList.AddStar(PairStar(ElementOf(values, 0, k) - cx, ElementOf(values, 1, k) - cy));
    }
    if (imageList.Count() < kMinPairs) {
        questions_.Error("Die Korrekturdaten in der Zwischenablage enthalten zu wenige (weniger als 8) Sternpaare",
                         kErrorCaption);
        return TemplateUse::None;
    }
    SetExtents(imageList);
    SetExtents(masterList);
    // Works on a copy, so the forced third order and scaling mode do not stay behind in the
    // document's matchSettings; distortion carried over from an earlier result is cleared before
    // the match.
    MatchSettings settings = matchSettings;
    settings.flags |= MatchFlagThirdOrder;
    settings.scalingMode = 3;
    settings.result.trans.ClearDistortion();
    std::string message;
    if (imageList.MatchToMaster(masterList, settings, message) != 0) {
        questions_.Error(message, kErrorCaption);
        return TemplateUse::None;
    }
    const TRANS& t = settings.result.trans;
    BuildDistortionTemplate(t);
    MarkModified();
    const std::string report =
        Printf("%d Stern-Übereinstimmungen ", t.nm) + Printf("(von %d) gefunden!", t.id);
    // Without an active list there is nothing to enter the data into, so the user only gets the
    // count and is not asked.
    if (!IsImageListActive()) {
        questions_.Inform(report, kCaption);
        return TemplateUse::None;
    }
    return UseOf(questions_.Ask(report + "\n\nDie berechneten Korrekturdaten werden jetzt in die Bilderliste "
                                         "eingearbeitet.\n" + kApplyQuestion,
                                kCaption, MasterQuestions::YesNoCancel));
}

// Looks into the first data set and, if that gave nothing, into the single arrays. When nothing is
// found matrix stays null, and TemplateFromStarPairs reports the missing data.
ImageDocument::TemplateUse ImageDocument::TemplateFromClipboardPairs(ClipboardPort& port)
{
    std::unique_ptr<Arry> matrix;
    const int32_t format = GetPastableClipFormat(port);
    if (format >= 0) {
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen()) {
            questions_.Error(busy, kErrorCaption);
            return TemplateUse::None;
        }
        if (file.CountEntries(XdfDataSet) > 0) {
            Arry* read[3] = {nullptr, nullptr, nullptr};
            if (!file.ReadDataSetArrays(0, read, 0, static_cast<int32_t>(ArryElemType::Double), nullptr, nullptr)) {
                for (Arry* a : read) {
                    std::unique_ptr<Arry> owned(a);
                    // When several of the three are present the last one wins: for A, null, C,
                    // matrix ends up with C, and A is freed when it is replaced.
                    if (owned)
                        matrix = std::move(owned);
                }
            } else {
                for (Arry* a : read)
                    delete a;
            }
        }
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !matrix; ++i) {
            Arry* read = nullptr;
            if (file.ReadArray(static_cast<int32_t>(i), read, 0, static_cast<int32_t>(ArryElemType::Double)))
                continue;
            std::unique_ptr<Arry> owned(read);
            if (owned && owned->Rank() == 2)
                matrix = std::move(owned);
        }
    }
    return TemplateFromStarPairs(matrix.get());
}

ImageDocument::TemplateUse ImageDocument::TemplateFromAlignment()
{
    ImageList& list = List();
    const int32_t aligned = list.CountAligned();
    if (aligned == 0) {
        questions_.Error("Die Bilderliste enthält keine ausgerichteten Bilder", kErrorCaption);
        return TemplateUse::None;
    }
    int32_t p = -1;
    if (aligned == 1) {
        // If no entry but the master is aligned, p stays -1 and the range check below returns
        // without a message.
        for (int32_t k = 0; k < list.Count() && p < 0; ++k)
            if (!IsMasterEntry(list, k) && list.GetEntry(k).IsAligned())
                p = k;
    } else {
        int32_t number = 1;
        if (!questions_.AskInteger("Verzeichnungskorrekturvorlage aus einer Ausrichtung extrahieren",
                                   "Welcher Eintrag der Bilderliste enthält die Ausrichtungsdaten?", number, 1,
                                   list.Count()))
            return TemplateUse::None;
        p = number - 1;
    }
    if (p < 0 || p >= list.Count())
        return TemplateUse::None;
    const ImageListEntry e = list.GetEntry(p);
    if (!e.IsAligned()) {
        questions_.Error("Der ausgewählte Eintrag ist nicht ausgerichtet!", kErrorCaption);
        return TemplateUse::None;
    }
    if (e.Trans.order < 3) {
        questions_.Error("Verzeichnungskorrekturvorlagen können nur aus Ausrichtungen 3. Ordnung erzeugt werden!",
                         kErrorCaption);
        return TemplateUse::None;
    }
    // Stored before the question is asked, so a cancel there still leaves the new template in the
    // document.
    BuildDistortionTemplate(e.Trans);
    MarkModified();
    return UseOf(questions_.Ask(std::string("Die extrahierten Korrekturdaten werden jetzt in die Bilderliste "
                                            "eingearbeitet.\n") + kApplyQuestion,
                                kCaption, MasterQuestions::YesNoCancel));
}

int32_t ImageDocument::RemoveDistortion(bool alsoMaster)
{
    ImageList& list = List();
    int32_t removed = 0;
    auto clear = [&list, &removed](int32_t p) {
        ImageListEntry e = list.GetEntry(p);
        // Only entries of order 4 count as corrected, and the order is read before
        // ClearDistortion; the clearing itself is done for the others too.
        if (e.Trans.order == 4)
            ++removed;
        e.Trans.ClearDistortion();
        list.PutEntry(p, e);
    };
    if (alsoMaster && list.HasMaster()) {
        masterStars.FreeStars();
        clear(list.Master_Index);
    }
    for (int32_t p = 0; p < list.Count(); ++p)
        if (!IsMasterEntry(list, p))
            clear(p);
    if (removed > 0) {
        MarkModified();
        Redraw(false);
    }
    return removed;
}

void ImageDocument::RemoveDistortionFromList()
{
    const MasterQuestions::Answer a =
        questions_.Ask("Verzeichnungskorrektur aus allen Einträgen der Bilderliste entfernen:\nAuch aus dem Master?",
                       kCaption, MasterQuestions::YesNoCancel);
    if (a == MasterQuestions::Cancel)
        return;
    const int32_t removed = RemoveDistortion(a == MasterQuestions::Yes);
    if (removed > 0)
        questions_.Inform(Printf("Die Verzeichnungskorrektur wurde aus %d", removed) +
                              Printf(" der %d Einträge der Bilderliste entfernt.", List().Count()),
                          kCaption);
    else
        questions_.Inform("Kein Eintrag der Bilderliste hatte eine Verzeichnungskorrektur!", "");
}
