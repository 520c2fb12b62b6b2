// Free functions shared by the program's controls and dialogs: the help-aware
// message box every box ends in, the input-error box, the multi-selection test
// of list boxes and the font slot of windows with a font of their own.
#pragma once

#include <memory>

class QAbstractItemView;
class QFont;
class QWidget;

// Shows a box through the application's prompts; the topic is remembered for
// the box's Help button (also 0, which clears it) and adds MB_HELP when not 0.
int MsgBoxHelp(QWidget* window, int helpTopic, const char* text, const char* caption,
               unsigned style);

// Shows text (when given) in an error box captioned caption or "Eingabefehler",
// then brings the control's window to the top and focuses the control.
void ReportInputError(QWidget* control, const char* text, const char* caption = nullptr);

// True for list boxes that select several rows (multi or extended).
bool IsMultiSelectList(const QAbstractItemView* list);

// A window's own font; empty until it gets one.
using FontSlot = std::unique_ptr<QFont>;

// The height of a font as a character height (negative, in pixels).
int LogFontHeight(const QFont& font);
// The height after growing (change > 0) or shrinking by that fraction:
// d = ceil(|h| * |change|), at least 1, subtracted when h and change differ in
// sign; character heights are negative, so change > 0 gives a larger font.
int GrownFontHeight(int height, double change);

// change 0 opens the font dialog; otherwise grows or shrinks the slot's font
// (or the default GUI font). The window gets the new font. False when the
// user cancelled the dialog.
bool ChooseWindowFont(FontSlot& slot, QWidget* window, double change);
// Fills an empty slot with the default GUI font and gives it to the window.
void EnsureWindowFont(FontSlot& slot, QWidget* window);
// Gives the window the slot's font, when there is one; returns the window.
QWidget* ApplyHeldFont(FontSlot& slot, QWidget* window);
