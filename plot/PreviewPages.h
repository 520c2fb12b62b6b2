// The page arithmetic of the print preview: which pages the page windows
// show (the page range of the print dialog's data), how many windows there
// are, where they lie in the client area, the page display text and which
// of the preview's commands are enabled. The preview frame shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Commands of the preview frame (accelerator table 15312).
enum PreviewCommand : int {
    CM_PREVPAGE = 15300,
    CM_NEXTPAGE = 15301,
    CM_PREVIEWPAGEDISPLAY = 15302,
    CM_FIRSTPAGE = 15303,
    CM_LASTPAGE = 15304,
    CM_PREVIEWCLOSE = 15305,
    CM_PREVIEWPRINT = 15306,
    CM_PREVIEWTENPAGES = 15310,
    CM_PREVIEWONEPAGE = 15311,
    CM_PREVIEWNINEPAGES = 15319,
    CM_PREVIEWCOUNTTEXT = 15316,
};

constexpr int kPreviewAccelerators = 15312;
constexpr int kMaxPreviewPages = 10;
// Scroll deltas that reach the first and the last pages.
constexpr int32_t kScrollToFirst = -0x3FFFFFFF;
constexpr int32_t kScrollToLast = 0x3FFFFFFF;

struct PreviewPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PreviewPlace&) const = default;
};

class PreviewPages {
public:
    // The printout's pages; the view starts with one window at the first.
    void Start(int32_t minPage, int32_t maxPage);

    int32_t MinPage() const { return minPage_; }
    int32_t MaxPage() const { return maxPage_; }
    int32_t FromPage() const { return fromPage_; }
    int32_t ToPage() const { return toPage_; }
    int Count() const { return static_cast<int>(shown_.size()); }
    // The page each window shows (0: none).
    const std::vector<int32_t>& Shown() const { return shown_; }

    // Moves the first shown page by delta within the printout; the change
    // of the first page (0 when nothing moved).
    int32_t ScrollPages(int32_t delta);
    // n windows (at most ten); false when the count stays.
    bool SetPageCount(int n);
    // The places of the windows in a client area of width by height for a
    // printer page of pageWidth by pageHeight. The first layout may turn
    // one window into two (then pressedTwo is set).
    std::vector<PreviewPlace> LayoutPages(int32_t width, int32_t height, int32_t pageWidth, int32_t pageHeight,
                                          bool& pressedTwo);
    bool FirstLayoutPending() const { return firstLayout_; }
    // "Seite %d - %d" or "Seite %d".
    std::string PageDisplay() const;
    // The enabler of a preview command.
    bool Enabled(int command) const;
    // The page-count button that is down for the count (0: none).
    int PressedButton() const;

private:
    int32_t minPage_ = 1, maxPage_ = 1, fromPage_ = 1, toPage_ = 1;
    std::vector<int32_t> shown_;
    bool firstLayout_ = true;
};
