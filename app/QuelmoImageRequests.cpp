// The client's router of the image window's document requests that still
// come as requests, served on the port of the addressed image window, found
// in the client's window registry.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "app/ProductBoxes.h"
#include "script/CmdWindowRequests.h"
#include "script/ImageWindowRequests.h"
#include "script/WindowRegistry.h"

void RouteImageRequest(Quelmo& client, CmdPanelRequest& r)
{
    const int32_t code = r.status;
    r.status = 0;
    try {
        WindowRegistry* windows = client.Windows();
        if (!windows) {
            r.argA = CmdRequestArg{};
            return;
        }
        r.status = code;
        CmdServeImageWindowRequest(r, *windows);
    } catch (const std::bad_alloc&) {
        ReportSetCreationError(&client, nullptr);
        r.status = 0;
        r.argA = CmdRequestArg{};
    } catch (const std::exception& e) {
        ReportSetCreationError(&client, e.what());
        r.status = 0;
        r.argA = CmdRequestArg{};
    }
}
