// The client's clipboard service for programs (see ClientClipboardService.h).
#include "app/ClientClipboardService.h"

#include <memory>
#include <string>
#include <utility>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTransfer.h"
#include "data/XtdClipbdFile.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/DibPacking.h"
#include "image/ImageFileInfo.h"
#include "script/CmdImageRecords.h"

namespace {

bool CopyText(ClipboardPort& port, const std::string& text)
{
    return CopyTextToClipboard(port, text.c_str(), 1) == nullptr;
}

bool CopyArray(ClipboardPort& port, const Arry* array)
{
    if (!array)
        return false;
    XtdClipbdFile stream;
    // A failed write returns before PutOnClipboard, so the clipboard has not been given a partial
    // stream.
    if (stream.WriteArray(*array, 0, kXdfImageKey))
        return false;
    return stream.PutOnClipboard(port, nullptr, ClipArray) == nullptr;
}

// The first array the program's format holds; null when it holds none.
std::unique_ptr<Arry> FirstPastedArray(ClipboardPort& port)
{
    Arry* read[3] = {nullptr, nullptr, nullptr};
    (void)PasteArrays(port, read, -1, nullptr);
    // All three slots get an owner before one is chosen. With null, A and B read, A is returned
    // and B is freed on the way out.
    std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(read[0]), std::unique_ptr<Arry>(read[1]),
                                      std::unique_ptr<Arry>(read[2])};
    for (auto& array : owned) {
        if (array)
            return std::move(array);
    }
    return nullptr;
}

// The clipboard's bitmap as packed pixels, each 8-bit value as the high byte
// of its channel (question: the conversion's owner); 0 when it holds no
// usable bitmap.
int32_t PastedBitmap(ClipboardPort& port, DibImportQuestion* question, std::unique_ptr<Arry>& out)
{
    // The caller's out is assigned only after both the fetch and the conversion succeeded.
    std::unique_ptr<Dib> dib;
    if (GetDibFromClipboard(port, dib) || !dib)
        return 0;
    auto array = std::make_unique<Arry>();
    if (DibToImageArray(question, *array, *dib, kDibHighBytes))
        return 0;
    out = std::move(array);
    return CMD_PASTE_ARRAY;
}

}  // namespace

// A number arrives already formatted in copy.text, so it takes the text's path. An unknown kind
// leaves done false and answers 0.
int32_t ServeClipboardCopy(ClipboardPort& port, const CmdClipboardCopy& copy)
{
    bool done = false;
    switch (copy.kind) {
    case CMD_COPY_TEXT:
    case CMD_COPY_NUMBER: done = CopyText(port, copy.text); break;
    case CMD_COPY_ARRAY: done = CopyArray(port, copy.array); break;
    default: break;
    }
    return done ? 1 : 0;
}

int32_t ServeClipboardPaste(ClipboardPort& port, DibImportQuestion* question, int32_t bits, std::string& text,
                            std::unique_ptr<Arry>& array)
{
    const bool ownFormat = GetPastableClipFormat(port) >= 0;
    if (!port.Open())
        return -1;
    std::string got;
    const bool hasText = port.GetText(got);
    // Closed before the array and bitmap branches, which hand the port to helpers of their own.
    port.Close();
    // With both text and the program's format present, text wins only if the caller prefers it.
    // Without that bit the array is tried, or 0 is answered if arrays are not taken either.
    if (hasText && ((bits & CMD_PASTE_PREFER_TEXT) || !ownFormat)) {
        text = std::move(got);
        return CMD_PASTE_TEXT;
    }
    if (!(bits & CMD_PASTE_TAKE_ARRAY))
        return 0;
    int32_t answer = 0;
    std::unique_ptr<Arry> pasted;
    // The program's format rules out the bitmap: if it yields no array, the answer is 0 even when
    // a bitmap is there too.
    if (ownFormat) {
        pasted = FirstPastedArray(port);
        if (pasted)
            answer = CMD_PASTE_ARRAY;
    } else if (port.HasDib()) {
        answer = PastedBitmap(port, question, pasted);
    }
    // The caller's array is replaced only by a pasted one; on an answer of 0 it keeps what it
    // held.
    if (pasted)
        array = std::move(pasted);
    return answer;
}
