// The fit window's requests read into port calls (see FitWindowRequests.h).
#include "script/FitWindowRequests.h"

#include <exception>
#include <string>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "data/TextImportSettings.h"
#include "plot/DiagPrnWin.h"
#include "script/WindowRegistry.h"

namespace {

using FitOp = FitOperation;

std::string Text(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

int32_t Int(const CmdRequestArg& a)
{
    return static_cast<int32_t>(a.value);
}

// The window's document operations.
void Serve(CmdPanelRequest& r, FitPort& port)
{
    const auto op = static_cast<FitOp>(r.status);
    r.status = port.HasModel() ? 1 : 0;
    switch (op) {
    case FitOp::SetModified: r.status = port.SetModified(r.argB.value != 0) ? 1 : 0; return;
    case FitOp::Comment:
        r.text = port.Comment();
        if (auto* out = r.argB.Ref<std::string>())
            *out = r.text;
        return;
    case FitOp::SetComment: port.SetComment(Text(r.argB)); return;
    case FitOp::OpenFit: r.status = port.OpenFit(Text(r.argB), Int(r.argC)); return;
    case FitOp::Save: r.status = port.Save(nullptr, static_cast<uint32_t>(r.argC.value)) ? 1 : 0; return;
    case FitOp::SaveAs: {
        const std::string name = Text(r.argB);
        r.status = port.Save(&name, static_cast<uint32_t>(r.argC.value)) ? 1 : 0;
        return;
    }
    case FitOp::IsModified: r.status = port.IsModified() ? 1 : 0; return;
    case FitOp::Copy: r.status = port.Copy() ? 1 : 0; return;
    case FitOp::Paste: r.status = port.Paste() ? 1 : 0; return;
    case FitOp::FileName: {
        bool named = false;
        r.text = port.FileName(named);
        r.status = named ? 1 : 0;
        return;
    }
    case FitOp::SetFileName: port.SetFileName(Text(r.argB)); return;
    case FitOp::OpenText:
        r.status = port.OpenText(Text(r.argB), r.argC.Ref<const TextImportSettings>());
        return;
    default: break;
    }
    // Codes the fit window does not serve here: its own operations are
    // calls on its port.
    r.status = 0;
}

}  // namespace

void CmdServeFitRequest(CmdPanelRequest& r, FitPort& port, const std::function<QuelmoData*(int32_t)>&)
{
    try {
        Serve(r, port);
    } catch (const std::exception&) {
        r.status = 0;
    }
}

void CmdServeFitWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                              const std::function<QuelmoData*(int32_t)>& dataSet)
{
    const WindowLookup<FitPort> found = windows.Fit(static_cast<int32_t>(r.argA.value));
    if (!found) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    CmdServeFitRequest(r, *found.port, dataSet);
}
