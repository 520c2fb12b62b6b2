// The programs' image-window requests: until the image windows serve them,
// every request answers 0.
#include "app/Quelmo.h"

#include "script/CmdWindowRequests.h"

void Quelmo::RouteImageRequest(CmdPanelRequest& request)
{
    request.status = 0;
    request.argA.value = 0;
}
