// The client's file loads for programs (see CmdLoadRequests.h).
#include "script/CmdLoadRequests.h"

#include "data/DataLoader.h"
#include "script/CmdFileOps.h"

// Dispatches a data-set load by the operation in request.status, then overwrites that field with
// the answer, so the operation can't be read back afterwards.
bool CmdServeLoadRequest(DataLoader& loader, CmdRequest& request, const CmdSheetLoader& sheets)
{
    // A refused request leaves here unchanged, its status still holding the operation.
    if (request.type != CRQ_DATASET || request.status < CMD_OP_OPEN || request.status > CMD_OP_OPENIMG)
        return false;
    const auto n = static_cast<int32_t>(request.argA.value);
    const auto* name = request.argB.Ref<const char>();
    switch (request.status) {
    case CMD_OP_OPEN:
        request.status = loader.LoadIntoSet(name, n, static_cast<int32_t>(request.argC.value));
        break;
    case CMD_OP_OPENTXT:
        request.status = loader.ImportTextIntoSet(name, n, request.argC.Ref<TextImportSettings>());
        break;
    case CMD_OP_OPENBIN:
        request.status = loader.ImportBinaryIntoSet(name, n, request.argC.Ref<const BinImportFormat>()) ? 1 : 0;
        break;
    case CMD_OP_OPENXLS:
        // Both the callback and the record must be present; if either is missing, control drops
        // past the inner break to the message and answer 0.
        if (const auto* sheet = request.argC.Ref<const SheetRequest>(); sheets && sheet) {
            request.status = sheets(name, n, *sheet) ? 1 : 0;
            break;
        }
        loader.Host().ShowError(kLoadNoSpreadsheets, nullptr);
        request.status = 0;
        break;
    // The range check above leaves just CMD_OP_OPENIMG for this branch.
    default:
        loader.Host().ShowError(kLoadNoImages, nullptr);
        request.status = 0;
        break;
    }
    // Means handled, not loaded: a failed sheet read also returns true, with status 0.
    return true;
}
