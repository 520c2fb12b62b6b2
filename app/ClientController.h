// The client's features route their commands through tables of their own
// beside the client's: each feature is a controller made over the client for
// a command, reaching the client's store, loader and windows through its
// public operations and holding no state of its own.
#pragma once

#include <exception>
#include <vector>

#include "shell/CommandTable.h"

class DataSetStore;
class Quelmo;
class QObject;
class QWidget;

class ClientController {
public:
    explicit ClientController(Quelmo& client);

    // A handler that threw: the program's box over the client.
    void ReportCommandFailure(int id, std::exception_ptr error);

protected:
    Quelmo& client_;
    // The client as the window over the feature's dialogs and boxes.
    QWidget& window_;
    // The client's data-set store.
    DataSetStore& sets_;
};

// The features' tables in turn: runs the handler (or enabler) of the first
// table with a row for the command; false when none has one.
bool HandleFeatureCommand(Quelmo& client, int id, int code, QObject* sender);
bool EnableFeatureCommand(Quelmo& client, CommandEnabler& ce);
// Whether a feature's row runs a handler for the command.
bool FeatureHandlesCommand(int id);
// The rows of the features' tables, appended to ranges.
void AppendFeatureRanges(std::vector<CommandRange>& ranges);
