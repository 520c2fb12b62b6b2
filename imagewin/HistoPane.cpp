// The histogram pane of the settings dialog (see HistoPane.h).
#include "imagewin/HistoPane.h"

#include <QWidget>

#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/HistoLevels.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/HistoMessages.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

// Carries out the histogram's mouse actions and popup commands on the dialog's working copy of the
// view parameters. The control calls in through the HistoHost overrides; those that alter params_
// do so with the level and curve helpers and then call Changed, so that the owner renews its
// preview. Mouse positions become axis values through HistogramDiagram, which needs the control's
// first diagram to exist. The free functions at the end serve the step before drawing: one
// collects the source for Update, the other registers with a window that still has to compute its
// picture.
constexpr const char* kStretchTitle = "Histogramm-Bereich strecken";
// Times 256 this is 65535.0016, so the highest entry lands on the top of the 16-bit level range.
constexpr double kLevelTop = 255.9961;

}  // namespace

HistoPane::HistoPane(QWidget* dialog, ImageViewParams& params, HistoPaneOwner& owner)
    : params_(params), owner_(owner), control_(new HistoControl(dialog, kControlId, *this))
{
    control_->SetAspectMode(AM_Ignore);
    control_->Page().Settings().paperColor = PageMapping::kNone;
}

// A QPointer reads null once the control has been destroyed elsewhere, so the diagrams are deleted
// only while it still exists.
HistoPane::~HistoPane()
{
    // The histogram's curve refers to the data held here.
    if (control_)
        control_->DeleteDiagrams();
}

void HistoPane::Update(const HistogramSource& source)
{
    // Build deletes the old diagram and may move the free curve to another index. Painting stays
    // off until the control holds the matching curveIndex.
    control_->noRedraw = true;
    diagram_.Build(*control_, params_, source);
    control_->curveIndex = diagram_.CurveIndex();
    control_->noRedraw = false;
    control_->update();
}

void HistoPane::ApplyLogAxes()
{
    // The index taken over in Update tells whether a free curve is drawn. Only then do the second
    // axes follow the log boxes; those of a transfer function are left as they are.
    HistogramDiagram::ApplyLogAxes(*control_, params_, control_->curveIndex >= 0);
}

void HistoPane::StretchDone(bool noEffect)
{
    Changed();
    if (noEffect)
        MessageBoxPadded(control_->window(), kStretchEdgeWarning, kStretchCaption, MB_OK | MB_ICONINFORMATION);
}

void HistoPane::HistoStretch(bool ctrl, double x0, double x1)
{
    StretchDone(StretchLevelsToRange(params_, x0, x1, ctrl));
}

void HistoPane::HistoReset()
{
    if (ResetHistogram(params_, false))
        Changed();
}

// Apart from the begin and cancel markers, point is the curve point being dragged, and the result
// is the point as Step returns it. Without a diagram the position cannot be converted, so point
// goes back unchanged and no preview is asked for.
int HistoPane::HistoDrag(int point, double px, double py, uint32_t keys)
{
    if (point == kHistoDragBegin) {
        drag_.Begin(params_);
        return 0;
    }
    if (point == kHistoDragCancel) {
        if (drag_.Cancel(params_))
            Changed();
        return 0;
    }
    const ::Diagram* d = control_->diagrams.GetDiagram(0);
    if (!d)
        return point;
    double x0 = 0, y = 0;
    HistogramDiagram::GradationValues(*d, px, py, x0, y);
    const int e = drag_.Step(params_, point, x0, y, keys);
    Changed();
    return e;
}

bool HistoPane::HistoTotalOnly() const
{
    return (params_.histogramFlags & kHistoTotalOnly) != 0;
}

void HistoPane::AskStretch()
{
    QWidget* parent = control_->window();
    // Levels are kept in 1/256 steps of the displayed value: 32768 is shown as 128 and multiplied
    // back below. Both limits stay in local variables until the second question is confirmed, so
    // cancelling either one leaves params_ untouched.
    double lower = params_.black / 256.0;
    DblInputDialog low(kStretchTitle, "Untergrenze des Histogramm-Bereichs:\n (0 .. 255.99)", &lower, 0, kLevelTop, 0,
                       parent);
    low.SetDigits(6);
    if (low.Execute() != IDOK)
        return;
    double upper = params_.white / 256.0;
    // The added 0.004 is 1.024 levels, which keeps the range from being empty: with a lower limit
    // of 10 (level 2560) the upper one starts at 10.004 (level 2561.024).
    DblInputDialog high(kStretchTitle, "Obergrenze des Histogramm-Bereichs:", &upper, lower + 0.004, kLevelTop, 0,
                        parent);
    high.SetDigits(6);
    if (high.Execute() != IDOK)
        return;
    StretchDone(StretchLevels(params_, lower * 256.0, upper * 256.0));
}

