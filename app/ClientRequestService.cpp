// The client's request service (see ClientRequestService.h).
#include "app/ClientRequestService.h"

#include "app/Quelmo.h"
#include "data/DDtIterator.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"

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
        r.windowId = w ? w->WindowId() : 0;
        break;
    }
    case ClientServiceType::ListWindows:
        r.a4 = r.list ? client.ListWindows(*r.list, r.kindMask, r.skipId) : 0;
        break;
    case ClientServiceType::ListDiagrams: {
        SelectionClient& chooser = client;
        r.a4 = r.list ? chooser.ListDiagrams(*r.list, r.a0) : 0;
        break;
    }
    case ClientServiceType::NewPlotWindow: {
        int32_t id = 0;
        client.NewPlotWindow(nullptr, r.title.empty() ? nullptr : r.title.c_str(), &id);
        r.windowId = id;
        break;
    }
    case ClientServiceType::SectionDialog:
    case ClientServiceType::SectionDialogWithLimits:
        return ShowSectionDialogFromRequest(client, r, static_cast<ClientServiceType>(type) ==
                                                           ClientServiceType::SectionDialogWithLimits);
    case ClientServiceType::SetMatches: {
        DDtQuery query(&client.Sets(), r.criterion);
        r.a4 = query.Matches(r.a0) ? 1 : 0;
        break;
    }
    }
    return kMessageHandled;
}
