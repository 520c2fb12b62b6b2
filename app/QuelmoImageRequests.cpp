// The client's router of the command language's image requests that still
// come as requests: star matches and image mappings of plain arrays, and the
// document requests served on the port of the addressed image window, found
// in the client's window registry.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "align/StarTableMatch.h"
#include "app/ProductBoxes.h"
#include "script/CmdImageRecords.h"
#include "script/CmdWindowRequests.h"
#include "script/ImageWindowRequests.h"
#include "script/WindowRegistry.h"
#include "stack/ImageMapping.h"

void RouteImageRequest(Quelmo& client, CmdPanelRequest& r)
{
    const int32_t code = r.status;
    const auto id = static_cast<int32_t>(r.argA.value);
    r.status = 0;
    try {
        if (code == CMD_IMG_MATCHSTARS && id == 0) {
            const auto* block = r.argC.Ref<const CmdMatchStarsBlock>();
            if (block && block->stars && block->reference && block->result)
                r.status = MatchStarTables(*block->result, *block->stars, *block->reference, block->colours,
                                           StarMatchOptions{block->options, block->radius}) == 0;
            return;
        }
        if (code == CMD_IMG_MAPIMAGE && id == 0) {
            const auto* block = r.argC.Ref<const CmdMapImageBlock>();
            if (block && block->result && block->source && block->transform)
                r.status = MapImageArray(*block->result, *block->source, *block->transform, block->options) == 0;
            return;
        }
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
