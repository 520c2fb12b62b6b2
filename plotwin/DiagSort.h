// The list model of the order dialog of a plot page: one row per diagram
// (its title, caption or legend title, the current one marked " *"), and
// the recorded moves replayed on the page's list when they are applied.
#pragma once

#include "ui/DragListData.h"

class PlotWindow;

class DiagSort : public DragListData {
public:
    explicit DiagSort(PlotWindow& window) : window_(window) {}

    void FillList(HDragList& list);
    // Replays the recorded moves in order and clears them; false when there
    // were none.
    bool Apply();

    void Fill(HDragList& list) override { FillList(list); }
    bool Notify(HDragList*) override { return Apply(); }

private:
    PlotWindow& window_;
};
