// Command items, enablers and menu resources (see Commands.h).
#include "platform/Commands.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/Controls.h"
#include "platform/PWindow.h"

namespace {
MenuResourceBuilder& Builder()
{
    static MenuResourceBuilder builder;
    return builder;
}
} // namespace

QAction* BindCommand(QAction* a, int id, PWindow* target)
{
    a->setData(id);
    QPointer<QWidget> w = target ? target->Widget() : nullptr;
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
    return Builder() ? Builder()(id, parent) : nullptr;
}
