// Type check of host requests and the common entry of every host.
#include "script/CmdRequest.h"

bool CmdIsRequestType(int32_t type)
{
    return type >= CRQ_EXIT && type <= CRQ_FILEINFO;
}

void CmdHost::Serve(CmdRequest& request)
{
    if (!CmdIsRequestType(request.type)) {
        request.type = -1;
        request.status = -1;
        return;
    }
    HandleRequest(request);
}