int HistoPane::NewGradationCurve(bool preset)
{
    // The form outlives the call. preset therefore ticks the box only when the form is first made;
    // later calls start from the count and the option left there.
    NewCurveForm& form = RememberedDialogs().newCurve;
    if (!form.made) {
        form.descr.Set(kNewCurveTitle, kNewCurvePrompt, 0, kNewCurvePresetBox, preset ? IDF_OPTION : 0);
        form.made = true;
    }
    int32_t n = form.count;
    IntInputDialog dialog(form.descr, &n, 0, 255, control_->window());
    if (dialog.Execute() != IDOK)
        return -1;
    form.count = n;
    PutCurvePoints(params_, NewCurvePoints(n, (form.descr.flags & IDF_OPTION) != 0, params_));
    return n;
}

void HistoPane::CopyDiagram()
{
    const ::Diagram* d = control_->diagrams.GetDiagram(0);
    if (!d)
        return;
    XtdClipbdFile stream;
    QtClipboardPort port(control_->window());
    // A null error means success, so the clipboard is reached only after the diagram was written
    // completely.
    const char* error = WriteDiagram(stream, *d, PlotFile::kPageDiagramKey, d->s.title);
    if (!error)
        error = stream.PutOnClipboard(port, nullptr, ClipDiagram);
    if (error)
        ErrorBoxCaption(control_->window(), error, "Fehler beim Kopieren");
}

void HistoPane::HistoCommand(int id)
{
    switch (id) {
    case kHistoCmdReset:
        if (ResetHistogram(params_, true))
            Changed();
        break;
    case kHistoCmdStretch:
        AskStretch();
        break;
    case kHistoCmdTotalOnly:
        params_.histogramFlags ^= kHistoTotalOnly;
        Changed();
        break;
    case kHistoCmdNewCurve: {
        // A count above 0 creates a curve, 0 deletes it and -1 means cancelled. When a cancelled
        // form leaves no curve, the curve type is dropped too, so that the parameters do not name
        // a curve without points. The controls are told in each case.
        const int n = NewGradationCurve(false);
        if (n >= 0) {
            params_.SetCurveType(n > 0);
            Changed();
        } else if (!params_.HasCurve()) {
            params_.DropCurveType();
        }
        owner_.GradationControlsChanged();
        break;
    }
    case kHistoCmdDeletePoint: {
        // The points are edited in a copy and put back only if one was really deleted. With the
        // last point the curve type goes as well, and the gradation controls must follow.
        CurvePoints curve = GetCurvePoints(params_);
        if (DeleteCurvePoint(curve, control_->HitPoint())) {
            PutCurvePoints(params_, curve);
            if (curve.x.empty()) {
                params_.DropCurveType();
                owner_.GradationControlsChanged();
            }
        }
        Changed();
        break;
    }
    case kHistoCmdInsertPoint: {
        const ::Diagram* d = control_->diagrams.GetDiagram(0);
        if (!d)
            break;
        double px = 0, py = 0, x0 = 0, y = 0;
        // The click is converted in two steps, from device to page and from page to axis values.
        control_->Page().Mapping().DeviceToPage(control_->lastPoint.x(), control_->lastPoint.y(), px, py);
        HistogramDiagram::GradationValues(*d, px, py, x0, y);
        CurvePoints curve = GetCurvePoints(params_);
        // GradationValues limits the vertical position but not x0, so a click beside the box has
        // to be brought into 0..1 here.
        AddCurvePoint(curve, std::clamp(x0, 0.0, 1.0), y);
        PutCurvePoints(params_, curve);
        Changed();
        break;
    }
    case kHistoCmdCopyCurve:
        owner_.CopyGradationCurve();
        break;
    case kHistoCmdPasteCurve:
        if (owner_.PasteGradationCurve()) {
            Changed();
            owner_.GradationControlsChanged();
        }
        break;
    case kHistoCmdCurveHelp:
        ShowHelpTopic(control_->window(), kCurveHelpTopic);
        break;
    case kHistoCmdCopyDiagram:
        CopyDiagram();
        break;
    case kHistoCmdDirectHelp:
        control_->ShowHelp();
        break;
    default:
        break;
    }
}

HistogramSource HistogramSourceOf(BitmapView& view, const ImageViewParams& params, bool previewPending)
{
    ImageDocument& doc = view.Document();
    HistogramSource source;
    // The pointer is borrowed from the document, so the source has to be used while this display
    // bitmap exists.
    source.dib = doc.Display().viewDib.get();
    source.format = GetImageDataFormat(params, doc.GetShownFormatCode());
    source.previewPending = previewPending;
    const QWidget* titled = view.Frame() ? static_cast<const QWidget*>(view.Frame()) : &view;
    source.title = titled->windowTitle().toStdString();
    return source;
}

bool WaitForPicture(BitmapView& view, QWidget* dialog)
{
    // At level 0 or below nothing is left to compute, and the caller may draw at once.
    if (view.RecomputeLevel() <= 0)
        return false;
    if (dialog)
        SendPayloadTo(&view, UM_HISTOREGISTER, 0, *dialog);
    else
        SendMessageTo(&view, UM_HISTOREGISTER, 0, 0);
    return true;
}
