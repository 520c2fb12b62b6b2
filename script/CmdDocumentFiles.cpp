// The requests of the command document about files: the window's file
// selection, the facts about a file, and named pipes (writing, asking and
// choosing a pipe) through the pipe port.
#include <cstdint>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "script/CmdDocument.h"
#include "script/CmdFileInfo.h"
#include "script/CmdFileOps.h"
#include "script/CmdPipes.h"

namespace {

std::string TextOf(const char* p)
{
    return p ? p : "";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

}  // namespace

void CmdDocument::ServePipeDialog(CmdRequest& request)
{
    auto* name = request.argA.Ref<NewStr>();
    const std::string directory = CmdPipeDirectory(name ? TextOf(name->Text()) : std::string());
    std::string listing;
    std::string local;
    // Only the local machine's pipes can be listed.
    if (CmdLocalPipeName(directory, &local) && local.empty())
        CmdListPipes(*pipePort_, listing);
    const std::vector<std::string> names = Lines(listing);
    const int32_t chosen = port_.ChooseFromList(TextOf(request.argB.Ref<const char>()), "Pipe auswählen:", names);
    const bool ok = chosen >= 0 && chosen < static_cast<int32_t>(names.size());
    if (name)
        name->Assign(ok ? names[static_cast<size_t>(chosen)].c_str() : "");
    if (!ok && (request.status & 1) == 0)
        Stop();
    request.status = ok ? 1 : 0;
}

bool CmdDocument::ServeFileRequest(CmdRequest& request)
{
    switch (request.type) {
    case CRQ_SELECTEDFILE:
        if (auto* out = request.argB.Ref<NewStr>(); out && request.argA.value >= 0 && request.argA.value < selection_.Count())
            out->Assign(selection_.Name(static_cast<int32_t>(request.argA.value)).c_str());
        request.status = 1;
        return true;
    case CRQ_SELECTEDCOUNT:
        request.status = selection_.Count();
        return true;
    case CRQ_SELECTFILES: {
        const auto* list = request.argB.Ref<const NewStr>();
        selection_.SetFromMultiString(list ? list->Text() : nullptr);
        request.status = selection_.Count();
        return true;
    }
    case CRQ_FILEINFO: {
        if (!port_.FileAccess()) {
            request.status = 0;
            return true;
        }
        auto* text = request.argA.Ref<NewStr>();
        const char* namePart = nullptr;
        request.status = text ? CmdFileInfo(*text, static_cast<int32_t>(request.argB.value), &namePart) : 0;
        request.argC.ref = namePart;
        return true;
    }
    case CRQ_PIPEDLG:
        if (!pipePort_ || !port_.FileAccess())
            return false;
        ServePipeDialog(request);
        return true;
    case CRQ_TEXTIO:
        break;
    default:
        return false;
    }
    if (!pipePort_ || (request.status != CMD_TEXT_ASK_PIPE && request.status != CMD_TEXT_WRITE_PIPE))
        return false;
    CmdPipeHost host;
    host.fileError = [this](const std::string& name, const std::string& text) { port_.FileError(name, text); };
    host.keepWaiting = [this] { return !WaitWhilePaused(); };
    if (request.status == CMD_TEXT_WRITE_PIPE) {
        request.status = CmdPipeWrite(*pipePort_, TextOf(request.argB.Ref<const char>()), TextOf(request.argA.Ref<const char>()), host);
        return true;
    }
    const auto* pair = request.argC.Ref<const int32_t>();
    const uint32_t skip = pair ? static_cast<uint32_t>(pair[0]) : 0;
    const int32_t count = pair ? pair[1] : -1;
    std::string replies;
    request.status = CmdPipeAsk(*pipePort_, TextOf(request.argB.Ref<const char>()), skip, count, replies, host);
    if (auto* out = request.argA.Ref<NewStr>()) {
        const std::string whole = TextOf(out->Text()) + replies;
        out->Assign(whole.c_str());
    }
    return true;
}
