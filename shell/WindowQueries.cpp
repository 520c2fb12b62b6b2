// Finding the typed queries of a widget (see WindowQueries.h).
#include "shell/WindowQueries.h"

#include <QWidget>
#include <utility>

#include "ui/WindowServices.h"

FrameQueries* FrameQueriesOf(QWidget* w)
{
    return dynamic_cast<FrameQueries*>(w);
}

ClientQueries* ClientQueriesOf(QWidget* w)
{
    return dynamic_cast<ClientQueries*>(w);
}

WindowSetPort* WindowSetsOf(QWidget* client)
{
    ClientQueries* queries = client ? ClientQueriesOf(client) : nullptr;
    return queries ? queries->WindowSets() : nullptr;
}

WindowSetPort* TheWindowSets()
{
    return WindowSetsOf(MainWindowTarget(STM_CLIENT));
}

void PostToWindowSets(QWidget* client, std::function<void(WindowSetPort&)> call)
{
    if (!client)
        return;
    // Qt drops a queued call whose context object has been destroyed.
    QMetaObject::invokeMethod(
        client,
        [client, call = std::move(call)] {
            if (WindowSetPort* sets = WindowSetsOf(client))
                call(*sets);
        },
        Qt::QueuedConnection);
}
