// Control ids and texts (see Controls.h).
#include "platform/Controls.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

// Gives controls numeric ids, reads and writes their texts by control type, and converts strings
// and colours between the program and Qt. The id is stored twice, since CtrlId reads the property
// while FindCtrl searches by object name; setting just one of them leaves the other lookup without
// an answer. CtrlText and SetCtrlText go through the same control types and fall back to the
// window title.
void SetCtrlId(QObject* ctrl, int id)
{
    ctrl->setProperty("ctrlId", id);
    ctrl->setObjectName(QStringLiteral("id%1").arg(id));
}

int CtrlId(const QObject* ctrl)
{
    if (!ctrl)
        return 0;
    QVariant v = ctrl->property("ctrlId");
    return v.isValid() ? v.toInt() : 0;
}

QWidget* FindCtrl(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    return parent->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
}

// The length is passed along, so a zero byte inside the text does not cut it short.
QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }

// 0x0080FF gives red 255, green 128, blue 0; the top byte is ignored and the colour is opaque.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

uint32_t FromQColor(const QColor& c)
{
    // Alpha is lost on the way back.
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

std::string CtrlText(const QWidget* ctrl)
{
    if (auto b = qobject_cast<const QAbstractButton*>(ctrl))
        return FromQ(b->text());
    if (auto l = qobject_cast<const QLabel*>(ctrl))
        return FromQ(l->text());
    if (auto e = qobject_cast<const QLineEdit*>(ctrl))
        return FromQ(e->text());
    if (auto e = qobject_cast<const QPlainTextEdit*>(ctrl))
        return FromQ(e->toPlainText());
    if (auto c = qobject_cast<const QComboBox*>(ctrl))
        return FromQ(c->currentText());
    if (auto g = qobject_cast<const QGroupBox*>(ctrl))
        return FromQ(g->title());
    return ctrl ? FromQ(ctrl->windowTitle()) : std::string();
}

namespace {

// A single '&' marks the next letter as the label's key; "&&" is a plain '&'.
bool HasMnemonic(const QString& text)
{
    // Stops before the last character, so a '&' at the very end marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return true;
        // Skips the second '&' of a pair; otherwise "A&&B" would take it as the mark of B.
        ++i;
    }
    return false;
}

// The control a label's key moves to: the next one after it that takes the
// focus by Tab, as a static text hands its key on in a dialog.
QWidget* NextFocusable(QWidget* label)
{
    // The focus chain is a ring: coming back to the label means that no control was found.
    for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain())
        if (w->window() == label->window() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel*>(w))
            return w;
    return nullptr;
}

}  // namespace

void SetCtrlText(QWidget* ctrl, const std::string& text)
{
    // A combo box takes the text only while it is editable; setEditText does nothing otherwise.
    QString q = ToQ(text);
    if (auto b = qobject_cast<QAbstractButton*>(ctrl))
        b->setText(q);
    else if (auto l = qobject_cast<QLabel*>(ctrl)) {
        // A buddy once set is kept by later calls, so the label's control must already follow it
        // in the focus chain when a text with a key is first set.
        l->setText(q);
        // Without a buddy the label would show the '&' itself.
        if (!l->buddy() && HasMnemonic(q))
            l->setBuddy(NextFocusable(l));
    } else if (auto e = qobject_cast<QLineEdit*>(ctrl))
        e->setText(q);
    else if (auto e = qobject_cast<QPlainTextEdit*>(ctrl))
        e->setPlainText(q);
    else if (auto c = qobject_cast<QComboBox*>(ctrl))
        c->setEditText(q);
    else if (auto g = qobject_cast<QGroupBox*>(ctrl))
        g->setTitle(q);
    else if (ctrl)
        ctrl->setWindowTitle(q);
}
