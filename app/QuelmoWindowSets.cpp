// The client's data sets as its windows reach them (data/WindowSetPort.h):
// the curve transfer of plot, fit and extra-data windows (arrays stored into
// a set, or a set's arrays, name and curve layout handed out, the set chosen
// by the user when asked), the notice of changed sets, the sets' input
// windows and a set activated after a window wrote into it.
#include <QObject>
#include <cstdint>

#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/WindowSetPort.h"

namespace {

// The chooser's option word of the sequence question, kept for the run.
uint32_t& SequenceOption()
{
    static uint32_t option = 0;
    return option;
}

constexpr const char* kChooseText = "Datensatz für den Transfer auswählen:";
// The object name of the port among the client's children.
constexpr char kWindowSetsName[] = "WindowSets";

class QuelmoWindowSets : public QObject, public WindowSetPort {
public:
    explicit QuelmoWindowSets(Quelmo& client) : QObject(&client), client_(client) { setObjectName(kWindowSetsName); }

    int32_t SetCount() override { return static_cast<int32_t>(client_.Sets().SetCount()); }

    bool ReadSet(int32_t set, CurveLayoutX* layout, SetTransfer& answer) override
    {
        Transfer(false, set, nullptr, layout, answer);
        return true;
    }

    bool StoreArrays(int32_t set, const SetArrays& arrays, SetTransfer& answer) override
    {
        Transfer(true, set, &arrays, nullptr, answer);
        return true;
    }

    void ShowSetsChanged(int32_t n) override
    {
        DataSetStore& sets = client_.Sets();
        if (n >= 0) {
            if (n < SetCount())
                sets.ShowSet(n, true);
            return;
        }
        if (n == -1)
            sets.SetFlagsOfAllSets(1, CSF_Changed);
        sets.NotifyDataChanged(false);
    }

    bool HasInputWindows() override { return true; }

    bool OpenInputWindow(int32_t n) override
    {
        return n >= 0 && n < SetCount() && client_.OpenInputWindow(n) != nullptr;
    }

    void ActivateChangedSet(int32_t n) override
    {
        if (n < 0 || n >= SetCount())
            return;
        DataSetStore& sets = client_.Sets();
        sets.SelectActiveSet(static_cast<unsigned>(n));
        // The windows that asked wrote into the set's arrays, possibly in
        // place: every set sharing them changed as well.
        sets.ShowSet(n, true);
    }

private:
    void Transfer(bool store, int32_t set, const SetArrays* arrays, CurveLayoutX* layout, SetTransfer& r);
    // Stores the arrays given into the set; all copies are made first, so a
    // failed copy leaves the set as it was, and the replaced arrays go.
    void Store(int32_t set, QuelmoData& s, const SetArrays& arrays);

    Quelmo& client_;
};

void QuelmoWindowSets::Transfer(bool store, int32_t set, const SetArrays* arrays, CurveLayoutX* layout,
                                SetTransfer& r)
{
    DataSetStore& sets = client_.Sets();
    r = SetTransfer{};
    r.code = set;
    const int32_t count = SetCount();
    const bool sequence = set == -4;
    if (set == -3) {
        r.index = count;
        return;
    }
    if (set == -1) {
        set = sets.ActiveSet();
    } else if (set == -2 || set == -4) {
        uint32_t flags = store ? 3 : 0;
        if (sequence)
            flags |= 4;
        set = client_.Loader().ChooseTargetSet(kChooseText, sets.ActiveSet(), flags,
                                               sequence ? &SequenceOption() : nullptr);
        if (set < 0) {
            r.code = -1;
            return;
        }
    } else if (set < 0) {
        return;
    }
    if (store && set >= count && !sets.EnsureSet(set)) {
        r.code = -1;
        return;
    }
    r.index = set;
    QuelmoData* s = set < SetCount() ? sets.GetSet(static_cast<uint32_t>(set)) : nullptr;
    if (!s) {
        r.code = -2;
        return;
    }
    if (store) {
        Store(set, *s, *arrays);
    } else {
        r.title = s->Title();
        if (layout)
            layout->Assign(*s);
    }
    const Arry* z = s->Is2D() ? nullptr : &s->Z;
    r.code = static_cast<int32_t>(GetSetShape(&s->X, &s->Y, z));
    if (sequence && (SequenceOption() & 8))
        r.code |= kKeepSequence;
    r.x = &s->X;
    r.y = &s->Y;
    r.z = s->Is2D() ? nullptr : &s->Z;
}

void QuelmoWindowSets::Store(int32_t set, QuelmoData& s, const SetArrays& arrays)
{
    Arry copies[3];
    const Arry* sources[3] = {arrays.x, arrays.y, arrays.z};
    Arry* targets[3] = {&s.X, &s.Y, &s.Z};
    for (int i = 0; i < 3; ++i)
        if (sources[i])
            copies[i].InitCopy(*sources[i], sources[i]->ElemType(), 0);
    for (int i = 0; i < 3; ++i)
        if (sources[i])
            targets[i]->Swap(copies[i]);
    s.Set2D(!arrays.z && s.Is2D());
    DataSetStore& sets = client_.Sets();
    sets.SetSetName(set, arrays.name.c_str());
    sets.MarkChangedAndNotify(set, true);
}

}  // namespace

WindowSetPort* Quelmo::WindowSets()
{
    QObject* child = findChild<QObject*>(kWindowSetsName, Qt::FindDirectChildrenOnly);
    if (auto* sets = dynamic_cast<QuelmoWindowSets*>(child))
        return sets;
    // Made with the first request, it goes with the client.
    return new QuelmoWindowSets(*this);
}
