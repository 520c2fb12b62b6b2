// The image-window requests read into typed calls of ImageWindowPort.
#include "script/ImageWindowRequests.h"

#include <cmath>
#include <exception>
#include <string>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "imagedoc/ImageScriptRequests.h"
#include "script/WindowRegistry.h"

namespace {

using ImageOp = ImageWindowOperation;

// Decodes the words of an image-window request into calls on the window's port. The window id in
// argA is resolved first; then the code is saved, status and argA are cleared, and a code outside
// the known operations ends there with 0. The switch reads argB and argC as the operation requires
// and mostly raises status only on success, so a missing word usually leaves 0. An exception
// resets the answer to 0 and is handed to the port to report.
std::string TextWord(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

// argC points to three doubles: item and index come in through the first two, and the third
// receives a number. Without them nothing can be asked, and the answer stays 0.
void Information(CmdPanelRequest& r, ImageWindowPort& port)
{
    auto* numbers = r.argC.Ref<double>();
    if (!numbers)
        return;
    const int32_t item = static_cast<int32_t>(std::trunc(numbers[0]));
    const int32_t index = static_cast<int32_t>(std::trunc(numbers[1]));
    // The regions are delivered as an array in argB; the third number is set to 1 only when there
    // is an array to fill.
    if (item == 10) {
        if (auto* out = r.argB.Ref<Arry>()) {
            port.RegionInfo(*out);
            numbers[2] = 1;
        }
    } else {
        const ScriptInfoAnswer a = port.Information(item, index);
        if (a.isText) {
            if (auto* out = r.argB.Ref<std::string>())
                *out = a.text;
        }
        // A text item leaves the caller's third number untouched unless the answer carries a
        // number as well.
        if (!a.isText || a.numberToo)
            numbers[2] = a.number;
    }
    r.status = 1;
}

// Relies on status being 0 on entry: cases that return without setting it, such as NewImage and
// SetRange, answer 0 even after the port call was made.
void Serve(ImageOp op, CmdPanelRequest& r, ImageWindowPort& port)
{
    switch (op) {
    case ImageOp::Information:
        Information(r, port);
        return;
    case ImageOp::SaveImage: {
        const auto* options = r.argC.Ref<const int32_t>();
        // Stands in for missing option numbers, so saving needs only the name; it has to outlive
        // the call below.
        const int32_t zero[3] = {0, 0, 0};
        r.status = port.SaveImage(TextWord(r.argB), options ? options : zero);
        return;
    }
    case ImageOp::SetView: {
        const auto* v = r.argB.Ref<const int32_t>();
        // The five numbers follow the field order of ImageViewChange, so reordering that struct
        // would change the meaning of requests.
        if (v)
            r.status = port.SetView(ImageViewChange{v[0], v[1], v[2], v[3], v[4]}) ? 1 : 0;
        return;
    }
    case ImageOp::DataSet:
        // ~index shows that data set; an index copies its image as the
        // local image (the answer stays 0).
        if (r.argC.value < 0)
            r.status = port.ShowDataSet(int32_t(~r.argC.value)) ? 1 : 0;
        else if (const auto* set = r.argB.Ref<const QuelmoData>())
            port.TakeDataSetImage(*set);
        return;
    case ImageOp::SetData: {
        const auto* record = r.argC.Ref<const SetDataRecord>();
        ImageDataChange change;
        change.flags = record ? record->flags : 0;
        change.text = record ? record->text : nullptr;
        // argB does not tell its own type; this flag decides whether it is read as a fill value or
        // as an array. The other pointer stays null, and without a record the flags are 0, which
        // selects the array.
        if (change.flags & 0x10000)
            change.value = r.argB.Ref<const double>();
        else
            change.array = r.argB.Ref<const Arry>();
        r.status = port.SetData(change);
        return;
    }
    case ImageOp::GetData: {
        const auto* pair = r.argC.Ref<const int32_t>();
        auto* out = r.argB.Ref<Arry>();
        r.status = out && pair && port.GetData(*out, uint32_t(pair[0]), pair[1]) ? 1 : 0;
        return;
    }
    case ImageOp::NewImage:
        if (const auto* record = r.argB.Ref<const double>())
            port.NewImage(record);
        return;
    case ImageOp::SetGradation:
        // Null pointers are passed on deliberately, because a missing x or y switches the curve
        // off.
        port.SetGradation(r.argB.Ref<const Arry>(), r.argC.Ref<const Arry>());
        r.status = 1;
        return;
    case ImageOp::FindStars: {
        auto* table = r.argB.Ref<Arry>();
        const auto* params = r.argC.Ref<const double>();
        if (table && params)
            r.status = port.FindStars(*table, params) ? 1 : 0;
        return;
    }
    case ImageOp::AddStars: {
        const auto* table = r.argB.Ref<const Arry>();
        const auto* params = r.argC.Ref<const double>();
        if (table && params)
            port.AddStars(*table, params);
        // AddStars returns nothing, so reaching this line counts as success.
        r.status = 1;
        return;
    }
    case ImageOp::MatchStars: {
        const auto* block = r.argC.Ref<const CmdMatchStarsBlock>();
        // The pointers inside the block are checked as well as the block itself, so the port is
        // called only with both present.
        if (block && block->reference && block->result)
            r.status = port.MatchStars(*block) ? 1 : 0;
        return;
    }
    case ImageOp::MapImage: {
        const auto* block = r.argC.Ref<const CmdMapImageBlock>();
        if (block && block->result && block->transform)
            r.status = port.MapImage(*block) ? 1 : 0;
        return;
    }
    case ImageOp::SetRange: {
        const auto* record = r.argB.Ref<const CmdSetRangeRecord>();
        if (!record)
            return;
        // The section decides how argC is read: as a region array or as a block of values. At most
        // one of the two pointers passed is not null.
        const bool regions = record->section == kCmdRegionSection;
        port.SetRange(*record, regions ? nullptr : r.argC.Ref<const CmdSetRangeValues>(),
                      regions ? r.argC.Ref<const Arry>() : nullptr);
        return;
    }
    }
}

// Must name the same operations as the switch in Serve: one added only there would be turned away
// before it is reached.
bool IsImageOperation(int32_t code)
{
    switch (static_cast<ImageOp>(code)) {
    case ImageOp::Information: case ImageOp::SaveImage: case ImageOp::SetView: case ImageOp::DataSet: case ImageOp::SetData:
    case ImageOp::GetData: case ImageOp::NewImage: case ImageOp::SetGradation: case ImageOp::FindStars: case ImageOp::AddStars:
    case ImageOp::MatchStars: case ImageOp::MapImage: case ImageOp::SetRange:
        return true;
    }
    return false;
}

}  // namespace

void CmdServeImageRequest(CmdPanelRequest& r, ImageWindowPort& port)
{
    // status is both code and answer, so the code is saved before the answer is preset to 0.
    const int32_t code = r.status;
    r.status = 0;
    r.argA = CmdRequestArg{};
    if (!IsImageOperation(code))
        return;
    try {
        Serve(static_cast<ImageOp>(code), r, port);
    } catch (...) {
        r.status = 0;
        // Must be called inside the handler, where the current exception is still available.
        port.ReportError(std::current_exception());
    }
}

void CmdServeImageWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows)
{
    // The id has to be read here, because serving the request clears argA.
    ImageWindowPort* port = windows.ImageWindow(static_cast<int32_t>(r.argA.value)).port;
    if (!port) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    CmdServeImageRequest(r, *port);
}
