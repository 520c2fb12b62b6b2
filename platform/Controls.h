// Controls known by numeric id, as the program's dialogs address them, and the
// conversion of the program's UTF-8 texts at the Qt boundary.
#pragma once

#include <cstdint>
#include <string>

class QAbstractButton;
class QColor;
class QObject;
class QString;
class QWidget;

// Gives a control its id: property "ctrlId" and objectName "id<N>".
void SetCtrlId(QObject* ctrl, int id);
// The control's id; 0 when it has none.
int CtrlId(const QObject* ctrl);
// The child control of parent with that id (at any depth), or null.
QWidget* FindCtrl(const QWidget* parent, int id);
// Typed lookup: null when missing or of another type.
template <class T>
T* FindCtrlAs(const QWidget* parent, int id)
{
    return dynamic_cast<T*>(FindCtrl(parent, id));
}

// Text of a control (button, label, edit, combo box, group box, window title).
std::string CtrlText(const QWidget* ctrl);
void SetCtrlText(QWidget* ctrl, const std::string& text);

QString ToQ(const std::string& text);
std::string FromQ(const QString& text);

// The program's colours (0x00BBGGRR: red in the low byte) at the Qt boundary.
QColor ToQColor(uint32_t colorRef);
uint32_t FromQColor(const QColor& color);
