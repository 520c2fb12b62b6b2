// Messages, timers and key pre-processing of the program's windows (see
// PWindow.h). A widget knows its PWindow through a property, so a message to a
// half-destroyed window finds nothing instead of a dangling object.
#include "platform/PWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <string>

#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"

namespace {

const char* const kPWindowProperty = "orvPWindow";

bool IsEditableText(const QObject* obj)
{
    if (auto* e = qobject_cast<const QLineEdit*>(obj))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(obj))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(obj))
        return !e->isReadOnly();
    if (auto* cb = qobject_cast<const QComboBox*>(obj))
        return cb->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(obj) != nullptr;
}

// A paste with no text on the clipboard: the field would only lose its
// selection, or read a clipboard that holds nothing at all.
bool PastesNothing(const QObject* obj, const QKeyEvent& key)
{
    if (!key.matches(QKeySequence::Paste) || !IsEditableText(obj))
        return false;
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return !data || !data->hasText() || data->text().isEmpty();
}

// One application-wide filter gives each window the first look at every key
// pressed in it, as the message loop's pre-processing did. Pasting an empty
// clipboard into a text field changes nothing.
class KeyPreprocessor : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        if (PastesNothing(obj, *static_cast<QKeyEvent*>(ev)))
            return true;
        QWidget* top = static_cast<QWidget*>(obj)->window();
        PWindow* pw = AsPWindow(top);
        return pw && pw->PreProcessKey(*static_cast<QKeyEvent*>(ev));
    }
};

void EnsureKeyPreprocessor()
{
    static KeyPreprocessor* filter = nullptr;
    if (!filter && qApp) {
        filter = new KeyPreprocessor;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

QPointer<QWidget> g_mainWindow;

} // namespace

PWindow::PWindow(QWidget* self) : self_(self)
{
    self_->setProperty(kPWindowProperty, QVariant::fromValue(static_cast<void*>(this)));
    EnsureKeyPreprocessor();
}

PWindow::~PWindow()
{
    self_->setProperty(kPWindowProperty, QVariant());
    for (auto& [id, timer] : timers_)
        delete timer;
}

intptr_t PWindow::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_COMMAND) {
        HandleCommand(static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF),
                      nullptr);
        return 0;
    }
    if (msg == WM_TIMER) {
        HandleTimer(static_cast<int>(wParam));
        return 0;
    }
    return 0;
}

void PWindow::SetTimer(int id, int ms)
{
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer;
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, self_, [this, id] { HandleTimer(id); });
    }
    t->start(ms);
}

void PWindow::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it != timers_.end())
        it->second->stop();
}

bool PWindow::HasTimer(int id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

PWindow* AsPWindow(const QObject* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<PWindow*>(widget->property(kPWindowProperty).value<void*>());
}

intptr_t SendMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    PWindow* pw = AsPWindow(target);
    return pw ? pw->HandleMessage(msg, wParam, lParam) : 0;
}

bool PostMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (!AsPWindow(target))
        return false;
    // Qt drops a queued call whose context object has been destroyed.
    QMetaObject::invokeMethod(
        target,
        [target, msg, wParam, lParam] {
            if (PWindow* pw = AsPWindow(target))
                pw->HandleMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
    return true;
}

bool PostTextMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, const char* text)
{
    if (!text)
        return PostMessageTo(target, msg, wParam, 0);
    return PostPayloadTo(target, msg, wParam, std::string(text));
}

bool PostCommand(QWidget* target, int id, int code)
{
    return PostMessageTo(target, WM_COMMAND, MakeCommandParam(id, code), 0);
}

void SetAppMainWindow(QWidget* w) { g_mainWindow = w; }

QWidget* AppMainWindow() { return g_mainWindow.data(); }
