// Handing edited arrays back to a data set, all or nothing.
#include "data/SetTransfer.h"

#include <new>

#include "base/Arry.h"
#include "data/d2DSet.h"

// Passes edited arrays to a set in stages: find the shared counterparts, ask once about them,
// build the copies, then change the set. The slots 0 to 2 mean X, Y and Z in all the local arrays.
// The question's wording follows the count, so 2 yields "Zwei Felder" with "haben".
std::string SharedTransferQuestion(int k)
{
    std::string text = k == 1 ? "Ein Feld" : k == 2 ? "Zwei Felder" : "Die Felder";
    text += " des bearbeiteten Datensatzes ";
    text += k == 1 ? "hat gemeinsame Daten mit einem anderen Feld" : "haben gemeinsame Daten mit anderen Feldern";
    text += "\r\n\r\nSollen die referenzierten Daten überschrieben werden anstatt neue Felder zu erzeugen?";
    return text;
}

SetTransferResult TransferToSet(d2DSet& set, const SetTransferRequest& request)
{
    SetTransferResult result;
    Arry* target[3] = {&set.X, &set.Y, &set.Z};
    bool shared[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Arry* e = request.edited[i];
        // Only a counterpart of the same shape can take the values in place; a shared one of
        // another shape is replaced without a question.
        shared[i] = e && target[i]->IsShared() && target[i]->SameShape(*e);
        if (shared[i])
            ++result.shared;
    }
    bool overwrite = false;
    if (result.shared > 0) {
        // Without a callback the answer counts as no, and new arrays are built.
        const int answer = request.ask ? request.ask(SharedTransferQuestion(result.shared), kSharedTransferCaption) : 0;
        if (answer < 0) {
            result.code = -4;
            return result;
        }
        overwrite = answer > 0;
    }
    // Every new array first: nothing of the set changes until all exist.
    Arry fresh[3];
    try {
        for (int i = 0; i < 3; ++i) {
            const Arry* e = request.edited[i];
            if (!e || (shared[i] && overwrite))
                continue;
            if (request.beforeAllocation)
                request.beforeAllocation(i);
            fresh[i].InitCopy(*e, e->ElemType(), 0);
        }
    } catch (const std::bad_alloc&) {
        result.code = -5;
        result.error = "Nicht ausreichend Speicher verfügbar!";
        return result;
    }
    for (int i = 0; i < 3; ++i) {
        const Arry* e = request.edited[i];
        if (!e)
            continue;
        // Must mirror the skip condition of the building loop: a slot skipped there has an empty
        // fresh array, and swapping that in would lose the data.
        if (shared[i] && overwrite)
            target[i]->CopyValues(*e);
        else
            target[i]->Swap(fresh[i]);
    }
    return result;
}
