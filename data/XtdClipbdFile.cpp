// XtdClipbdFile and the clipboard block: the head is written and read field
// by field; a block from another program is checked against the bytes
// received before any of its lengths is used.
#include "data/XtdClipbdFile.h"

#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTexts.h"

namespace {

// Head fields.
constexpr size_t kHeadFormat = 0;
constexpr size_t kHeadDataLength = 4;
constexpr size_t kHeadTextLength = 8;
constexpr size_t kHeadWindow = 12;
// This field is 8 bytes wide and the four before it 4 each, so the head ends at 16 + 8 = 24, which
// is kBlockHeadSize. All are little-endian.
constexpr size_t kHeadAddress = 16;

}  // namespace

uint64_t CheckClipboardBlock(const std::vector<uint8_t>& block, int32_t format)
{
    // The head must be complete before its fields can be read.
    if (block.size() < XtdClipbdFile::kBlockHeadSize)
        return 0;
    if (GetU32LE(&block[kHeadFormat]) != static_cast<uint32_t>(format))
        return 0;
    // The sum is 64 bits wide: in 32 bits, lengths of 0xFFFFFFF0 and 0x20 plus the head would wrap
    // to 40 and pass for a small block.
    const uint64_t size = uint64_t(XtdClipbdFile::kBlockHeadSize) + GetU32LE(&block[kHeadDataLength]) +
                          GetU32LE(&block[kHeadTextLength]);
    // Spare bytes at the end are accepted. Lengths of 100 and 6 state 130 bytes, which fit a block
    // of 136 but not one of 128.
    return size <= block.size() ? size : 0;
}

XtdClipbdFile::XtdClipbdFile()
{
    InitForWriting(0, "");
}

// port_ is set only after the container's header has been read, so it alone tells the other
// methods that a checked block is attached and the clipboard still open. A failure after Open
// closes the port again.
XtdClipbdFile::XtdClipbdFile(ClipboardPort& port, int32_t format)
{
    const char* name = ClipFormatRegName(format);
    if (!name || !port.Open())
        return;
    if (port.GetData(name, block_) && CheckClipboardBlock(block_, format) != 0) {
        const uint32_t n = GetU32LE(&block_[kHeadDataLength]);
        // The stream reads straight from block_, which must not change while it is attached.
        if (AttachForeign(block_.data() + kBlockHeadSize, n) == nullptr) {
            port_ = &port;
            return;
        }
    }
    block_.clear();
    port.Close();
}

XtdClipbdFile::~XtdClipbdFile()
{
    // This has to happen here: block_ is destroyed before the base destructor runs, which would
    // otherwise hold a pointer into freed bytes.
    Release();
}

const char* XtdClipbdFile::CheckOpen() const
{
    return port_ ? nullptr : kClipBusyText;
}

bool XtdClipbdFile::GetText(NewStr& text) const
{
    if (!port_)
        return false;
    const uint32_t n = GetU32LE(&block_[kHeadDataLength]);
    const uint32_t t = GetU32LE(&block_[kHeadTextLength]);
    if (t == 0)
        return false;
    // The constructor has checked both lengths against the block, so the text's range lies inside
    // block_.
    const char* start = reinterpret_cast<const char*>(block_.data()) + kBlockHeadSize + n;
    // The text ends at its NUL, or at the block's end when another program
    // left it out.
    text.Assign(std::string(start, strnlen(start, t)).c_str());
    return true;
}

void XtdClipbdFile::Release()
{
    if (!port_)
        return;
    ReportLostFailure(Close(modified_ != 0));
    // The stream lets go of block_ before it is emptied. port_ becomes null last, which makes a
    // second Release do nothing.
    DropBuffer();
    block_.clear();
    port_->Close();
    port_ = nullptr;
}

const char* XtdClipbdFile::PutOnClipboard(ClipboardPort& port, const char* text, int32_t format)
{
    // Always finished: a stream without records still needs its header to
    // be read as a container.
    if (const char* error = Close(true))
        return error;
    // Close keeps an own buffer in place, so the finished bytes can still be read here.
    if (!Bytes())
        return kClipSetFailedText;
    return PutClipboardBlock(port, Bytes(), static_cast<uint32_t>(DataLength()), text, format);
}

