// xdf container: the record writers (strings, string chains, file names,
// blocks). Each record gets a directory entry, is written at the next free
// offset, and only then receives its type. Texts are written in their stored
// form (Windows-1252 or UTF-8, see EncodeStoredText).
#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

namespace {

constexpr uint64_t kWriteMaxU32 = 0xFFFFFFFFu;
// Room a directory growth may reserve in front of a record.
constexpr uint64_t kGrowthReserve = 256 * xdfile::kEntrySize;

std::string StoredEntry(const char* entry)
{
    return EncodeStoredText(entry);
}

}  // namespace

void xdfile::RawWrite(const void* bytes, uint32_t count)
{
    // The result is remembered by WriteCode and checked when the record ends.
    (void)WriteCode(bytes, count);
}

const char* xdfile::FailWrite(int32_t code)
{
    (void)Close(false);  // the write's own error is the one to report
    return DataFileErrorText(code);
}

const char* xdfile::WriteBody(const void* bytes, uint32_t count)
{
    int32_t code = WriteCode(bytes, count);
    return code != 0 ? FailWrite(code) : nullptr;
}

// Writes one record: its length word, the body, an optional tail (the first
// link word of a string chain) and a zero pad byte when padTo2 asks for it.
// recordSize is the advance of the next free offset.
const char* xdfile::WriteRecord(uint16_t type, uint16_t key, const uint8_t* word, uint32_t wordSize,
                                const void* body, uint32_t bodySize, const void* tail, uint32_t tailSize,
                                uint64_t recordSize)
{
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForWrite);
    if (uint64_t(NextFreeOffset()) + recordSize + kGrowthReserve > kWriteMaxU32)
        return DataFileErrorText(DFE_DiskFull);
    uint32_t entry = 0;
    const char* error = AddEntry(&entry, key);
    if (error)
        return error;
    if (wordSize > 0)
        RawWrite(word, wordSize);
    if ((error = WriteBody(body, bodySize)) != nullptr)
        return error;
    if (tailSize > 0 && (error = WriteBody(tail, tailSize)) != nullptr)
        return error;
    uint64_t written = uint64_t(wordSize) + bodySize + tailSize;
    if (recordSize > written) {
        static const uint8_t kPad = 0;
        RawWrite(&kPad, 1);
    }
    if (WriteError() != 0)
        return FailWrite(WriteError());
    SetEntryType(entry, type);
    return AdvanceEnd(static_cast<uint32_t>(recordSize));
}

const char* xdfile::WriteString(const char* bytes, uint64_t length, uint16_t key, uint16_t form)
{
    if (length > kWriteMaxU32 || (form == kChainForm && length < 4))
        return DataFileErrorText(DFE_StringTooLong);
    if (form == kChainForm) {
        NewStr stored;
        if (MultiStrMap(bytes, stored, &StoredEntry))
            return WriteStoredString(stored.Text(), MultiStrSize(stored.Text()), key, form);
    } else {
        // The terminator is ASCII and stays the last byte.
        const std::string stored = EncodeStoredText(std::string_view(bytes, length));
        return WriteStoredString(stored.data(), stored.size(), key, form);
    }
    return WriteStoredString(bytes, length, key, form);
}

const char* xdfile::WriteStoredString(const char* bytes, uint64_t length, uint16_t key, uint16_t form)
{
    if (length > kWriteMaxU32 || (form == 1 && length > kMaxShortString))
        return DataFileErrorText(DFE_StringTooLong);
    uint32_t n = static_cast<uint32_t>(length);
    // Odd lengths get one pad byte, so records start at even offsets.
    uint64_t padded = (uint64_t(n) + 1) & ~uint64_t(1);
    uint8_t word[4];
    if (form == 1) {
        PutU16LE(word, static_cast<uint16_t>(n));
        return WriteRecord(XdfString, key, word, 2, bytes, n, nullptr, 0, padded + 2);
    }
    PutU32LE(word, n);
    if (form == kChainForm) {
        // The text area behind the first link word, then that link word.
        int32_t link;
        std::memcpy(&link, bytes - 4, sizeof link);
        uint8_t tail[4];
        PutI32LE(tail, link);
        return WriteRecord(XdfStrings, key, word, 4, bytes, n - 4, tail, 4, padded + 4);
    }
    return WriteRecord(XdfStrings, key, word, 4, bytes, n, nullptr, 0, padded + 4);
}

const char* xdfile::WriteCString(const char* text, uint16_t key, uint16_t form)
{
    if (!text)
        text = "";
    return WriteString(text, std::strlen(text) + 1, key, form);
}

const char* xdfile::WriteFileName(const char* text, uint8_t flagged)
{
    return WriteCString(text, flagged ? kFileNameKeyFlagged : kFileNameKey, 1);
}

const char* xdfile::WriteFixedRecord(uint16_t type, const void* bytes, uint32_t size, uint16_t key)
{
    return WriteRecord(type, key, nullptr, 0, bytes, size, nullptr, 0, size);
}

const char* xdfile::WriteBlock(uint16_t type, const void* bytes, uint64_t size, uint16_t key)
{
    if (size > kWriteMaxU32)
        return DataFileErrorText(DFE_BadObjectSize);
    uint8_t word[4];
    PutU32LE(word, static_cast<uint32_t>(size));
    return WriteRecord(type, key, word, 4, bytes, static_cast<uint32_t>(size), nullptr, 0, size + 4);
}
