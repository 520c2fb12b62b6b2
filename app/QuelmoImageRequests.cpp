// The client's router of the command language's image requests: windows
// made or named by IMAGE, star matches and image mappings of plain arrays,
// and every other request handed to the addressed image window.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "align/StarTableMatch.h"
#include "app/ProductBoxes.h"
#include "imagedoc/ImageScriptRequests.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/CmdImageRecords.h"
#include "script/CmdWindowRequests.h"
#include "shell/WindowKind.h"
#include "stack/ImageMapping.h"

namespace {

constexpr int32_t kFirstImageId = 20302;
constexpr int32_t kLastImageId = 25301;

BitmapFrame* ImageWindowFrame(DMDIChild* child)
{
    return dynamic_cast<BitmapFrame*>(child);
}

} // namespace

void Quelmo::RouteImageRequest(CmdPanelRequest& r)
{
    const int32_t code = r.status;
    const auto id = static_cast<int32_t>(r.argA.value);
    r.status = 0;
    try {
        if (code == 17) {
            const auto form = static_cast<int32_t>(r.argC.value);
            if (form == 1) {
                r.status = static_cast<int32_t>(r.argB.value) + kFirstImageId;
            } else if (form == 2 || form == 3) {
                const int32_t set = form == 2 ? -1 : static_cast<int32_t>(r.argB.value);
                r.status = CreateImageWindow(set, nullptr, false, this) ? Counter(WK_IMAGE) : 0;
            }
            return;
        }
        if (code == 1041 && id == 0) {
            const auto* block = static_cast<const CmdMatchStarsBlock*>(r.argC.ptr);
            if (block && block->stars && block->reference && block->result)
                r.status = MatchStarTables(*block->result, *block->stars, *block->reference, block->colours,
                                           StarMatchOptions{block->options, block->radius}) == 0;
            return;
        }
        if (code == 1042 && id == 0) {
            const auto* block = static_cast<const CmdMapImageBlock*>(r.argC.ptr);
            if (block && block->result && block->source && block->transform)
                r.status = MapImageArray(*block->result, *block->source, *block->transform, block->options) == 0;
            return;
        }
        BitmapFrame* frame = id >= kFirstImageId && id <= kLastImageId ? ImageWindowFrame(FindChildById(id)) : nullptr;
        if (!frame || !frame->ImageView()) {
            r.argA = CmdRequestArg{};
            return;
        }
        if (code == 1028 && static_cast<uint32_t>(r.argC.value) > 100) {
            // A second window: its view, or no copy at all when the id
            // names no image window.
            BitmapFrame* other = ImageWindowFrame(FindChildById(static_cast<int32_t>(r.argC.value)));
            if (!other || !other->ImageView()) {
                r.argA = CmdRequestArg{};
                return;
            }
            r.argC = CmdRequestArg{};
            r.argC.ptr = other->ImageView();
        }
        r.status = code;
        frame->ImageView()->ServeScriptRequest(r);
    } catch (const std::bad_alloc&) {
        ReportSetCreationError(this, nullptr);
        r.status = 0;
        r.argA = CmdRequestArg{};
    } catch (const std::exception& e) {
        ReportSetCreationError(this, e.what());
        r.status = 0;
        r.argA = CmdRequestArg{};
    }
}
