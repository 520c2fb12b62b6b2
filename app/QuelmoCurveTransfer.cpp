// The client's data transfer with the curves of plot windows (client
// requests 0, 1 and 2): arrays stored into a set, or a set's arrays, name
// and curve layout handed out, the set chosen by the user when asked.
#include <cstdint>

#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "plot/CurveCommands.h"

namespace {

// The chooser's option word of the sequence question, kept for the run.
uint32_t& SequenceOption()
{
    static uint32_t option = 0;
    return option;
}

}  // namespace

intptr_t Quelmo::ServeCurveTransfer(int type, CurveSetRequest& r)
{
    const auto count = static_cast<int32_t>(sets_.SetCount());
    int32_t set = r.code;
    const bool sequence = set == -4;
    if (set == -3) {
        r.index = count;
        return kClientServed;
    }
    if (set == -1) {
        set = sets_.ActiveSet();
    } else if (set == -2 || set == -4) {
        const int32_t proposal = r.index >= 0 && r.index < count ? r.index : sets_.ActiveSet();
        uint32_t flags = type == CRQ_WRITE_SET ? 3 : 0;
        if (sequence)
            flags |= 4;
        set = loader_.ChooseTargetSet("Datensatz für den Transfer auswählen:", proposal, flags,
                                      sequence ? &SequenceOption() : nullptr);
        if (set < 0) {
            r.code = -1;
            return kClientServed;
        }
    } else if (set < 0) {
        return kClientServed;
    }
    if (type == CRQ_WRITE_SET && set >= count && !sets_.EnsureSet(set)) {
        r.code = -1;
        return kClientServed;
    }
    r.index = set;
    QuelmoData* s = set < static_cast<int32_t>(sets_.SetCount()) ? sets_.GetSet(static_cast<uint32_t>(set)) : nullptr;
    if (!s) {
        r.code = -2;
        return kClientServed;
    }
    if (type == CRQ_WRITE_SET) {
        // All copies first, then swapped in: a failed copy leaves the set
        // as it was, and the replaced arrays are released.
        Arry copies[3];
        const Arry* sources[3] = {r.x, r.y, r.z};
        Arry* targets[3] = {&s->X, &s->Y, &s->Z};
        for (int i = 0; i < 3; ++i)
            if (sources[i])
                copies[i].InitCopy(*sources[i], sources[i]->ElemType(), 0);
        for (int i = 0; i < 3; ++i)
            if (sources[i])
                targets[i]->Swap(copies[i]);
        s->Set2D(!r.z && s->Is2D());
        sets_.SetSetName(set, r.title.c_str());
        sets_.MarkChangedAndNotify(set, true);
    } else {
        r.title = s->Title();
        if (type == CRQ_READ_SET_LAYOUT && r.layout)
            r.layout->Assign(*s);
    }
    const Arry* z = s->Is2D() ? nullptr : &s->Z;
    r.code = static_cast<int32_t>(GetSetShape(&s->X, &s->Y, z));
    if (sequence && (SequenceOption() & 8))
        r.code |= kKeepSequence;
    r.x = &s->X;
    r.y = &s->Y;
    r.z = s->Is2D() ? nullptr : &s->Z;
    return kClientServed;
}
