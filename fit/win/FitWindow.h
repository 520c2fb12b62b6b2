// The diagram view of the curve-fit window: the fit diagram with the data
// curve (slot 0), the model curve (1, carrying the parameter text) and the
// difference curve (2) over the fit document's arrays. It is the document's
// FitView, paints with the cached picture while model curves show, takes a
// failed paint back to the data curve alone, and never lets the user delete
// its curves: deleting the model or difference curve switches it off.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fit/FitPorts.h"
#include "plotwin/DiagFitWidget.h"

class FitDocument;

class FitWindow : public DiagFitWidget, public FitDialogRelay {
public:
    static constexpr int kRecomputeCommand = 9309;
    static constexpr int kFirstWindowId = 10302;

    explicit FitWindow(QWidget* parent);
    // The title "Kurvenfit %d" of fit window id (id - 10302).
    void SetWindowNumber(int32_t windowId);
    ~FitWindow() override;

    // Gives the view its three curves over the document's arrays (none in
    // the diagram yet) and lets it tell the document of the user's acts.
    void Bind(FitDocument& document);
    FitDocument* Document() const { return document_; }

    // Model curve i gets the text over its three text entries (empty clears
    // them); false when the curve does not exist.
    bool SetCurveText(int i, const std::string& text);

    // ---- FitView
    std::string ViewTitle() const override { return title_; }
    void SetWindowTitle(const std::string& title) override;
    void MarkStale() override { InvalidateImageCache(); }
    void FreeImage() override { FreeImageCache(); }
    void Redraw() override { Refresh(false); }
    void PostRecompute() override;
    void SetBusy(bool on) override;
    void AttachCurve(int curve) override { ShowModelCurve(curve, true); }
    void DetachCurve(int curve) override { ShowModelCurve(curve, false); }
    void ShowDataOnly() override;
    void FitAxes() override;
    void UpdateSettingsDialogs() override { RefreshDialogs(); }
    bool LogX() const override;
    void SetParameterText(const std::string& text) override { SetCurveText(kModelCurve, text); }
    bool VisibleInLayer() const override;
    void Hide() override;
    uint32_t DisplayFlags() const override { return options; }
    void SetDisplayFlags(uint32_t flags) override { options = flags; }
    Diagram* ViewDiagram() override { return &diagram; }
    void AdoptDiagram(std::unique_ptr<Diagram> d) override;
    void TextPos(double& x, double& y) const override;
    void SetTextPos(double x, double y) override;
    // The frame's range dialog: its position relative to this view, and
    // opened at such a position.
    uint32_t RangeDialogPos() const override;
    void OpenRangeDialogAt(uint32_t pos) override;
    void FocusWindow() override { setFocus(); }

protected:
    void PaintDiagram(DrawSurface& dc, const DevRect& r, const DevRect& u) override;
    // Kind 1 (the user deletes a curve): never for the data curve; the model
    // and difference curves are switched off instead; other slots may go.
    bool QueryCurveAction(int kind, int slot) override { return MayRemoveModelCurve(kind, slot); }
    bool MayRemoveModelCurve(int kind, int slot);
    // The frame's context menu at the mouse (the top-left corner for the
    // keyboard).
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A finished rectangle: with Ctrl the dragged X range becomes the data
    // section's range; otherwise the axes take the rectangle (exactly with
    // 10 intervals with Shift, rounded without).
    void EndMouseAction(uint32_t keys, int state) override;
    // Files dropped from the desktop go to the frame.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    FitDocument* document_ = nullptr;
    std::string title_;
    bool busy_ = false;
};
