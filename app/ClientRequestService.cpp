// The client's request service (see ClientRequestService.h).
#include "app/ClientRequestService.h"

#include <QObject>

#include "app/ClientEvents.h"
#include "app/Quelmo.h"
#include "data/DDtIterator.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"

// The cast accepts any number, so this switch is the real test. Keep it in step with
// ServeClientService: a type missing here is answered 0 before its case is reached, and a type
// listed here without a case would count as handled with nothing done.
bool IsClientServiceType(uintptr_t type)
{
    switch (static_cast<ClientServiceType>(type)) {
    case ClientServiceType::ShowSetInDataView:
    case ClientServiceType::FindWindow:
    case ClientServiceType::ListWindows:
    case ClientServiceType::ListDiagrams:
    case ClientServiceType::NewPlotWindow:
    case ClientServiceType::SectionDialog:
    case ClientServiceType::SectionDialogWithLimits:
    case ClientServiceType::SetMatches:
        return true;
    }
    return false;
}

intptr_t ServeClientService(Quelmo& client, uintptr_t type, ClientServiceRequest& r)
{
    if (!IsClientServiceType(type))
        return 0;
    switch (static_cast<ClientServiceType>(type)) {
    case ClientServiceType::ShowSetInDataView:
        client.ShowSetInDataView(r.a0, true);
        break;
    case ClientServiceType::FindWindow: {
        DMDIChild* w = client.FindTargetWindow(r.a0);
        // Id 0 tells the caller that no window was found.
        r.windowId = w ? w->WindowId() : 0;
        break;
    }
    case ClientServiceType::ListWindows:
        // Without a list the client is not asked at all and the count is 0.
        r.a4 = r.list ? client.ListWindows(*r.list, r.kindMask, r.skipId) : 0;
        break;
    case ClientServiceType::ListDiagrams: {
        SelectionClient& chooser = client;
        r.a4 = r.list ? chooser.ListDiagrams(*r.list, r.a0) : 0;
        break;
    }
    case ClientServiceType::NewPlotWindow: {
        // The id starts at 0, so windowId stays 0 when the call sets none. An empty title is
        // passed as null.
        int32_t id = 0;
        client.NewPlotWindow(nullptr, r.title.empty() ? nullptr : r.title.c_str(), &id);
        r.windowId = id;
        break;
    }
    case ClientServiceType::SectionDialog:
    case ClientServiceType::SectionDialogWithLimits:
        // This case hands back the dialog function's own answer instead of reaching the common
        // return below.
        return ShowSectionDialogFromRequest(client, r, static_cast<ClientServiceType>(type) ==
                                                           ClientServiceType::SectionDialogWithLimits);
    case ClientServiceType::SetMatches: {
        // The query is built afresh for each request over the client's sets, and only a yes or no
        // (1 or 0) goes back in a4.
        DDtQuery query(&client.Sets(), r.criterion);
        r.a4 = query.Matches(r.a0) ? 1 : 0;
        break;
    }
    }
    return kMessageHandled;
}

namespace {

// The client's services as windows call them.
class ClientServicePort : public QObject, public ClientServices {
public:
    explicit ClientServicePort(Quelmo& client) : QObject(&client), client_(client) {}
    void WindowEvent(const std::vector<double>& values) override
    {
        // A client without an event object simply drops the event.
        if (ClientEvents* events = ClientEvents::Of(&client_))
            events->QueueHandlerEvents(&values);
    }
    bool Serve(ClientServiceType type, ClientServiceRequest& request) override
    {
        // The enum becomes a plain number again for the shared entry, and the message answer
        // becomes a bool: a refused type gives 0 and so false.
        return ServeClientService(client_, static_cast<uintptr_t>(type), request) == kMessageHandled;
    }

private:
    Quelmo& client_;
};

}  // namespace

void AttachClientServices(Quelmo& client)
{
    // No pointer is kept: the constructor makes the client the QObject parent, which finds and
    // deletes the port as its child.
    new ClientServicePort(client);
}
