// The order dialog's list model (see DiagSort.h).
#include "plotwin/DiagSort.h"

#include <utility>
#include <vector>

#include "plot/PlotWindow.h"
#include "platform/Controls.h"
#include "ui/HDragList.h"

// Lists the page's diagrams in the order dialog and hands the recorded moves to the plot window as
// from-to pairs.
void DiagSort::FillList(HDragList& list)
{
    for (const std::string& row : window_.OrderRows())
        list.addItem(ToQ(row));
}

bool DiagSort::Apply()
{
    if (Results().empty())
        return false;
    std::vector<std::pair<int32_t, int32_t>> moves;
    for (const DragResult& r : Results())
        moves.emplace_back(r.from, r.to);
    // Cleared only after the copy above, so a second Apply does not replay the same moves.
    ClearResults();
    window_.ApplyOrder(moves);
    return true;
}
