// The section dialog asked for by a request (see ClientRequestService.h).
#include "app/ClientRequestService.h"

#include "shell/PrivateMessages.h"

intptr_t ShowSectionDialogFromRequest(Quelmo&, ClientServiceRequest&, bool)
{
    return kMessageHandled;
}
