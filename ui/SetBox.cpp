// The data-set combo box (see SetBox.h).
#include "ui/SetBox.h"

#include <cstdio>

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

SetBox::SetBox(QWidget* parent, int ctrlId, DataSetStore* store, int keyToSelect)
    : IdxComboBox(parent, ctrlId, keyToSelect, 0), selection_(store)
{
}

// Answers 1 when a row was added, 0 when the set exists but has shape kind 0, and -1 when there is
// no set. Key 0 reads "1. Datensatz". The iterator is put back, so filling does not disturb its
// position.
int SetBox::ProvideRow(int32_t key)
{
    const int32_t saved = selection_.Index();
    QuelmoData* set = selection_.MoveTo(key);
    int answer = -1;
    if (set) {
        answer = 0;
        if (set->GetShapeKind() != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%d. Datensatz", key + 1);
            AppendRow(text);
            answer = 1;
        }
    }
    selection_.MoveTo(saved);
    return answer;
}

int SetBox::Fill(int32_t key)
{
    int rows = IdxSel::Fill(static_cast<int>(selection_.StoreCount()), key);
    if (key >= 0)
        selection_.MoveTo(key);
    return rows;
}

bool SetBox::IsSelectedUsable()
{
    const int32_t saved = selection_.Index();
    QuelmoData* set = selection_.MoveTo(GetSelKey());
    bool usable = set && set->GetShapeKind() != 0;
    selection_.MoveTo(saved);
    return usable;
}

void SetBox::SetSelection(const PlotSelection& other)
{
    selection_.Assign(other);
    NextSelected(true);
}

// Walks on from the last hit kept in walked_. With sets 0 and 3 selected, a call from the start
// gives 0, the next 3, the one after -1. A miss leaves walked_ alone, so asking again gives -1
// again.
int32_t SetBox::NextSelected(bool fromStart)
{
    const uint32_t n = selection_.StoreCount();
    for (uint32_t i = fromStart ? 0 : static_cast<uint32_t>(walked_ + 1); i < n; ++i) {
        if (selection_.Word(i) & PSW_Selected) {
            walked_ = static_cast<int32_t>(i);
            SelectKey(walked_);
            return walked_;
        }
    }
    return -1;
}
