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

std::string TextWord(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

void Information(CmdPanelRequest& r, ImageWindowPort& port)
{
    auto* numbers = r.argC.Ref<double>();
    if (!numbers)
        return;
    const int32_t item = static_cast<int32_t>(std::trunc(numbers[0]));
    const int32_t index = static_cast<int32_t>(std::trunc(numbers[1]));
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
        if (!a.isText || a.numberToo)
            numbers[2] = a.number;
    }
    r.status = 1;
}

void Serve(ImageOp op, CmdPanelRequest& r, ImageWindowPort& port, ImageWindowPort* target)
{
    switch (op) {
    case ImageOp::SetModified:
        r.status = port.SetModified(r.argB.value != 0) ? 1 : 0;
        return;
    case ImageOp::Description:
        if (auto* out = r.argB.Ref<std::string>())
            *out = port.Description();
        return;
    case ImageOp::SetDescription:
        port.SetDescription(TextWord(r.argB));
        return;
    case ImageOp::Information:
        Information(r, port);
        return;
    case ImageOp::OpenProcessing:
        r.status = port.OpenProcessing(TextWord(r.argB), static_cast<int32_t>(r.argC.value) - 1) ? 1 : 0;
        return;
    case ImageOp::OpenImage: {
        const auto* pair = r.argC.Ref<const int32_t>();
        r.status = port.OpenImage(TextWord(r.argB), pair ? pair[0] - 1 : -1, pair ? uint32_t(pair[1]) : 0) ? 1 : 0;
        return;
    }
    case ImageOp::SaveProcessing:
        r.status = port.SaveProcessing(std::string()) ? 1 : 0;
        return;
    case ImageOp::SaveProcessingAs:
        r.status = port.SaveProcessing(TextWord(r.argB)) ? 1 : 0;
        return;
    case ImageOp::SaveImage: {
        const auto* options = r.argC.Ref<const int32_t>();
        const int32_t zero[3] = {0, 0, 0};
        r.status = port.SaveImage(TextWord(r.argB), options ? options : zero);
        return;
    }
    case ImageOp::IsModified:
        r.status = port.IsModified() ? 1 : 0;
        return;
    case ImageOp::Copy:
        // Options up to 100 are copies to the clipboard; above, the other
        // window's id.
        if (uint32_t(r.argC.value) <= 100)
            r.status = port.CopyToClipboard(uint32_t(r.argC.value)) ? 1 : 0;
        else if (target)
            r.status = target->TakeStateFrom(port) ? 1 : 0;
        return;
    case ImageOp::Paste:
        r.status = port.Paste() ? 1 : 0;
        return;
    case ImageOp::SetView: {
        const auto* v = r.argB.Ref<const int32_t>();
        if (v)
            r.status = port.SetView(ImageViewChange{v[0], v[1], v[2], v[3], v[4]}) ? 1 : 0;
        return;
    }
    case ImageOp::ProcessingFile: {
        ProcessingFileName file = port.ProcessingFile();
        r.text = std::move(file.name);
        r.status = file.named ? 1 : 0;
        return;
    }
    case ImageOp::SetProcessingFile:
        port.SetProcessingFile(TextWord(r.argB));
        r.status = 1;
        return;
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
        r.status = 1;
        return;
    }
    case ImageOp::MatchStars: {
        const auto* block = r.argC.Ref<const CmdMatchStarsBlock>();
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
        const bool regions = record->section == kCmdRegionSection;
        port.SetRange(*record, regions ? nullptr : r.argC.Ref<const CmdSetRangeValues>(),
                      regions ? r.argC.Ref<const Arry>() : nullptr);
        return;
    }
    }
}

bool IsImageOperation(int32_t code)
{
    switch (static_cast<ImageOp>(code)) {
    case ImageOp::SetModified: case ImageOp::Description: case ImageOp::SetDescription: case ImageOp::Information:
    case ImageOp::OpenProcessing: case ImageOp::OpenImage: case ImageOp::SaveProcessing: case ImageOp::SaveProcessingAs:
    case ImageOp::SaveImage: case ImageOp::IsModified: case ImageOp::Copy: case ImageOp::Paste: case ImageOp::SetView:
    case ImageOp::ProcessingFile: case ImageOp::SetProcessingFile: case ImageOp::DataSet: case ImageOp::SetData:
    case ImageOp::GetData: case ImageOp::NewImage: case ImageOp::SetGradation: case ImageOp::FindStars: case ImageOp::AddStars:
    case ImageOp::MatchStars: case ImageOp::MapImage: case ImageOp::SetRange:
        return true;
    }
    return false;
}

}  // namespace

void CmdServeImageRequest(CmdPanelRequest& r, ImageWindowPort& port, ImageWindowPort* target)
{
    const int32_t code = r.status;
    r.status = 0;
    r.argA = CmdRequestArg{};
    if (!IsImageOperation(code))
        return;
    try {
        Serve(static_cast<ImageOp>(code), r, port, target);
    } catch (...) {
        r.status = 0;
        port.ReportError(std::current_exception());
    }
}

void CmdServeImageWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows)
{
    ImageWindowPort* port = windows.ImageWindow(static_cast<int32_t>(r.argA.value)).port;
    ImageWindowPort* target = nullptr;
    const bool copyToWindow = r.status == int32_t(ImageOp::Copy) && uint32_t(r.argC.value) > 100;
    if (port && copyToWindow)
        target = windows.ImageWindow(static_cast<int32_t>(r.argC.value)).port;
    if (!port || (copyToWindow && !target)) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    CmdServeImageRequest(r, *port, target);
}
