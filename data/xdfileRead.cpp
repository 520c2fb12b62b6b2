// xdf container: positioning on entries and the record readers for blocks,
// sized blocks and length words. Every size read from the stream is checked
// against the bytes the stream still holds before anything is allocated.
#include <cstring>

#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

uint64_t xdfile::Remaining()
{
    int64_t position = SeekBy(0);
    int64_t length = Length();
    if (position < 0 || length < 0 || length < position)
        return 0;
    return static_cast<uint64_t>(length - position);
}

const char* xdfile::SeekEntry(int32_t n, uint16_t type)
{
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForRead);
    if (n == -1) {
        while (cursor_ <= lastEntry_ && GetEntryType(cursor_) == XdfContinuation)
            ++cursor_;
        uint16_t current = CurrentType();
        if (current == XdfFree)
            return DataFileErrorText(DFE_UnexpectedEof);
        if (type != 0 && current != type)
            return DataFileErrorText(DFE_UnknownObject);
    } else {
        int32_t index = FindEntry(n, type);
        if (index < 0)
            return DataFileErrorText(DFE_UnknownObject);
        cursor_ = static_cast<uint32_t>(index);
    }
    if (SeekTo(GetEntry(cursor_).offset) < 0)
        return DataFileErrorText(DFE_UnexpectedEof);
    return nullptr;
}

const char* xdfile::ReadLengthWord(uint32_t* length, int width)
{
    *length = 0;
    if (width <= 0 || width > 4)
        return nullptr;
    uint8_t bytes[4] = {};
    int32_t code = ReadCode(bytes, static_cast<uint32_t>(width));
    if (code != 0)
        return DataFileErrorText(code);
    *length = ReadPackedUInt(bytes, width);
    return nullptr;
}

const char* xdfile::ReadBlock(int32_t n, uint16_t type, void* buffer, uint32_t expectedSize, uint16_t* key)
{
    const char* error = SeekEntry(n, type);
    uint32_t size = 0;
    if (!error)
        error = ReadLengthWord(&size, 4);
    if (error)
        return error;
    if (key)
        *key = GetCurrentKey();
    if (size != expectedSize)
        return DataFileErrorText(DFE_BadObjectSize);
    return ReadChecked(buffer, size);
}

const char* xdfile::ReadBlockInto(int32_t n, uint16_t type, NewMem<char>& buffer, uint16_t* key, uint32_t* size)
{
    if (size)
        *size = 0;
    const char* error = SeekEntry(n, type);
    uint32_t stored = 0;
    if (!error)
        error = ReadLengthWord(&stored, 4);
    if (error)
        return error;
    if (key)
        *key = GetCurrentKey();
    if (stored > Remaining())
        return DataFileErrorText(DFE_UnexpectedEof);
    if (stored > buffer.Capacity())
        buffer.Alloc(stored);
    if (size)
        *size = stored;
    return ReadChecked(buffer.Data(), stored);
}

const char* xdfile::ReadEntryU32(int32_t n, uint16_t type, uint32_t* value)
{
    *value = 0;
    const char* error = SeekEntry(n, type);
    if (!error)
        error = ReadLengthWord(value, 4);
    return error;
}

// Reads a block whose first word holds the size of the whole block: a longer
// stored block fills the buffer and the rest is skipped, a shorter one gives
// only its own bytes. The word in the buffer keeps the stored size.
const char* xdfile::ReadSizedBlock(int32_t n, uint16_t type, void* buffer, uint32_t size, int width)
{
    const char* error = SeekEntry(n, type);
    if (error)
        return error;
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (width == 0)
        return ReadChecked(bytes, size);
    uint32_t wordSize = width == 1 ? 2 : 4;
    if (size < wordSize)
        return DataFileErrorText(DFE_BadObjectSize);
    int32_t code = ReadCode(bytes, wordSize);
    if (code != 0)
        return DataFileErrorText(code);
    uint32_t stored = ReadPackedUInt(bytes, static_cast<int>(wordSize));
    if (stored < wordSize)
        return DataFileErrorText(DFE_BadObjectSize);
    if (stored - wordSize > Remaining())
        return DataFileErrorText(DFE_UnexpectedEof);
    if (stored <= size)
        return ReadChecked(bytes + wordSize, stored - wordSize);
    if ((error = ReadChecked(bytes + wordSize, size - wordSize)) != nullptr)
        return error;
    int64_t position = SeekBy(0);
    if (position < 0 || SeekTo(static_cast<uint32_t>(position + (stored - size))) < 0)
        return DataFileErrorText(DFE_UnexpectedEof);
    return nullptr;
}
