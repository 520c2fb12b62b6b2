// Command items, enablers and menu resources (see Commands.h).
#include "platform/Commands.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "platform/Controls.h"
#include "platform/PWindow.h"

namespace {
// Ties menu items and keys to the command ids of a target window. An item carries its id as action
// data, a key gets one from a callback, and both end in the target's HandleCommand. EnableCommand
// decides the state, for a whole menu in RunMenuEnablers and for a single key at the moment it is
// pressed. Targets are held as guarded widget pointers and looked up at each use, so items and
// keys do nothing once the window is gone. The menu builder is one shared function, empty until
// registered.
MenuResourceBuilder& Builder()
{
    static MenuResourceBuilder builder;
    return builder;
}
// Taken as an override, a key comes back as a key press and runs its
// command while it is enabled.
class OwnKeyFilter : public QObject {
public:
    OwnKeyFilter(QObject* parent, PWindow* target, std::function<int(QKeyCombination)> commandOf)
        : QObject(parent), target_(target ? target->Widget() : nullptr), commandOf_(std::move(commandOf))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // The cast relies on the type check above: both event types are key events.
        const int id = commandOf_(static_cast<QKeyEvent*>(event)->keyCombination());
        if (id == 0)
            return QObject::eventFilter(watched, event);
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            if (PWindow* target = AsPWindow(target_)) {
                CommandEnabler ce(id);
                target->EnableCommand(ce);
                if (ce.enabled)
                    target->HandleCommand(id, 0, nullptr);
            }
        }
        // A claimed key ends here even when its command is greyed or the target is gone, so the
        // control does not see it.
        return true;
    }

private:
    QPointer<QWidget> target_;
    std::function<int(QKeyCombination)> commandOf_;
};
} // namespace

void TakeOwnKeys(QObject* owner, QWidget* control, PWindow* target, std::function<int(QKeyCombination)> commandOf)
{
    // The filter goes with owner, not with control; Qt drops a deleted filter from the controls by
    // itself.
    if (control)
        control->installEventFilter(new OwnKeyFilter(owner, target, std::move(commandOf)));
}

QAction* BindCommand(QAction* a, int id, PWindow* target)
{
    a->setData(id);
    QPointer<QWidget> w = target ? target->Widget() : nullptr;
    // With the action as context the connection ends with it, so the captured pointer cannot
    // outlive the action.
    QObject::connect(a, &QAction::triggered, a, [w, id, a] {
        if (PWindow* pw = AsPWindow(w))
            pw->HandleCommand(id, 0, a);
    });
    return a;
}

QAction* AddCommandItem(QMenu* menu, int id, const std::string& text, PWindow* target)
{
    return BindCommand(menu->addAction(ToQ(text)), id, target);
}

int ActionCommandId(const QAction* action)
{
    // Separators and other items without data give 0, hence 0 cannot serve as a command id.
    return action && action->data().isValid() ? action->data().toInt() : 0;
}

void RunMenuEnablers(QMenu* menu, PWindow* target)
{
    if (!target)
        return;
    for (QAction* a : menu->actions()) {
        int id = ActionCommandId(a);
        if (id == 0)
            continue;
        // The enabler sees the item's present text; it changes it only
        // through SetText.
        CommandEnabler ce(id);
        ce.text = FromQ(a->text());
        target->EnableCommand(ce);
        a->setEnabled(ce.enabled);
        // A negative value leaves the check state alone; 0 unchecks and 1 checks, and both make
        // the item checkable.
        if (ce.checked >= 0) {
            a->setCheckable(true);
            a->setChecked(ce.checked == 1);
        }
        if (ce.hasText)
            a->setText(ToQ(ce.text));
    }
}

void SetMenuResourceBuilder(MenuResourceBuilder builder) { Builder() = std::move(builder); }

QMenu* LoadMenuResource(int id, QWidget* parent)
{
    // An empty builder must not be called, as std::function would throw.
    return Builder() ? Builder()(id, parent) : nullptr;
}
