// The stored text block, written and read field by field in little-endian
// order. The margins are stored top, left, bottom, right; the head's length
// is trusted only as far as the block reaches, and a command text without
// its terminating zero ends with the block.
#include "script/TextBlock.h"

#include <cstring>
#include <vector>

#include "base/LeBytes.h"
#include "base/MemChain.h"
#include "base/TextEncoding.h"
#include "script/CmdValue.h"

namespace {

// Bytes of the magic and the head-length word.
constexpr uint64_t kLeadSize = 4;

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(GetU32LE(p));
}

}  // namespace

void WriteTextBlock(MemChain& chain, const TextBlock& block)
{
    auto* p = static_cast<uint8_t*>(chain.AddBlock(TextBlock::kHeadSize + block.text.size()));
    PutU16LE(p, TextBlock::kMagic);
    PutU16LE(p + 2, TextBlock::kHeadSize);
    PutU32LE(p + 4, block.flags);
    PutU32LE(p + 8, static_cast<uint32_t>(block.selectionStart));
    PutU32LE(p + 12, static_cast<uint32_t>(block.selectionEnd));
    PutU32LE(p + 16, static_cast<uint32_t>(block.margins.top));
    PutU32LE(p + 20, static_cast<uint32_t>(block.margins.left));
    PutU32LE(p + 24, static_cast<uint32_t>(block.margins.bottom));
    PutU32LE(p + 28, static_cast<uint32_t>(block.margins.right));
    PutU32LE(p + 32, static_cast<uint32_t>(block.units));
    if (!block.text.empty())
        std::memcpy(p + TextBlock::kHeadSize, block.text.data(), block.text.size());
}

bool ReadTextBlock(const uint8_t* bytes, uint64_t size, TextBlock& out)
{
    if (size < kLeadSize || GetU16LE(bytes) != TextBlock::kMagic) {
        out = TextBlock();
        out.flags = TextBlock::kRichText;
        out.text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        return true;
    }
    uint64_t head = GetU16LE(bytes + 2);
    // The magic and the length word are there whatever the length says.
    if (head < kLeadSize)
        head = kLeadSize;
    if (head > size)
        return false;
    TextBlock block;
    block.hasHead = true;
    if (head >= 8)
        block.flags = GetU32LE(bytes + 4);
    if (head >= 16) {
        block.selectionStart = I32(bytes + 8);
        block.selectionEnd = I32(bytes + 12);
    }
    if (head >= TextBlock::kHeadSize) {
        block.hasMargins = true;
        block.margins.top = I32(bytes + 16);
        block.margins.left = I32(bytes + 20);
        block.margins.bottom = I32(bytes + 24);
        block.margins.right = I32(bytes + 28);
        block.units = I32(bytes + 32);
    }
    block.text.assign(reinterpret_cast<const char*>(bytes + head), static_cast<size_t>(size - head));
    out = std::move(block);
    return true;
}

void SaveCmdText(MemChain& chain, const CmdTextControl& control)
{
    TextBlock block;
    control.GetSelection(&block.selectionStart, &block.selectionEnd);
    block.text = EncodeStoredText(control.Text());
    block.text.push_back('\0');
    WriteTextBlock(chain, block);
}

bool LoadCmdText(const MemChain& chain, CmdTextControl& control, TextBlockMargins* margins)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(chain.TotalSize()));
    MemChainReader reader(chain);
    bytes.resize(static_cast<size_t>(reader.Read(bytes.data(), bytes.size())));
    TextBlock block;
    if (!ReadTextBlock(bytes.data(), bytes.size(), block))
        return false;
    // The text ends at its zero byte, or with the block when it has none.
    const size_t end = block.text.find('\0');
    const std::string text = DecodeStoredText(std::string_view(block.text).substr(0, end));
    control.SetText(text);
    if (block.hasHead) {
        control.SetSelection(block.selectionStart, block.selectionEnd);
        if (margins && block.hasMargins)
            *margins = block.margins;
    } else {
        const int32_t caret = CmdCharCount(text.data(), static_cast<int32_t>(text.size()));
        control.SetSelection(caret, caret);
    }
    return true;
}
