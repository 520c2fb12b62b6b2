// The requests of the command document about files: the window's file
// selection, the facts about a file, and named pipes (writing, asking and
// choosing a pipe) through the client's pipe port.
#include <cstdint>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "script/CmdDocument.h"
#include "script/CmdFileInfo.h"
#include "script/CmdFileOps.h"
#include "script/CmdPipes.h"

namespace {

// Cuts at '\n' and drops empty lines: "a\n\nb\n" gives "a" and "b". The last line needs no '\n',
// since the end of the text closes it too.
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

int32_t CmdDocument::ChoosePipe(const CmdFileDialogForm& form, std::string& name)
{
    CmdPipePort* pipes = Ports().pipes;
    // The code below dereferences pipes, so it relies on CmdNotServed not returning.
    if (!pipes || !port_.FileAccess())
        CmdNotServed();
    // The directory is taken from the incoming name, which is overwritten with the choice further
    // down.
    const std::string directory = CmdPipeDirectory(name);
    std::string listing;
    std::string local;
    // Only the local machine's pipes can be listed.
    if (CmdLocalPipeName(directory, &local) && local.empty())
        CmdListPipes(*pipes, listing);
    const std::vector<std::string> names = Lines(listing);
    // For a directory that is not the local machine's, the listing stays empty and the dialog
    // opens without entries.
    const int32_t chosen = port_.ChooseFromList(form.title, "Pipe auswählen:", names);
    // Rejects the -1 of a cancelled dialog and also index 0 when there are no names.
    const bool ok = chosen >= 0 && chosen < static_cast<int32_t>(names.size());
    name = ok ? names[static_cast<size_t>(chosen)] : std::string();
    // Unless bit 0 of the flags is set, a cancelled choice stops the whole run, not just this
    // request; the caller still gets 0 and an empty name.
    if (!ok && (form.flags & 1) == 0)
        Stop();
    return ok ? 1 : 0;
}

int32_t CmdDocument::SelectedFile(int32_t index, std::string& name)
{
    // An index outside the selection leaves name as the caller set it; the result is 1 either way.
    if (index >= 0 && index < selection_.Count())
        name = selection_.Name(index);
    return 1;
}

int32_t CmdDocument::SelectedCount()
{
    return selection_.Count();
}

int32_t CmdDocument::SelectFiles(const std::string& list)
{
    selection_.SetFromMultiString(list.c_str());
    return selection_.Count();
}

int32_t CmdDocument::FileInfo(NewStr& text, int32_t code, const char** namePart)
{
    if (!port_.FileAccess())
        return 0;
    return CmdFileInfo(text, code, namePart);
}

namespace {

// The callbacks hold references, so the returned host must not outlive the port or the document.
// WaitWhilePaused returns true for a stopped run, hence the negation: keepWaiting turns false once
// the run is stopped.
CmdPipeHost PipeHostOf(CmdWindowPort& port, CmdDocument& document)
{
    CmdPipeHost host;
    host.fileError = [&port](const std::string& name, const std::string& text) { port.FileError(name, text); };
    host.keepWaiting = [&document] { return !document.WaitWhilePaused(); };
    return host;
}

}  // namespace

int32_t CmdDocument::AskPipe(const std::string& name, const int32_t* range, std::string& text)
{
    CmdPipePort* pipes = Ports().pipes;
    if (!pipes)
        CmdNotServed();
    // range holds two numbers, the skip and then the count; without it they are 0 and -1.
    const uint32_t skip = range ? static_cast<uint32_t>(range[0]) : 0;
    const int32_t count = range ? range[1] : -1;
    std::string replies;
    const int32_t status = CmdPipeAsk(*pipes, name, skip, count, replies, PipeHostOf(port_, *this));
    // Replies are appended whatever the status, so text already there is kept.
    text += replies;
    return status;
}

int32_t CmdDocument::WritePipe(const std::string& name, const std::string& text)
{
    CmdPipePort* pipes = Ports().pipes;
    if (!pipes)
        CmdNotServed();
    return CmdPipeWrite(*pipes, name, text, PipeHostOf(port_, *this));
}
