// The client's set service for the programs (see ClientSetPort in Quelmo.h):
// the set port over the client's store, loader and exports (CmdStoreSets),
// completed by what only the client has: its clipboard, its error boxes, its
// project file as the import name and its sheet import.
#include <QObject>
#include <string>

#include "app/Quelmo.h"
#include "app/WindowPasteHost.h"
#include "data/SetClipboard.h"
#include "platform/QtClipboardPort.h"
#include "script/CmdPorts.h"
#include "script/CmdStoreDataSets.h"
#include "ui/MessageBoxes.h"

namespace {

// The object name of the service among the client's children.
constexpr char kSetServiceName[] = "SetService";

class QuelmoSetRequests : public QObject, public CmdStoreSets {
public:
    explicit QuelmoSetRequests(Quelmo& client)
        : QObject(&client), CmdStoreSets(client.Sets(), client.Loader(), client.Exports()), client_(client)
    {
        setObjectName(kSetServiceName);
    }

    bool CopySet(int32_t set) override
    {
        QtClipboardPort port(client_.window());
        return CopySetToClipboard(port, Store(), set);
    }

    bool PasteIntoSet(int32_t set) override
    {
        QtClipboardPort port(client_.window());
        WindowPasteHost host(&client_);
        return ::PasteIntoSet(port, Loader(), set, kPasteHeaderOnly | kPasteQuiet, host);
    }

    int32_t AddToPlot(int32_t, int32_t, int32_t, int32_t) override
    {
        ErrorBox(&client_, kCmdNotAvailable);
        return 0;
    }

protected:
    void ShowFailure(const std::string& text) override { ErrorBox(&client_, text.c_str()); }
    std::string ImportName() override { return client_.ProjectFile(); }
    bool ReadSheet(int32_t set, const std::string& file, const SheetRequest& sheet) override
    {
        return client_.ImportSpreadsheetIntoSet(file.c_str(), set, sheet);
    }

private:
    Quelmo& client_;
};

}  // namespace

SetPort& ClientSetPort(Quelmo& client)
{
    QObject* child = client.findChild<QObject*>(kSetServiceName, Qt::FindDirectChildrenOnly);
    if (auto* service = dynamic_cast<QuelmoSetRequests*>(child))
        return *service;
    // Made with the first request, it goes with the client.
    return *new QuelmoSetRequests(client);
}
