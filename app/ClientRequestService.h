// The client's request service for windows and dialogs: a set shown in a
// data view, a window found by id, windows and diagrams listed into a list,
// a new plot window, the section dialog asked for by a request, and whether
// a set carries the flags of a criterion. The record carries values, ids and
// a typed list; windows come back as ids, never as pointers.
#pragma once

#include <cstdint>
#include <string>

class IdxSel;
class Quelmo;

// The UM_CLIENTREQUEST types this service answers.
enum class ClientServiceType : uintptr_t {
    ShowSetInDataView = 3,
    FindWindow = 4,
    ListWindows = 5,
    ListDiagrams = 6,
    NewPlotWindow = 7,
    SectionDialog = 10,
    SectionDialogWithLimits = 11,
    SetMatches = 12,
};

struct ClientServiceRequest {
    // The set (3, 12) or the window id (4, 6; 0 the current plot window).
    int32_t a0 = 0;
    // The answer: rows listed (5, 6), whether the set matches (12).
    int32_t a4 = 0;
    // 5 and 6: the list filled with rows keyed by window id.
    IdxSel* list = nullptr;
    // 5: the kinds listed (-1 all, rows then numbered) and a window left out.
    int64_t kindMask = 0;
    int32_t skipId = 0;
    // 7: the new window's title (empty: numbered).
    std::string title;
    // 4: the window found; 7: the new window; 0 when none.
    int32_t windowId = 0;
    // 12: the flag bits a matching set has one of.
    int32_t criterion = 0;
    // 10 and 11: the set in a0 (complemented: that set alone), the array,
    // the caption in title, and 11's limits.
    int32_t array = 0;
    double lower = 0, upper = 0;
};

// True for the types ServeClientService answers.
bool IsClientServiceType(uintptr_t type);
// 1000 when the type was served, 0 for another type.
intptr_t ServeClientService(Quelmo& client, uintptr_t type, ClientServiceRequest& request);

// The section dialog shown for a request, with or without the limits of the
// record; 1000.
intptr_t ShowSectionDialogFromRequest(Quelmo& client, ClientServiceRequest& request, bool withLimits);
