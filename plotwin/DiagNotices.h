// Where a diagram dialog's notices go: to the window that opened it (the
// first diagram window among the dialog's parents, through the dialogs
// that opened it in turn). The diagram itself knows no window.
#pragma once

#include "diagram/DiagChange.h"

class Diagram;
class DiagramOwner;
class QWidget;

// The window that opened the dialog; null when no window is among its
// parents.
DiagramOwner* OpeningWindow(const QWidget* dialog);
// The diagram changed without a notice of its own: it is laid out anew and
// the window takes the modified marks.
void NoticeModified(const QWidget* dialog, Diagram& d);
// A change notice: the window marks itself modified and redraws.
void NoticeChange(const QWidget* dialog, DiagChange change);
