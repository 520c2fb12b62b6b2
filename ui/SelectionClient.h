// What the selection dialogs ask of the MDI client: the windows that pass a
// filter, the number of data sets, and the diagrams of a plot window. The
// client implements it; the dialogs reach it through the main window.
#pragma once

#include <cstdint>
#include <string>

class IdxSel;
class d2DSet;

class SelectionClient {
public:
    virtual ~SelectionClient() = default;
    // Adds a row per window passing the filters (the client's own meaning:
    // a mask of window kinds and a window to leave out); returns how many.
    virtual int ListWindowsFor(IdxSel& list, int64_t filter1, int32_t filter2) = 0;
    virtual int32_t DataSetCount() const = 0;
    // Adds a row per diagram of the plot window with that key.
    virtual int ListDiagrams(IdxSel& list, int32_t plotKey) { return 0; }
    // Data set n (from 0) and its title; null when there is none.
    virtual d2DSet* DataSetAt(int32_t n, std::string& title) = 0;
};

// The main window's client when it answers these; null otherwise.
SelectionClient* TheSelectionClient();
