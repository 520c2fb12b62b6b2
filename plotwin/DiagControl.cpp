// The diagram control: its place in the dialog, its paint and the boxes of
// drawing errors.
#include "plotwin/DiagControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/WinDefs.h"
#include "plotwin/QtDrawSurface.h"
#include "ui/ControlFuncs.h"
#include "ui/CtrlSlot.h"
#include "ui/HDialog.h"
#include "ui/MessageBoxes.h"

namespace {

// Packs the colour with red in the lowest byte, then green, then blue: red 1, green 2 and blue 3
// give 0x030201.
uint32_t ButtonFace(const QWidget& w)
{
    const QColor c = w.palette().color(QPalette::Button);
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace

// The widget base is built first and without a parent, because the core is handed a reference to
// it as its window. With a null parent, AdoptCtrlSlot is skipped and the control takes no slot.
DiagControl::DiagControl(QWidget* parent, int controlId) : DiagWindowWidget(nullptr), DiagControlCore(static_cast<DiagWindow&>(*this))
{
    setWindowTitle(QString());
    if (parent)
        AdoptCtrlSlot(parent, controlId, this);
    Page().Settings().SetBackColor(ButtonFace(*this));
}

DiagControl::~DiagControl()
{
    // The body runs before the base destructors, so the diagrams go while the window and the core
    // both still exist.
    DeleteDiagrams();
}

void DiagControl::LoadSettings()
{
    DiagWindowWidget::LoadSettings();
    // Starts from a copy of the page's own font, so the height is the one attribute replaced here.
    // It counts tenths of a point: 180 for 18 points.
    PageFont font = Page().Settings().GetPageFontRaw();
    font.height = 180;
    Page().SetPageFont(font, 2);
}

void DiagControl::ControlSize(int32_t& cx, int32_t& cy) const
{
    cx = width();
    cy = height();
}

void DiagControl::PaintOn(DrawSurface& surface, const DevRect& r)
{
    const PaintReport report = DrawAll(surface, r);
    // The flag is cleared before the severity is looked at, so a paint that reported an error
    // counts as done too.
    SetChangedSincePaint(false);
    const DiagError& e = report.error;
    if (e.Severity() >= 3)
        ErrorBoxCaptionHelp(this, e.GetText().c_str(), report.caption.c_str(), e.Value());
    else if (e.Severity() >= 1)
        MsgBoxHelp(this, e.Value(), e.GetText().c_str(), "Fehler bei der Datenanzeige:", MB_ICONWARNING);
}

void DiagControl::ShowHelp()
{
    // The cast gives null for a missing parent as well as for one that is no HDialog; the request
    // is then dropped.
    if (auto* dialog = dynamic_cast<HDialog*>(parentWidget()))
        dialog->HelpRequest(this, 0);
}

void DiagControl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    View().Paint(painter, rect(), [this](QPainter& p, const QRect& r) {
        QtDrawSurface surface(p, SurfaceKind::Screen);
        PaintOn(surface, {0, 0, r.width(), r.height()});
        surface.Flush();
    });
}

// The state passed in is ignored; the core gets one worked out anew from the tracker with this
// control's own threshold.
void DiagControl::EndMouseAction(uint32_t keys, int /*state*/)
{
    // The control counts a drag from 3 pixels on.
    DiagControlCore::EndMouseAction(keys, Tracker().current, Tracker().GetState(3, 3));
}

void DiagControl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    // Ctrl+Shift+C goes on to the base class. Alt is not tested, so Ctrl+Alt+C copies as well.
    if (event->key() == Qt::Key_C && (m & Qt::ControlModifier) && !(m & Qt::ShiftModifier)) {
        CopyMarkedWithMessage();
        return;
    }
    DiagWindowWidget::keyPressEvent(event);
}

void DiagControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnDoubleClick(TrackerView::Point(event));
        View().Sync();
    }
}
