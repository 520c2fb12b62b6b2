// The client's image service for the image built-ins that need no window:
// IMAGE makes or names an image window, MATCHSTARS matches two tables and
// MAPIMAGE maps a plain array.
#include "app/Quelmo.h"

#include <exception>
#include <new>

#include "align/StarTableMatch.h"
#include "app/ProductBoxes.h"
#include "script/CmdImageRecords.h"
#include "shell/WindowKind.h"
#include "stack/ImageMapping.h"

namespace {

// What a computation for a program threw, shown as the client shows a
// failed creation of data; the computation then answers false (0).
template <class Compute>
auto ComputeOrReport(Quelmo& client, Compute compute) -> decltype(compute())
{
    try {
        return compute();
    } catch (const std::bad_alloc&) {
        ReportSetCreationError(&client, nullptr);
    } catch (const std::exception& e) {
        ReportSetCreationError(&client, e.what());
    }
    return {};
}

}  // namespace

int32_t RouteImageRequest(Quelmo& client, const ImageWindowOpenForm& form)
{
    if (form.form == CMD_OPEN_NUMBER)
        return static_cast<int32_t>(int64_t{form.value} + kCmdImageIdBase);
    if (form.form != CMD_OPEN_NONE && form.form != CMD_OPEN_DATASET)
        return 0;
    const int32_t set = form.form == CMD_OPEN_NONE ? -1 : form.value;
    return ComputeOrReport(client, [&]() -> int32_t {
        return client.CreateImageWindow(set, nullptr, false, &client) ? client.Counter(WK_IMAGE) : 0;
    });
}

bool RouteImageRequest(Quelmo& client, const CmdMatchStarsBlock& block)
{
    if (!block.stars || !block.reference || !block.result)
        return false;
    return ComputeOrReport(client, [&] {
        return MatchStarTables(*block.result, *block.stars, *block.reference, block.colours,
                               StarMatchOptions{block.options, block.radius}) == 0;
    });
}

bool RouteImageRequest(Quelmo& client, const CmdMapImageBlock& block)
{
    if (!block.result || !block.source || !block.transform)
        return false;
    return ComputeOrReport(client, [&] {
        return MapImageArray(*block.result, *block.source, *block.transform, block.options) == 0;
    });
}
