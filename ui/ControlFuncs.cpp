// Shared control functions (see ControlFuncs.h).
#include "ui/ControlFuncs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "platform/HelpPort.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"

int MsgBoxHelp(QWidget* window, int helpTopic, const char* text, const char* caption,
               unsigned style)
{
    // Set before the box opens, because MessageBox returns only with the user's answer.
    SetMessageBoxHelpTopic(helpTopic);
    if (helpTopic != 0)
        style |= MB_HELP;
    return AppPrompts().MessageBox(window, text ? text : "", caption ? caption : "Fehler", style);
}

void ReportInputError(QWidget* control, const char* text, const char* caption)
{
    // Without a text no box appears, but the control still gets the focus. Focusing comes last,
    // since an open box takes the focus itself.
    if (text)
        AppPrompts().MessageBox(control, text, caption ? caption : "Eingabefehler",
                                MB_ICONERROR | MB_OK);
    if (!control)
        return;
    if (QWidget* w = control->window())
        w->raise();
    control->setFocus();
}

bool IsMultiSelectList(const QAbstractItemView* list)
{
    if (!list)
        return false;
    // ContiguousSelection is not counted, although it can select several rows too.
    auto mode = list->selectionMode();
    return mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
}

int LogFontHeight(const QFont& font)
{
    // pixelSize() is -1 for a font given in points; QFontInfo then supplies the pixel size of the
    // font really used.
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -QFontInfo(font).pixelSize();
}

int GrownFontHeight(int height, double change)
{
    // Height -13 with change 0.1 gives ceil(1.3) = 2 and, as the signs differ, -15; change -0.1
    // gives -11. The cap comes before the cast because converting a double beyond int's range is
    // undefined.
    double mag = std::ceil(std::fabs(static_cast<double>(height)) * std::fabs(change));
    // A fraction of a font height always fits an int; at least one unit moves.
    int d = mag < 1.0 ? 1 : (mag > 1e6 ? 1000000 : static_cast<int>(mag));
    if ((height < 0) != (change < 0))
        d = -d;
    return height + d;
}

namespace {
void GiveFont(FontSlot& slot, QWidget* window, bool redraw)
{
    // The slot is dereferenced unchecked, so callers must have filled it.
    window->setFont(*slot);
    if (redraw)
        window->update();
}
} // namespace

bool ChooseWindowFont(FontSlot& slot, QWidget* window, double change)
{
    // Works on a copy, so a cancelled dialog leaves the slot and the window as they were.
    QFont font = slot ? *slot : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (change == 0) {
        // When the window is destroyed while the dialog is open, the window's
        // slot is gone too, so nothing is changed.
        QPointer<QWidget> alive(window);
        if (!AppPrompts().ChooseFont(window, font) || !alive)
            return false;
    } else {
        int h = GrownFontHeight(LogFontHeight(font), change);
        // setPixelSize needs a positive size: shrinking height -1 gives 0, which is raised to 1.
        font.setPixelSize(std::max(1, std::abs(h)));
    }
    slot = std::make_unique<QFont>(font);
    GiveFont(slot, window, true);
    return true;
}

void EnsureWindowFont(FontSlot& slot, QWidget* window)
{
    if (!slot)
        slot = std::make_unique<QFont>(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    GiveFont(slot, window, false);
}

QWidget* ApplyHeldFont(FontSlot& slot, QWidget* window)
{
    if (slot)
        GiveFont(slot, window, true);
    return window;
}
