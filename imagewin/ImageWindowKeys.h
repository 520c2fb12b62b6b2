// The keyboard table of the image window: which command a key sends while
// the image window has the focus. Characters ('#', '+', '-') count by the
// text they type, the other keys by key code and modifiers.
#pragma once

#include <QString>
#include <Qt>

// The command of the key, or 0 when the table has none.
int ImageWindowKeyCommand(int key, Qt::KeyboardModifiers modifiers, const QString& text);
