// The clipboard operations on data sets for programs (see
// CmdClipboardRequests.h).
#include "script/CmdClipboardRequests.h"

#include "data/DataImporter.h"
#include "data/SetClipboard.h"

// On entry the status holds the operation code and on return the answer, so the code is compared
// before it is overwritten. A request of another type or operation gives false and keeps its
// status.
bool CmdServeClipboardRequest(ClipboardPort& port, DataImporter& importer, SetPasteHost& host, CmdRequest& request)
{
    if (request.type != CRQ_DATASET || (request.status != CMD_OP_COPYSET && request.status != CMD_OP_PASTESET))
        return false;
    const auto n = static_cast<int32_t>(request.argA.value);
    const bool done = request.status == CMD_OP_COPYSET
                          ? CopySetToClipboard(port, importer.Store(), n)
                          : PasteIntoSet(port, importer, n, kPasteHeaderOnly | kPasteQuiet, host);
    request.status = done ? 1 : 0;
    return true;
}
