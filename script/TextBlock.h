// The stored text of an editor, of the project description and of the
// command-line window: a 36-byte head with the editing state (flags,
// selection, page margins) followed by the text, the payload of xdf record
// type 32. SaveCmdText and LoadCmdText keep the command window's text in it.
#pragma once

#include <cstdint>
#include <string>

class MemChain;

// Page margins in the order the editor keeps them.
struct TextBlockMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct TextBlock {
    static constexpr uint16_t kMagic = 0x38AF;
    static constexpr uint16_t kHeadSize = 36;
    static constexpr uint32_t kRichText = 1;  // flags bit 0: the editor was in rich-text mode

    bool hasHead = false;     // a block without the magic is text only
    bool hasMargins = false;  // the head was long enough to hold the margins
    uint32_t flags = 0;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    TextBlockMargins margins;
    int32_t units = 0;        // 8 hundredths of a millimetre, 4 thousandths of an inch
    std::string text;         // the bytes after the head, as stored
};

// Appends the block (head of 36 bytes, then the text bytes) to the chain.
void WriteTextBlock(MemChain& chain, const TextBlock& block);

// Reads a block of size bytes. A block without the magic, or shorter than 4
// bytes, is all text. A head shorter than 36 bytes is skipped by its length
// and keeps its margins out. False when the head claims more bytes than the
// block holds: the block is damaged and out is left as it was.
bool ReadTextBlock(const uint8_t* bytes, uint64_t size, TextBlock& out);

// The edit control of the command-line window, as far as its stored text
// needs it. Selections count characters.
class CmdTextControl {
public:
    virtual ~CmdTextControl() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void GetSelection(int32_t* start, int32_t* end) const = 0;
    virtual void SetSelection(int32_t start, int32_t end) = 0;
};

// The control's text as a block of the chain: flags 0, the control's
// selection, margins and units 0, the text in its stored form with a
// terminating zero byte.
void SaveCmdText(MemChain& chain, const CmdTextControl& control);

// Shows the text of the chain's block in the control and restores the
// stored selection (without a head the caret goes to the end of the text).
// margins, when given, receive the stored margins of a full head. False for
// a damaged block, which leaves the control unchanged.
bool LoadCmdText(const MemChain& chain, CmdTextControl& control, TextBlockMargins* margins);