const char* PutClipboardBlock(ClipboardPort& port, const void* data, uint32_t n, const char* text,
                              int32_t format)
{
    // The length counts the NUL: "abc" gives 4, an empty text 1 and a null text 0, so empty and
    // absent stay apart.
    const uint32_t t = text ? static_cast<uint32_t>(std::strlen(text)) + 1 : 0;
    const char* name = ClipFormatRegName(format);
    const char* result = nullptr;
    bool placed = false;
    // A format without a name places no block, but the text is still copied.
    if (name) {
        if (!port.Open())
            return kClipBusyText;
        // With 100 data bytes and the text "abc" the block takes 24 + 100 + 4 = 128 bytes, and the
        // text starts at 124.
        std::vector<uint8_t> block(size_t(XtdClipbdFile::kBlockHeadSize) + n + t);
        PutU32LE(&block[kHeadFormat], static_cast<uint32_t>(format));
        PutU32LE(&block[kHeadDataLength], n);
        PutU32LE(&block[kHeadTextLength], t);
        PutU32LE(&block[kHeadWindow], port.WindowHandle());
        PutU64LE(&block[kHeadAddress], reinterpret_cast<uintptr_t>(data));
        // Zero lengths are skipped because data may be null and the index may lie at the vector's
        // end.
        if (n > 0)
            std::memcpy(&block[XtdClipbdFile::kBlockHeadSize], data, n);
        if (t > 0)
            std::memcpy(&block[XtdClipbdFile::kBlockHeadSize + n], text, t);
        placed = port.Empty() && port.SetData(name, block.data(), block.size());
        // CopyTextToClipboard opens the port itself, so it is closed first.
        port.Close();
        if (!placed)
            result = kClipSetFailedText;
    }
    // After a placed block the text is added without emptying, which would remove the block;
    // otherwise the old contents are cleared.
    if (text) {
        // The first failure is the result: a text that reached the clipboard
        // does not hide a block that did not.
        const char* textResult = CopyTextToClipboard(port, text, placed ? 0 : 1);
        if (!result)
            result = textResult;
    }
    return result;
}

const char* ReadClipboardBlock(ClipboardPort& port, void* buffer, uint32_t n, NewStr* text, int32_t format)
{
    const char* name = ClipFormatRegName(format);
    if (!port.Open())
        return kClipBusyText;
    const char* result = nullptr;
    std::vector<uint8_t> block;
    if (!name || !port.HasData(name)) {
        result = kClipNoFormatText;
    } else if (!port.GetData(name, block) || CheckClipboardBlock(block, format) == 0 ||
               (buffer && GetU32LE(&block[kHeadDataLength]) < n)) {
        result = kClipAccessFailedText;
    } else {
        // The text follows all stored bytes, not just the n copied: with 100 stored and 40 wanted
        // it starts at 124. More data than wanted is accepted, less has failed above.
        const uint32_t stored = GetU32LE(&block[kHeadDataLength]);
        if (buffer && n > 0)
            std::memcpy(buffer, &block[XtdClipbdFile::kBlockHeadSize], n);
        const uint32_t t = GetU32LE(&block[kHeadTextLength]);
        if (text && t > 0) {
            const char* start = reinterpret_cast<const char*>(&block[XtdClipbdFile::kBlockHeadSize + stored]);
            text->Assign(std::string(start, strnlen(start, t)).c_str());
        }
    }
    port.Close();
    return result;
}

int32_t GetPastableClipFormat(ClipboardPort& port)
{
    // The index order is the priority, so the lowest format present wins.
    for (int32_t k = 0; k < ClipFormatEnd; ++k)
        if (port.HasData(ClipFormatRegName(k)))
            return k;
    return -1;
}

const char* CopyTextToClipboard(ClipboardPort& port, const char* text, uint8_t emptyFirst)
{
    if (!text)
        return nullptr;
    if (!port.Open())
        return kClipBusyText;
    // When emptying fails, SetText is not tried. With emptyFirst 0 the text joins what is already
    // there.
    bool ok = (!emptyFirst || port.Empty()) && port.SetText(text);
    port.Close();
    return ok ? nullptr : kClipSetFailedText;
}

const char* PasteClipboardText(ClipboardPort& port, NewStr& text)
{
    if (!port.Open())
        return kClipBusyText;
    // Reading into a local lets the port close on either outcome and changes the caller's text
    // only on success.
    std::string got;
    const bool ok = port.GetText(got);
    port.Close();
    if (!ok)
        return kClipNoFormatText;
    text.Assign(got.c_str());
    return nullptr;
}
