// The print preview's page arithmetic (see PreviewPages.h).
#include "plot/PreviewPages.h"

#include <algorithm>
#include <cstdio>

void PreviewPages::Start(int32_t minPage, int32_t maxPage)
{
    minPage_ = minPage;
    maxPage_ = maxPage;
    fromPage_ = std::max(minPage, 1);
    toPage_ = fromPage_;
    shown_.assign(1, fromPage_);
    firstLayout_ = true;
}

// The sum is formed in 64 bits, so the large scroll-to-end deltas cannot overflow. With pages 1 to
// 10, three windows and page 1 first, kScrollToLast gives min(huge, 10 - 3 + 1) = 8; the windows
// then show 8, 9 and 10, and 7 is returned.
int32_t PreviewPages::ScrollPages(int32_t delta)
{
    const int64_t count = Count();
    int64_t first = std::min<int64_t>(int64_t(fromPage_) + delta, int64_t(maxPage_) - count + 1);
    // The lower bound is applied last and wins when there are more windows than pages: with pages
    // 1 to 2 and three windows the first page stays 1 and the third window gets 0.
    first = std::max<int64_t>(first, minPage_);
    if (first == fromPage_ && delta != 0)
        return 0;
    const int32_t change = static_cast<int32_t>(first - fromPage_);
    fromPage_ = static_cast<int32_t>(first);
    toPage_ = static_cast<int32_t>(std::min<int64_t>(maxPage_, first + count - 1));
    for (size_t i = 0; i < shown_.size(); ++i) {
        const int64_t page = first + static_cast<int64_t>(i);
        shown_[i] = page <= toPage_ ? static_cast<int32_t>(page) : 0;
    }
    return change;
}

bool PreviewPages::SetPageCount(int n)
{
    n = std::clamp(n, 1, kMaxPreviewPages);
    if (n == Count())
        return false;
    if (n < Count()) {
        shown_.resize(static_cast<size_t>(n));
        toPage_ = std::max(fromPage_, fromPage_ + n - 1);
        return true;
    }
    shown_.resize(static_cast<size_t>(n), 0);
    // A delta of 0 still refills the windows and may pull the first page back: growing from one
    // window on page 10 of 10 to three shows 8, 9 and 10.
    ScrollPages(0);
    return true;
}

std::vector<PreviewPlace> PreviewPages::LayoutPages(int32_t width, int32_t height, int32_t pageWidth,
                                                    int32_t pageHeight, bool& pressedTwo)
{
    pressedTwo = false;
    const double e = pageHeight > 0 && pageWidth > 0 ? double(pageWidth) / pageHeight : 1.0;
    const int32_t m = std::min(width, height) >> 5;
    const int32_t W = width - m, H = height - m;
    if (firstLayout_) {
        // Two pages are shown at once if a second one fits without shrinking the first. A client
        // area of 1600 by 800 with a 210 by 297 page gives m = 25, W = 1575 and H = 775; 787 - 25
        // = 762 exceeds 775 * 0.707 = 548, so the count becomes 2.
        if (Count() == 1 && minPage_ < maxPage_ && ((H / 2 - m) * e > W || W / 2 - m > H * e))
            pressedTwo = SetPageCount(2);
        firstLayout_ = false;
    }
    const int count = Count();
    struct Grid {
        int32_t columns, width, height;
        int64_t area;
    };
    auto grid = [&](int rows) {
        // Columns are the count divided by rows, rounded up: five pages in two rows need 4 / 2 + 1
        // = 3.
        const int32_t c = (count - 1) / rows + 1;
        const int32_t byWidth = W / c - m;
        const double byHeight = (H / rows - m) * e;
        Grid g{c, 0, 0, 0};
        if (byHeight < byWidth) {
            g.width = static_cast<int32_t>(byHeight);
            g.height = H / rows - m;
        } else {
            g.width = byWidth;
            g.height = static_cast<int32_t>(byWidth / e);
        }
        g.area = int64_t(g.width) * g.height * count;
        return g;
    };
    Grid best = grid(1);
    // Rows are added until the total page area drops; on a tie the grid with more rows is kept.
    for (int rows = 2; rows <= count; ++rows) {
        const Grid next = grid(rows);
        if (next.area < best.area)
            break;
        best = next;
    }
    std::vector<PreviewPlace> places;
    for (int i = 0; i < count; ++i) {
        const int32_t row = i / best.columns, column = i % best.columns;
        places.push_back({m + column * (m + best.width), m + row * (m + best.height), best.width, best.height});
    }
    return places;
}

std::string PreviewPages::PageDisplay() const
{
    char text[48];
    if (fromPage_ < toPage_)
        std::snprintf(text, sizeof text, "Seite %d - %d", int(fromPage_), int(toPage_));
    else
        std::snprintf(text, sizeof text, "Seite %d", int(fromPage_));
    return text;
}

bool PreviewPages::Enabled(int command) const
{
    switch (command) {
    case CM_PREVPAGE:
    case CM_FIRSTPAGE: return minPage_ < fromPage_;
    case CM_NEXTPAGE:
    case CM_LASTPAGE: return toPage_ < maxPage_;
    case CM_PREVIEWONEPAGE: return true;
    case CM_PREVIEWTENPAGES: return maxPage_ >= minPage_ + 9;
    default:
        // The distance from the one-page command is the number of further pages needed: command
        // 15313 is 2 above it and needs at least three pages. The ten-page command lies below this
        // range and has its own case.
        if (command > CM_PREVIEWONEPAGE && command <= CM_PREVIEWNINEPAGES)
            return maxPage_ >= minPage_ + (command - CM_PREVIEWONEPAGE);
        return true;
    }
}

int PreviewPages::PressedButton() const
{
    switch (Count()) {
    case 1: return CM_PREVIEWONEPAGE;
    case 2: return CM_PREVIEWONEPAGE + 1;
    case 4: return CM_PREVIEWONEPAGE + 3;
    default: return 0;
    }
}
