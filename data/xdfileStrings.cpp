// xdf container: string records read into and written from NewStr (chains
// included), file-name entries, block strings and chained blocks. A stored
// chain is checked before it is handed on, so a damaged one never leads a
// chain walker outside its block. Texts come back from their stored form
// (UTF-8 or Windows-1252, see DecodeStoredText).
#include <algorithm>
#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "base/MemChain.h"
#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

namespace {

// Sets the first link word of a string's block (4 bytes before its text).
void SetFirstLink(NewStr& text, const uint8_t* link)
{
    std::memcpy(text.Text() - 4, link, 4);
}

// Makes room for n stored bytes plus a terminator and clears the link word,
// so that a reused block holds no stale chain.
void PrepareString(NewStr& text, uint32_t n)
{
    text.SetCapacity(int64_t(n));
    static const uint8_t kZero[4] = {};
    SetFirstLink(text, kZero);
    text.Text()[0] = 0;
}

std::string TextOfEntry(const char* entry)
{
    return DecodeStoredText(entry);
}

}  // namespace

const char* xdfile::ReadString(int32_t n, NewStr& text, uint16_t type)
{
    const char* error = SeekEntry(n, type);
    uint32_t length = 0;
    if (!error)
        error = ReadLengthWord(&length, type == XdfString ? 2 : 4);
    if (!error && length > Remaining())
        error = DataFileErrorText(DFE_UnexpectedEof);
    if (!error) {
        PrepareString(text, length);
        error = ReadChecked(text.Text(), length);
    }
    if (error) {
        text.Assign(nullptr);
        return error;
    }
    char* bytes = text.Text();
    // A stored string may lack its terminator; the block always has room.
    bytes[length] = 0;
    if (type == XdfStrings && length > 8 && strnlen(bytes, length) < length - 4) {
        // A chain: its first link word was stored behind the text area.
        SetFirstLink(text, reinterpret_cast<const uint8_t*>(bytes + length - 4));
        if (!MultiStrValid(bytes, text.Capacity())) {
            PrepareString(text, 0);
            return DataFileErrorText(DFE_BadObjectSize);
        }
    }
    // Every text of the string or (checked) chain as the program's text.
    NewStr decoded;
    if (MultiStrMap(text.Text(), decoded, &TextOfEntry))
        text.TakeOver(decoded);
    if (length & 1)
        (void)SeekBy(1);  // the pad byte; the next read seeks its own record
    return nullptr;
}

const char* xdfile::ReadCString(int32_t n, NewStr& text)
{
    return ReadString(n, text, XdfString);
}

const char* xdfile::ReadStrings(int32_t n, NewStr& text)
{
    return ReadString(n, text, XdfStrings);
}

const char* xdfile::ReadFileName(int32_t n, NewStr& text, uint8_t* flagged)
{
    const char* error = SeekEntry(n, XdfString);
    if (error)
        return error;
    uint16_t key = GetCurrentKey();
    if (key != kFileNameKey && key != kFileNameKeyFlagged)
        return "Dateinamenseintrag nicht gefunden!";
    if (flagged)
        *flagged = key == kFileNameKeyFlagged ? 1 : 0;
    return ReadString(-1, text, XdfString);
}

const char* xdfile::ReadBlockString(int32_t n, uint16_t type, NewStr& text, uint16_t* key)
{
    const char* error = SeekEntry(n, type);
    uint32_t size = 0;
    if (!error)
        error = ReadLengthWord(&size, 4);
    if (!error && key)
        *key = GetCurrentKey();
    if (!error && size > Remaining())
        error = DataFileErrorText(DFE_UnexpectedEof);
    if (!error) {
        PrepareString(text, size);
        error = ReadChecked(text.Text(), size);
    }
    if (error) {
        text.Assign(nullptr);
        return error;
    }
    text.Text()[size] = 0;
    return nullptr;
}

const char* xdfile::WriteStringObject(const NewStr* chain, uint16_t key)
{
    if (!chain || !chain->Text()) {
        // The empty string: a zero link word and a terminator.
        static const char kEmpty[5] = {};
        return WriteString(kEmpty + 4, 5, key, kChainForm);
    }
    return WriteString(chain->Text(), MultiStrSize(chain->Text()), key, kChainForm);
}

const char* xdfile::WriteChain(uint16_t type, const MemChain& chain, uint16_t key)
{
    uint64_t total = chain.TotalSize();
    if (total > 0xFFFFFFFFu)
        return DataFileErrorText(DFE_BadObjectSize);
    if (uint64_t(NextFreeOffset()) + total + 4 + 256 * kEntrySize > 0xFFFFFFFFu)
        return DataFileErrorText(DFE_DiskFull);
    uint32_t entry = 0;
    const char* error = AddEntry(&entry, key);
    if (error)
        return error;
    uint8_t word[4];
    PutU32LE(word, static_cast<uint32_t>(total));
    RawWrite(word, 4);
    for (const MemChain* node = &chain; node; node = node->Next()) {
        if (!node->Data())
            continue;
        // Pieces are written in slices that fit one write call.
        const auto* bytes = static_cast<const uint8_t*>(node->Data());
        for (uint64_t done = 0; done < node->Size();) {
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(node->Size() - done, 1u << 30));
            if ((error = WriteBody(bytes + done, n)) != nullptr)
                return error;
            done += n;
        }
    }
    if (WriteError() != 0)
        return FailWrite(WriteError());
    SetEntryType(entry, type);
    return AdvanceEnd(static_cast<uint32_t>(total + 4));
}
