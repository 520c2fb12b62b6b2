// The client's request service for windows and dialogs: a set shown in a
// data view, a window found by id, windows and diagrams listed into a list,
// a new plot window, the section dialog asked for by a request, and whether
// a set carries the flags of a criterion. The record carries values, ids and
// a typed list; windows come back as ids, never as pointers. Windows reach it
// through ClientServices, which the client offers by a child object.
#pragma once

#include <cstdint>

#include "ui/ClientServices.h"

class Quelmo;

// True for the types ServeClientService answers.
bool IsClientServiceType(uintptr_t type);
// 1000 when the type was served, 0 for another type.
intptr_t ServeClientService(Quelmo& client, uintptr_t type, ClientServiceRequest& request);
// Gives the client the child object through which windows reach its services
// and its event handlers.
void AttachClientServices(Quelmo& client);

// The section dialog shown for a request, with or without the limits of the
// record; 1000.
intptr_t ShowSectionDialogFromRequest(Quelmo& client, ClientServiceRequest& request, bool withLimits);
