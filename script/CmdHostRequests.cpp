// Host requests of the built-ins about data sets and windows, built on the
// running session's host dispatch (CmdHostCall).
#include "script/CmdHostRequests.h"

#include "script/CmdArgs.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"

namespace {

int32_t SendToWindow(CmdRequest& request, int32_t type, const CmdValue& handle, int32_t operation,
                     CmdRequestArg b, CmdRequestArg c)
{
    request.type = type;
    request.argA = CmdRequestArg{};
    request.argA.value = handle.HandleNumber();
    request.argB = b;
    request.argC = c;
    request.status = operation;
    CmdHostCall(request);
    return request.status;
}

template <CmdValueKind Kind, int32_t Type>
int32_t KindRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                    CmdRequestArg c)
{
    CmdFailWrongType(handle.Kind() != Kind);
    return SendToWindow(request, Type, handle, operation, b, c);
}

}  // namespace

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

int32_t CmdWindowQuery(CmdRequest& request, int32_t operation, const CmdValue& handle, CmdRequestArg b,
                       CmdRequestArg c)
{
    return SendToWindow(request, CRQ_DATAVIEW, handle, operation, b, c);
}

bool CmdHandleObjectCode(CmdRequest& request, const CmdValue& handle, uint32_t mask)
{
    request.argA = CmdRequestArg{};
    request.argA.value = handle.HandleNumber();
    const int32_t kind = handle.RawKind();
    const int32_t first = static_cast<int32_t>(CmdValueKind::DataView);
    const int32_t last = static_cast<int32_t>(CmdValueKind::ImageWindow);
    if (kind >= first && kind <= last) {
        // DataView .. ImageWindow map to CRQ_DATAVIEW .. CRQ_IMAGEWIN and the
        // mask bits 1 .. 16.
        const uint32_t bit = 1u << (kind - first);
        CmdFailWrongType(mask != 0 && !(mask & bit));
        request.type = CRQ_DATAVIEW + (kind - first);
        return true;
    }
    CmdFailWrongType(mask != 0);
    request.type = 0;
    return false;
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

bool CmdObjectTarget(CmdRequest& request, CmdValue& cell, bool checkOnly, uint32_t mask)
{
    if (cell.Kind() == CmdValueKind::DataSet)
        return CmdDataSetTarget(request, cell, checkOnly);
    return CmdHandleObjectCode(request, cell, mask);
}

int32_t CmdFitRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                      CmdRequestArg c)
{
    return KindRequest<CmdValueKind::Fit, CRQ_FIT>(request, handle, operation, b, c);
}

CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle)
{
    const auto fields = static_cast<uint32_t>(handle.LiteralPosition());
    return CmdPlotSelection{static_cast<int32_t>(fields & 0xFFFF), static_cast<int32_t>(fields >> 16)};
}

int32_t CmdPlotRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                       CmdRequestArg c)
{
    return KindRequest<CmdValueKind::Plot, CRQ_PLOT>(request, handle, operation, b, c);
}

int32_t CmdOpticsRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                         CmdRequestArg c)
{
    return KindRequest<CmdValueKind::Optics, CRQ_OPTICS>(request, handle, operation, b, c);
}

int32_t CmdImageRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                        CmdRequestArg c)
{
    return KindRequest<CmdValueKind::ImageWindow, CRQ_IMAGEWIN>(request, handle, operation, b, c);
}

int32_t CmdArgIntOr(CmdValue* args, int32_t count, int32_t i, int32_t fallback)
{
    int32_t v = fallback;
    if (i < count)
        CmdArgOptInt(args[i], &v);
    return v;
}
