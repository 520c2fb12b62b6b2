// The image window's document requests that still come as requests (its
// modified mark, comment, processing file, copy and paste) read into typed
// calls of ImageWindowPort; the image built-ins call the port directly.
#include "script/ImageWindowRequests.h"

#include <exception>
#include <string>

#include "script/WindowRegistry.h"

namespace {

using ImageOp = ImageWindowOperation;

std::string TextWord(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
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
    case ImageOp::OpenProcessing:
        r.status = port.OpenProcessing(TextWord(r.argB), static_cast<int32_t>(r.argC.value) - 1) ? 1 : 0;
        return;
    case ImageOp::SaveProcessing:
        r.status = port.SaveProcessing(std::string()) ? 1 : 0;
        return;
    case ImageOp::SaveProcessingAs:
        r.status = port.SaveProcessing(TextWord(r.argB)) ? 1 : 0;
        return;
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
    }
}

bool IsImageOperation(int32_t code)
{
    switch (static_cast<ImageOp>(code)) {
    case ImageOp::SetModified: case ImageOp::Description: case ImageOp::SetDescription: case ImageOp::OpenProcessing:
    case ImageOp::SaveProcessing: case ImageOp::SaveProcessingAs: case ImageOp::IsModified: case ImageOp::Copy:
    case ImageOp::Paste: case ImageOp::ProcessingFile: case ImageOp::SetProcessingFile:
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
