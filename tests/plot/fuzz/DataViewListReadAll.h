// Reads a data view's project record as a project load does: the list is
// decoded from its words and, when it decodes, applied to a view of three
// sets with its own settings, whose list is then made again. A decoded
// list written back must decode to the same list. Shared by the fuzz
// target and the seeded-mutation test; it must return for any input
// without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Arry.h"
#include "data/ColorPalette.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "plot/DataViewList.h"
#include "plot/DataWindow.h"

class DataViewListFuzzClient : public DataViewHost {
public:
    const ColorPalette& ClientPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    void SelectSet(int32_t, bool) override {}
    void SetSetName(int32_t, const std::string&) override {}
    void MarkModified() override {}
    void SetCaption(const std::string& c) override { caption = c; }
    std::string Caption() const override { return caption; }
    ColorPalette palette;
    std::string caption;
};

inline bool SameViewList(const DataViewList& a, const DataViewList& b)
{
    if (a.version != b.version || a.typeWord != b.typeWord || a.palette != b.palette ||
        a.pairs.size() != b.pairs.size())
        return false;
    for (size_t i = 0; i < a.pairs.size(); ++i)
        if (a.pairs[i].set != b.pairs[i].set || a.pairs[i].word != b.pairs[i].word)
            return false;
    return true;
}

// True when the record decoded.
inline bool DataViewListReadAll(const uint8_t* data, size_t size)
{
    DataViewList list;
    if (list.Decode(data, size))
        return false;
    const std::vector<uint8_t> again = list.Encode();
    DataViewList back;
    if (back.Decode(again.data(), again.size()) || !SameViewList(list, back))
        std::abort(); // a list that does not survive its own bytes
    DataSetStore store;
    for (uint32_t i = 0; i < 3; ++i) {
        if (!store.EnsureSet(static_cast<int32_t>(i)))
            return true;
        QuelmoData* set = store.GetSet(i);
        const int32_t n = 3;
        set->X.InitN(ArryElemType::Double, 1, &n);
        set->Y.InitN(ArryElemType::Double, 1, &n);
        set->Set2D(true);
    }
    DataViewListFuzzClient client;
    DiagWindow win;
    DiagPrnWin prn(win);
    DataWindow view(prn, &store, client, -1);
    prn.options |= DVO_OwnSettings;
    ApplyViewList(view, list);
    (void)MakeViewList(view).Encode();
    return true;
}
