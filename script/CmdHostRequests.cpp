// Host requests of the built-ins about data sets, built on the running
// session's host dispatch (CmdHostCall).
#include "script/CmdHostRequests.h"

#include "script/CmdArgs.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"

int32_t CmdHostDataSetRequest(int32_t index, int32_t status, int64_t b, int64_t c)
{
    CmdRequest request;
    request.type = CRQ_DATASLOT;
    request.argA.value = index;
    request.argB.value = b;
    request.argC.value = c;
    request.status = status;
    CmdHostCall(request);
    return request.status;
}

bool CmdDataSetTarget(CmdRequest& request, CmdValue& cell, bool checkOnly)
{
    const int32_t index = CmdArgDataSetIndex(cell, true);
    request.type = CRQ_DATASET;
    request.argA = CmdRequestArg{};
    request.argA.value = index;
    if (checkOnly) {
        CmdDataSetAt(index);
        return true;
    }
    if (CmdHasDataSet(index))
        return true;
    return CmdHostDataSetRequest(index, 0, 0, 0) >= 0;
}

CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle)
{
    const auto fields = static_cast<uint32_t>(handle.LiteralPosition());
    return CmdPlotSelection{static_cast<int32_t>(fields & 0xFFFF), static_cast<int32_t>(fields >> 16)};
}

int32_t CmdArgIntOr(CmdValue* args, int32_t count, int32_t i, int32_t fallback)
{
    int32_t v = fallback;
    if (i < count)
        CmdArgOptInt(args[i], &v);
    return v;
}
