// The client's services for windows (see ClientServices.h).
#include "ui/ClientServices.h"

#include <QObject>
#include <QWidget>

#include "ui/WindowServices.h"

// Finds the service interface by a dynamic cast over the client's direct children; the first match
// wins, and a missing client yields null like a missing service.
ClientServices* ClientServicesOf(const QObject* client)
{
    if (!client)
        return nullptr;
    for (QObject* child : client->children())
        if (auto* services = dynamic_cast<ClientServices*>(child))
            return services;
    return nullptr;
}

ClientServices* TheClientServices()
{
    return ClientServicesOf(MainWindowTarget(STM_CLIENT));
}
