// The list and paint logic of the diagram control that dialogs hold: the
// diagrams it shows, which of them is current, the paint of all of them
// (background, grey strips beside the page, only the current one after a
// selection) and the worst drawing error of a paint. It works on the
// window it belongs to; the control widget adds the device and the boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "diagram/DiagError.h"
#include "diagram/DiagListOwner.h"
#include "diagram/DiagWindow.h"

class DiagControlCore : public DiagListOwner {
public:
    // The grey of the strips beside the page.
    static constexpr uint32_t kStripColor = 0xE0E0E0;

    // What a paint met: the worst error of its diagrams and, when it
    // stopped, the caption naming the diagram.
    struct PaintReport {
        DiagError error;
        std::string caption;
    };

    explicit DiagControlCore(DiagWindow& window) : window_(window) {}
    virtual ~DiagControlCore();
    DiagControlCore(const DiagControlCore&) = delete;
    DiagControlCore& operator=(const DiagControlCore&) = delete;

    // -1 for a null diagram, else the index it was inserted at (a negative
    // position or one past the end appends). The first diagram becomes
    // current.
    int AddDiagram(Diagram* d, bool owned, const char* name, int position);
    // Reads one diagram record of a plot file into an empty diagram (all
    // its parts) and its name; 0, or the reader's error code. The plot-file
    // reader supplies it.
    using DiagramReader = std::function<int(int record, Diagram& d, std::string& name)>;
    // Appends the diagrams of count records from first on, owned (the first
    // one becomes current); stops at the first reading error and returns it,
    // keeping the diagrams read before. 0 for first < 0 or count <= 0.
    int LoadDiagrams(const DiagramReader& read, int first, int count);
    // Removes every diagram, deleting the owned ones.
    void DeleteDiagrams();
    // The diagram whose drawn extent holds the device point: mode -1 the
    // current one first, then the others in order; 0 all in order; -2 only
    // the others. -1 when none does or there is no current diagram.
    int DiagramAt(int32_t x, int32_t y, int mode) const;
    // Makes diagram index current; without force the next paint on the
    // screen draws only it, without background. False for a bad index.
    bool SetCurrent(int index, bool force);
    void SetAspectMode(int mode);
    // The maximum of points drawn per curve (0: all), for every diagram.
    void SetMaxPoints(int32_t n);
    int32_t MaxPoints() const { return maxPoints_; }
    bool CurrentOnly() const { return currentOnly_; }
    DiagWindow& Window() const { return window_; }

    // Paints the control's rectangle r on dc (measure: the surface that
    // measures text on a metafile). Nothing while another paint holds the
    // window's device.
    PaintReport DrawAll(DrawSurface& dc, const DevRect& r, DrawSurface* measure = nullptr);

protected:
    // The size of the control's window (aspect mode 0 fits it to the paper).
    virtual void ControlSize(int32_t& cx, int32_t& cy) const { cx = cy = 0; }
    // Draws one diagram of a paint.
    virtual DiagError DrawDiagram(Diagram& d, int index);

private:
    void FillDevice(DrawSurface& dc, uint32_t color, int32_t l, int32_t t, int32_t r, int32_t b);

    DiagWindow& window_;
    bool currentOnly_ = false;
    int32_t maxPoints_ = 0;
};
