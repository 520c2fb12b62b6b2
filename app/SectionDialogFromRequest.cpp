// The section dialog asked for by a request (see ClientRequestService.h).
#include "app/ClientRequestService.h"

#include "app/ClientSetDialogs.h"
#include "ui/QuelmoSubDialog.h"

// Copies five fields of the request into a fresh record, a0 becoming the set and title the
// caption, and returns what the client's set dialogs answer.
intptr_t ShowSectionDialogFromRequest(Quelmo& client, ClientServiceRequest& request, bool withLimits)
{
    SectionDialogRecord record;
    record.set = request.a0;
    record.array = request.array;
    record.caption = request.title;
    record.lower = request.lower;
    record.upper = request.upper;
    return ClientSetDialogs(client).ShowSectionDialogFromRequest(record, withLimits);
}
