// The client's ports for the programs (see ClientScriptPorts.h).
#include "app/ClientScriptPorts.h"

#include <exception>
#include <new>

#include "app/ClientEvents.h"
#include "app/ProductBoxes.h"
#include "app/Quelmo.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "shell/WindowKind.h"

ClientScriptPorts::ClientScriptPorts(Quelmo& client) : QObject(&client), client_(client), windows_(client)
{
    setObjectName(kCmdClientObjectName);
}

CmdPorts ClientScriptPorts::ScriptPorts()
{
    CmdPorts ports;
    ports.windows = client_.Windows();
    ports.client = ClientEvents::Of(&client_);
    ports.opener = this;
    ports.clientWindows = &windows_;
    ports.sets = &ServeRequest(client_);
    return ports;
}

int32_t ClientScriptPorts::OpenFitWindow(const FitOpenForm& form)
{
    return ServeFitRequest(client_, form);
}

int32_t ClientScriptPorts::OpenPlotWindow(const PlotOpenForm& form)
{
    return ServePlotRequest(client_, form);
}

int32_t ClientScriptPorts::OpenImageWindow(const ImageWindowOpenForm& form)
{
    if (form.form == CMD_OPEN_NUMBER)
        return static_cast<int32_t>(int64_t{form.value} + kCmdImageIdBase);
    if (form.form != CMD_OPEN_NONE && form.form != CMD_OPEN_DATASET)
        return 0;
    const int32_t set = form.form == CMD_OPEN_NONE ? -1 : form.value;
    try {
        return client_.CreateImageWindow(set, nullptr, false, &client_) ? client_.Counter(WK_IMAGE) : 0;
    } catch (const std::bad_alloc&) {
        ReportSetCreationError(&client_, nullptr);
    } catch (const std::exception& e) {
        ReportSetCreationError(&client_, e.what());
    }
    return 0;
}
