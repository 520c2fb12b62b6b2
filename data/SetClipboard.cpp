// Data sets through the clipboard (see SetClipboard.h).
#include "data/SetClipboard.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTexts.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/ImportRequest.h"
#include "data/SetRecord.h"
#include "data/XtdClipbdFile.h"

namespace {

// Copies one set to the clipboard as a store object, and pastes the clipboard's content into one
// set. A paste first asks for the format: a negative one leads to the bitmap, one that sets cannot
// take leads to an error text, and the rest are read through a stream opened on that format. The
// helpers return null or an error text, and PasteIntoSet alone shows that text, so they need no
// caption or quiet flag. Format errors travel as return values, while exceptions end in
// PasteIntoSet's handlers.
const char kPasteCaption[] = "Fehler beim Einfügen";
const char kNoFormat[] = "Kein geeignetes Datenformat!";

// X as 0, 1, ... over Z's first dimension, Y over its second.
void IndexAxes(QuelmoData& set)
{
    // Z must be filled before this runs, as both axis lengths come from it: a Z of 4 by 3 gives X
    // 0 to 3 and Y 0 to 2.
    int32_t counts[Arry::kMaxRank] = {};
    (void)set.Z.GetCounts(counts);
    set.X.Init1D(ArryElemType::Double, uint32_t(counts[0]));
    set.X.FillLinear(0, counts[0] - 1);
    set.Y.Init1D(ArryElemType::Double, uint32_t(counts[1]));
    set.Y.FillLinear(0, counts[1] - 1);
}

// The bitmap of another program into the set's Z.
const char* PasteBitmap(DataSetStore& store, QuelmoData& set, int32_t n, SetPasteHost& host)
{
    if (!host.HasBitmap())
        return kNoFormat;
    // Read into a local array first, so that an error leaves the set's own Z as it was.
    Arry z;
    if (const char* error = host.PasteBitmap(z))
        return error;
    set.Z = std::move(z);
    IndexAxes(set);
    set.Set2D(false);
    set.SetComment(nullptr);
    store.ShowSet(n, true);
    return nullptr;
}

// The formats that can go into a set: set objects, data sets and arrays.
bool PastesIntoSets(int32_t format)
{
    return format == ClipStoreSet || ClipFormatAccepts(format, ClipDataSet) || ClipFormatAccepts(format, ClipArray);
}

// A null result does not mean success: a cancelled field question also returns null, with pasted
// left false. The caller has to look at both.
const char* PasteFormat(XtdClipbdFile& stream, int32_t format, DataImporter& importer, QuelmoData& set, int32_t n,
                        uint32_t flags, SetPasteHost& host, bool& pasted)
{
    DataSetStore& store = importer.Store();
    if (format == ClipStoreSet) {
        int32_t index = n;
        const char* error = ReadSetRecord(importer, stream, 0, index, (flags & kPasteHeaderOnly) != 0);
        // A record that ends up at another index than n does not count as pasted, though no error
        // is returned.
        pasted = !error && index == n;
        return error;
    }
    if (ClipFormatAccepts(format, ClipDataSet)) {
        std::string title;
        Arry* read[3] = {nullptr, nullptr, nullptr};
        // Whatever arrays the record holds: pairs, grids or points.
        const char* error = stream.ReadDataSetArrays(0, read, -3, int32_t(ArryElemType::Double), &title, nullptr);
        // Ownership is taken before the error test, so arrays read ahead of a failure are still
        // freed.
        std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(read[0]), std::unique_ptr<Arry>(read[1]),
                                          std::unique_ptr<Arry>(read[2])};
        if (error)
            return error;
        Arry* targets[3] = {&set.X, &set.Y, &set.Z};
        // Each target is emptied even if the record has no array for it. Pasting only X and Y into
        // a set with a Z thus drops the old Z, and the set becomes 2D below.
        for (int i = 0; i < 3; ++i) {
            targets[i]->Free();
            if (owned[i])
                targets[i]->Swap(*owned[i]);
        }
        set.Set2D(set.Z.IsEmpty());
        (void)store.SetSetName(n, title.c_str());
        set.SetComment(nullptr);
        pasted = true;
        return nullptr;
    }
    if (ClipFormatAccepts(format, ClipArray)) {
        const int32_t field = host.AskArrayField();
        if (field < 0 || field > 2)
            return nullptr;
        Arry* targets[3] = {&set.X, &set.Y, &set.Z};
        if (const char* error = stream.ReadArrayInto(0, *targets[field], 0))
            return error;
        pasted = true;
        return nullptr;
    }
    return nullptr;
}

const char* RefuseFormat(int32_t format)
{
    // Static because the pointer outlives the call; the next refusal on the same thread overwrites
    // the text.
    static thread_local char text[128];
    std::snprintf(text, sizeof text, "%s können nicht in Datensätze eingefügt werden!", ClipFormatTitle(format));
    return text;
}

}  // namespace

bool CopySetToClipboard(ClipboardPort& port, const DataSetStore& store, int32_t n)
{
    if (n < 0 || uint32_t(n) >= store.SetCount())
        return false;
    XtdClipbdFile stream;
    if (WriteSetRecord(stream, store, n))
        return false;
    return stream.PutOnClipboard(port, nullptr, ClipStoreSet) == nullptr;
}

bool PasteIntoSet(ClipboardPort& port, DataImporter& importer, int32_t n, uint32_t flags, SetPasteHost& host)
{
    DataSetStore& store = importer.Store();
    QuelmoData* set = n >= 0 ? store.GetSet(uint32_t(n)) : nullptr;
    if (!set)
        return false;
    const char* error = nullptr;
    bool pasted = false;
    try {
        const int32_t format = GetPastableClipFormat(port);
        if (format < 0) {
            error = PasteBitmap(store, *set, n, host);
            pasted = !error;
        } else if (!PastesIntoSets(format)) {
            error = RefuseFormat(format);
        } else {
            XtdClipbdFile stream(port, format);
            if (stream.CheckOpen()) {
                error = kClipBusyText;
            } else {
                // Has to come before PasteFormat, which replaces the set's arrays.
                importer.Host().AnnounceSetChange(n);
                error = PasteFormat(stream, format, importer, *set, n, flags, host, pasted);
                if (pasted) {
                    // Assigned to itself, each array gets storage of its
                    // own holding only what its section shows.
                    if (flags & kPastePrivate)
                        for (Arry* a : {&set->X, &set->Y, &set->Z})
                            a->Assign(*a, 0);
                    store.ShowSet(n, true);
                } else {
                    // The change was already announced, so the set is marked and notified even
                    // after an error or a cancelled question.
                    store.MarkChangedAndNotify(n, true);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        importer.ReportSetCreationError(nullptr);
        return false;
    } catch (const AnyError& e) {
        importer.ReportSetCreationError(e.what());
        return false;
    }
    // A cancelled paste has no error text, so it returns false without a box.
    if (error && !(flags & kPasteQuiet))
        host.ShowError(error, kPasteCaption);
    return pasted;
}
