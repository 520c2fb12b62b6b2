// The list and paint logic of the diagram control that dialogs hold: the
// diagrams it shows, which of them is current, the paint of all of them
// (background, grey strips beside the page, only the current one after a
// selection) and the worst drawing error of a paint. It works on the
// window it belongs to; the control widget adds the device and the boxes.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/DiagError.h"
#include "plot/DiagListOwner.h"
#include "plot/DiagWindow.h"

class xdfile;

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
    // Adds count diagrams read from the first-th diagram record of the file
    // on, as AddDiagram does (owned, named as stored, appended); null, or the
    // failure of the first record that cannot be read (those before stay).
    const char* LoadDiagrams(xdfile& file, int32_t first, int32_t count);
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

    // After the release (state of GetState(3, 3)): a click marks another
    // diagram as a whole, a rectangle zooms the axis group of the keys, a
    // drag moves or resizes the marked object.
    void EndMouseAction(uint32_t keys, DevPoint p, int state);
    // A double click marks the object under it; on no object the diagram
    // under it becomes current with its axes fitted again.
    void OnDoubleClick(DevPoint p);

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
