// The client's saves and exports for programs (see CmdSaveRequests.h).
#include "script/CmdSaveRequests.h"

#include "data/SetExports.h"
#include "script/CmdFileOps.h"

namespace {

// The first of the three integers at argC (0 without them).
int32_t FirstValue(const CmdRequest& request)
{
    const auto* values = request.argC.Ref<const int32_t>();
    return values ? values[0] : 0;
}

}  // namespace

// On entry the request's status holds the operation, on return the answer, so a second call on the
// same request would take 1 or 0 for an operation. A failed save still returns true; only the
// status tells of the failure.
bool CmdServeSaveRequest(SetExports& exports, CmdRequest& request)
{
    // The bounds rely on the five operations being consecutive, which leaves SAVEXLS as the one
    // case that reaches default below.
    if (request.type != CRQ_DATASET || request.status < CMD_OP_SAVE || request.status > CMD_OP_SAVEXLS)
        return false;
    const auto n = static_cast<int32_t>(request.argA.value);
    const auto* name = request.argB.Ref<const char>();
    // For SAVE and SAVEAS this packs two fields: 0x0102 gives mode index 2 with the comment dialog
    // on.
    const auto word = static_cast<uint32_t>(request.argC.value);
    bool done = false;
    switch (request.status) {
    case CMD_OP_SAVE:
        done = exports.SaveSetXdf(n, false, nullptr, int32_t(word & 0xFF), (word & 0xFF00) != 0);
        break;
    case CMD_OP_SAVEAS:
        done = exports.SaveSetXdf(n, true, name, int32_t(word & 0xFF), (word & 0xFF00) != 0);
        break;
    case CMD_OP_SAVETXT: {
        const auto* names = request.argB.Ref<const CmdTextExportNames>();
        const auto* abc = request.argC.Ref<const int32_t>();
        TextFrame frame;
        if (names) {
            frame.separator = names->separators[0];
            frame.lineStart = names->separators[1];
            frame.lineEnd = names->separators[2];
        }
        // Without the three integers nothing is exported and the answer is 0; without names the
        // frame keeps its defaults.
        done = abc && exports.ExportSetText(n, names ? names->name : nullptr, abc[0], uint32_t(abc[1]), abc[2], frame);
        break;
    }
    case CMD_OP_SAVEIMG:
        done = exports.ExportSetImage(n, name, FirstValue(request));
        break;
    default:
        done = exports.ExportSetSpreadsheet(n, name, FirstValue(request));
        break;
    }
    request.status = done ? 1 : 0;
    return true;
}
