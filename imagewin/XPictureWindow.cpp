// The manual alignment dialog's picture (see XPictureWindow.h).
#include "imagewin/XPictureWindow.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "image/Dib.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"

// Draws a 24-bit bitmap stretched over the widget and turns left-button gestures into messages to
// the dialog. A press grabs the mouse, each move goes through Drag, which adds the step to the
// shared displacement and sends it with the picture's code, and the release ends the grab.
// captured_ tells that a gesture is running, moved_ that it has already cleared what an earlier
// one left in the displacement.
int32_t XPictureWindow::displacement[2] = {0, 0};

XPictureWindow::XPictureWindow(QWidget* dialog, int code, QSize shown)
    : QWidget(dialog), dialog_(dialog), code_(code), shown_(shown)
{
    // Code 0x120 gives id 19486 and the name "picture120". As the name is not "id19486", FindCtrl
    // does not find the picture; CtrlId does read its id.
    setProperty("ctrlId", 19484 + ((code >> 4) & 15));
    setObjectName(QStringLiteral("picture%1").arg(code, 3, 16, QLatin1Char('0')));
    setFixedSize(shown);
    setFocusPolicy(Qt::ClickFocus);
}

void XPictureWindow::SetDib(const Dib* dib)
{
    // Each paint reads the bitmap through this pointer, so it must live until another one or null
    // is set.
    dib_ = dib;
    update();
}

void XPictureWindow::SetShownSize(QSize size)
{
    shown_ = size;
    setFixedSize(size);
    updateGeometry();
}

void XPictureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!dib_ || dib_->BitCount() != 24) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Stored rows run bottom up in B, G, R order.
    QImage image(dib_->Width(), dib_->Height(), QImage::Format_RGB888);
    for (int32_t y = 0; y < dib_->Height(); ++y) {
        const uint8_t* s = dib_->Row(dib_->Height() - 1 - y);
        uchar* d = image.scanLine(y);
        for (int32_t x = 0; x < dib_->Width(); ++x) {
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image);
}

void XPictureWindow::Drag(QPoint to, Qt::KeyboardModifiers mods)
{
    const QPoint d = to - last_;
    last_ = to;
    // The first step of a gesture drops the rest of an earlier one, which may come from another
    // picture.
    if (!moved_) {
        displacement[0] = displacement[1] = 0;
        moved_ = true;
    }
    // Three pixels to the right add 768. The sum is not cleared after sending, so a rest the
    // dialog leaves counts towards the next move.
    displacement[0] += d.x() * 256;
    displacement[1] += d.y() * 256;
    if (displacement[0] == 0 && displacement[1] == 0)
        return;
    // The two key bits stay clear of the picture's code while the window index is below 16.
    int code = code_;
    if (mods & Qt::ControlModifier)
        code |= 0x1000;
    if (mods & Qt::ShiftModifier)
        code |= 0x2000;
    SendPayloadTo(dialog_, UM_ALIGNDRAG, static_cast<uintptr_t>(code), displacement);
}

void XPictureWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    down_ = last_ = point_ = e->position().toPoint();
    moved_ = false;
    captured_ = true;
    grabMouse();
}

void XPictureWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!captured_)
        return;
    point_ = e->position().toPoint();
    Drag(point_, e->modifiers());
}

void XPictureWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (!captured_)
        return;
    // A click centres the clicked point: a drag from it to the centre.
    if (!moved_) {
        // In a 200 x 200 picture a click at (30, 40) drags to (99, 99) and sends 17664, 15104;
        // point_ stays at the click.
        last_ = point_ = e->position().toPoint();
        Drag(rect().center(), e->modifiers());
    }
    captured_ = false;
    releaseMouse();
}

void XPictureWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    // Picture codes leave the low four bits zero, so the added 2 marks a double click.
    SendMessageTo(dialog_, UM_ALIGNDRAG, static_cast<uintptr_t>(code_ + 2), 0);
    if (captured_) {
        captured_ = false;
        releaseMouse();
    }
}

void XPictureWindow::keyPressEvent(QKeyEvent* e)
{
    // Escape only stops the drag; displacement already sent is not taken back.
    if (e->key() == Qt::Key_Escape && captured_) {
        captured_ = false;
        releaseMouse();
        return;
    }
    QWidget::keyPressEvent(e);
}
