// The histogram pane of the format and preview settings: the histogram
// control in the dialog's static 18557 with what the dialog does on its
// actions. It works on the dialog's working copy of the view parameters: a
// chosen range stretches the levels, a double click resets them, curve
// points are dragged, inserted and deleted, and the popup's commands run
// here. After each change the dialog is told to update its preview.
#pragma once

#include <QPointer>
#include <cstdint>

#include "imagedoc/GradationCurveEdit.h"
#include "imagewin/HistoControl.h"
#include "imagewin/HistogramDiagram.h"

class BitmapView;
class QWidget;
struct ImageViewParams;

// What the pane asks of the dialog that holds it.
class HistoPaneOwner {
public:
    virtual ~HistoPaneOwner() = default;
    // The parameters changed: the preview is computed again (level 1).
    virtual void PreviewChanged() = 0;
    // The gradation controls show the parameters' gradation type again.
    virtual void GradationControlsChanged() {}
    // The image window copies the curve to the clipboard, or pastes one
    // into the parameters (true when it did).
    virtual void CopyGradationCurve() {}
    virtual bool PasteGradationCurve() { return false; }
};

class HistoPane : public HistoHost {
public:
    static constexpr int kControlId = 18557;
    static constexpr int kCurveHelpTopic = 18701;

    HistoPane(QWidget* dialog, ImageViewParams& params, HistoPaneOwner& owner);
    ~HistoPane() override;
    HistoPane(const HistoPane&) = delete;
    HistoPane& operator=(const HistoPane&) = delete;

    // Draws the histogram of the source anew (the control does not paint
    // meanwhile).
    void Update(const HistogramSource& source);
    // The log boxes of the parameters on the drawn diagram.
    void ApplyLogAxes();
    // The form "Freie Gradationskurve neu anlegen": the points created, 0
    // when the curve was deleted, -1 when cancelled.
    int NewGradationCurve(bool preset);
    // Esc of the dialog: true when it ended a drag (the curve is restored),
    // false when the dialog is to be cancelled.
    bool Escape() { return control_->CancelDrag(); }

    HistoControl* Control() const { return control_.data(); }
    const HistogramDiagram& Diagram() const { return diagram_; }

    // HistoHost
    void HistoStretch(bool ctrl, double x0, double x1) override;
    void HistoReset() override;
    int HistoDrag(int point, double px, double py, uint32_t keys) override;
    void HistoCommand(int id) override;
    bool HistoTotalOnly() const override;

private:
    void Changed() { owner_.PreviewChanged(); }
    // The edge-compression warning when the stretch cannot show.
    void StretchDone(bool noEffect);
    void AskStretch();
    void CopyDiagram();

    ImageViewParams& params_;
    HistoPaneOwner& owner_;
    QPointer<HistoControl> control_;
    HistogramDiagram diagram_;
    GradationCurveDrag drag_;
};

// The histogram source of an image window: its display bitmap, the data
// format of the frame it shows under these parameters and its title.
HistogramSource HistogramSourceOf(BitmapView& view, const ImageViewParams& params, bool previewPending);
// The first step of drawing the histogram: while the window still has to
// compute its picture, the dialog registers with it (UM_HISTOREGISTER) to
// hear when the picture is ready (UM_HISTOREFRESH); true then, and nothing
// is drawn yet.
bool WaitForPicture(BitmapView& view, QWidget* dialog);
