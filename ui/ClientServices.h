// What windows and dialogs ask of the client by a direct call rather than a
// message: the events they report for the handlers of the command language,
// and the request service's records (a set shown in a data view, a window
// found by id, windows and diagrams listed into a list, a new plot window,
// the section dialog, whether a set carries the flags of a criterion).
// Windows come back as ids, never as pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IdxSel;
class QObject;

// The requests of the service, by the numbers of the client's table.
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

class ClientServices {
public:
    virtual ~ClientServices() = default;
    // A window's event: values[0] the count of values that follow the head,
    // values[1] the window id, values[2] the event code. The handlers bound
    // to it are queued.
    virtual void WindowEvent(const std::vector<double>& values) = 0;
    // The request served; false for a type the client does not serve.
    virtual bool Serve(ClientServiceType type, ClientServiceRequest& request) = 0;
};

// The services of that client window (one of its child objects offers them);
// null when it offers none.
ClientServices* ClientServicesOf(const QObject* client);
// The services of the main window's client; null when there are none.
ClientServices* TheClientServices();
