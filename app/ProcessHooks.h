// The process-wide hooks through which lower libraries reach the program's
// services: master frames scaled through the stacking resampler, expressions
// in diagram texts and the formulas of numeric fields evaluated by the
// command language, plot records copied to the clipboard, the file
// information opened, diagram templates loaded from plot files, the plot
// windows' dialogs, the manual alignment's exclamation sound, and the
// client's data sets as the image windows see them. All are installed in one
// place while the application lives, and every one is undone when it ends,
// so nothing points into a program that is gone.
#pragma once

class DataSetStore;
class ImportHost;
class QObject;

class ProcessHooks {
public:
    ProcessHooks();
    ~ProcessHooks();
    ProcessHooks(const ProcessHooks&) = delete;
    ProcessHooks& operator=(const ProcessHooks&) = delete;

    // The data sets of store (imported through host) for the image windows,
    // in place of any before, until owner (the client) is destroyed or the
    // hooks end.
    static void ConnectImageDataSets(DataSetStore& store, ImportHost& host, QObject& owner);
};
