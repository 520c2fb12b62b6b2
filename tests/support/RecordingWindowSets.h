// A main window whose client offers recording data sets to its windows
// (data/WindowSetPort.h) and answers no message: a window that still sent
// its transfer as a client message would fail, and the message is written
// down. Set 3 (or any set read) holds three points; a stored set becomes
// set 7.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "data/WindowSetPort.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowQueries.h"
#include "support/DiagramFixtures.h"

// The client's sets; every call is written down.
class RecordingWindowSets : public WindowSetPort {
public:
    RecordingWindowSets() : x(ValuesArry({1, 2, 3})), y(ValuesArry({4, 6, 5})) {}
    int32_t SetCount() override { return 8; }
    bool ReadSet(int32_t set, CurveLayoutX* layout, SetTransfer& r) override
    {
        calls.push_back("ReadSet " + std::to_string(set) + (layout ? " layout" : ""));
        r.index = set;
        r.code = 0x100;
        r.x = x.get();
        r.y = y.get();
        r.title = "Messung";
        if (layout)
            layout->symbol = 5;
        return true;
    }
    bool StoreArrays(int32_t set, const SetArrays& arrays, SetTransfer& r) override
    {
        calls.push_back("StoreArrays " + std::to_string(set) + " " + arrays.name);
        // The first array given (Y before X before Z) is kept.
        const Arry* given = arrays.y ? arrays.y : arrays.x ? arrays.x : arrays.z;
        stored = std::make_unique<Arry>();
        if (given)
            stored->InitCopy(*given, given->ElemType(), 0);
        r.index = 7;
        r.code = 0x100;
        r.x = x.get();
        r.y = stored.get();
        return true;
    }
    void ShowSetsChanged(int32_t set) override { calls.push_back("ShowSetsChanged " + std::to_string(set)); }
    bool HasInputWindows() override
    {
        calls.push_back("HasInputWindows");
        return true;
    }
    bool OpenInputWindow(int32_t set) override
    {
        calls.push_back("OpenInputWindow " + std::to_string(set));
        return true;
    }
    void ActivateChangedSet(int32_t set) override { calls.push_back("ActivateChangedSet " + std::to_string(set)); }

    std::unique_ptr<Arry> x, y, stored;
    std::vector<std::string> calls;
};

// A client that offers the sets and answers no message: a transfer sent as
// a message would fail and be written down.
class WindowSetsClient : public QMdiArea, public PWindow, public ClientQueries {
public:
    WindowSetsClient() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t) override
    {
        if (msg == UM_CLIENTREQUEST || msg == UM_SETREQUEST)
            messages.push_back(std::to_string(msg) + " " + std::to_string(wParam));
        return 0;
    }
    int32_t CurrentLayerIndex() const override { return -1; }
    WindowSetPort* WindowSets() override { return &sets; }

    RecordingWindowSets sets;
    std::vector<std::string> messages;
};

class WindowSetsFrame : public QMainWindow, public PWindow {
public:
    WindowSetsFrame() : PWindow(this)
    {
        client = new WindowSetsClient;
        setCentralWidget(client);
        SetAppMainWindow(this);
    }
    ~WindowSetsFrame() override { SetAppMainWindow(nullptr); }
    intptr_t HandleMessage(unsigned, uintptr_t, intptr_t) override { return 0; }
    WindowSetsClient* client;
};
