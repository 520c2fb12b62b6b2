// The xdf container travelling through the clipboard: a memory stream that
// is put on the clipboard wrapped in the clipboard block (format index, data
// and text lengths, the copying window and data address, the data, the text),
// or that reads the data part of such a block. Plain text beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/XtdMemFile.h"

class ClipboardPort;
class NewStr;

class XtdClipbdFile : public XtdMemFile {
public:
    static constexpr uint32_t kBlockHeadSize = 24;

    // For writing: an empty container of kind 0 with an empty title.
    XtdClipbdFile();
    // For reading: holds the clipboard open and attaches the data part of the
    // format's block; without such data (or with a block that does not fit
    // the bytes received) nothing is attached and the clipboard is released.
    XtdClipbdFile(ClipboardPort& port, int32_t format);
    ~XtdClipbdFile() override;

    // Null when clipboard data is attached, else the busy text.
    const char* CheckOpen() const;
    bool HasClipboardData() const { return port_ != nullptr; }
    // The block's text, when it has one.
    bool GetText(NewStr& text) const;
    // Closes the stream and releases the clipboard.
    void Release();
    // Finishes the container and puts it on the clipboard under the format,
    // with the text beside it when given.
    const char* PutOnClipboard(ClipboardPort& port, const char* text, int32_t format);

private:
    ClipboardPort* port_ = nullptr;
    std::vector<uint8_t> block_;
};

// The size a received block states for itself (head, data, text); 0 when the
// bytes cannot hold a head or state more than was received.
uint64_t CheckClipboardBlock(const std::vector<uint8_t>& block, int32_t format);

// Wraps n data bytes and the text (may be null) in a block and puts it on the
// clipboard under the format; the text also goes on as plain text.
const char* PutClipboardBlock(ClipboardPort& port, const void* data, uint32_t n, const char* text,
                              int32_t format);
// Copies n data bytes of the format's block into buffer (when given) and its
// text into text (when given and the block has one).
const char* ReadClipboardBlock(ClipboardPort& port, void* buffer, uint32_t n, NewStr* text, int32_t format);
// The first format in priority order that the clipboard holds, -1 for none.
int32_t GetPastableClipFormat(ClipboardPort& port);

// Plain text: a null text does nothing.
const char* CopyTextToClipboard(ClipboardPort& port, const char* text, uint8_t emptyFirst);
const char* PasteClipboardText(ClipboardPort& port, NewStr& text);
