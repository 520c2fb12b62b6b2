// XtdMemFile: reads and writes of the xdf container on a memory buffer.
#include "data/XtdMemFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/DataFileError.h"

namespace {

// Streams are handed on with 32-bit lengths.
constexpr uint64_t kMaxLength = 0xFFFFFFFFull;

}  // namespace

XtdMemFile::~XtdMemFile()
{
    // This is done here because virtual calls made from a base destructor would no longer reach
    // this class's overrides.
    CloseOnDestruction();
    ClearShared();
}

bool XtdMemFile::IsOpen() const
{
    return hasOwn_ || foreign_ != nullptr;
}

const uint8_t* XtdMemFile::Bytes() const
{
    // A pointer into own_ holds only until the next write, which may move the vector.
    return foreign_ ? foreign_ : (hasOwn_ ? own_.data() : nullptr);
}

void XtdMemFile::DropBuffer()
{
    foreign_ = nullptr;
    own_.clear();
    own_.shrink_to_fit();
    hasOwn_ = false;
    length_ = 0;
    position_ = 0;
}

void XtdMemFile::InitForWriting(uint32_t kind, const char* title)
{
    (void)CloseCurrent();  // the old buffer is dropped: its finish does not matter
    DropBuffer();
    // The size of own_ is room, not content, which length_ counts. hasOwn_ must be true before
    // InitHeader, since WriteCode refuses to write without it.
    own_.resize(kInitialCapacity);
    hasOwn_ = true;
    InitHeader(kind, title);
    SetShareMode(1);
}

// The bytes are not copied, so the caller must keep them alive and in place until they are
// detached. A header that cannot be read detaches them at once.
const char* XtdMemFile::AttachForeign(const uint8_t* bytes, uint64_t length)
{
    (void)CloseCurrent();  // the old buffer is dropped: its finish does not matter
    DropBuffer();
    if (!bytes)
        return DataFileErrorText(DFE_NotOpenForRead);
    foreign_ = bytes;
    length_ = std::min(length, kMaxLength);
    const char* error = ReadHeader(false);
    if (error) {
        (void)Close(false);  // nothing was written
        return error;
    }
    SetShareMode(0);
    return nullptr;
}

int64_t XtdMemFile::Place(int64_t target)
{
    if (!IsOpen() || target < 0)
        return -1;
    // Foreign bytes limit the position to their length: with 100 bytes a target of 250 gives 100.
    // An own buffer may be positioned past its content, up to the 32-bit limit.
    uint64_t limit = foreign_ ? length_ : kMaxLength;
    position_ = std::min<uint64_t>(static_cast<uint64_t>(target), limit);
    return static_cast<int64_t>(position_);
}

int64_t XtdMemFile::SeekTo(uint32_t offset)
{
    return Place(offset);
}

int64_t XtdMemFile::SeekBy(int32_t distance)
{
    // The sum is 64 bits wide, so a step to before the start is negative and Place refuses it
    // without moving.
    return Place(static_cast<int64_t>(position_) + distance);
}

int64_t XtdMemFile::Length()
{
    return IsOpen() ? static_cast<int64_t>(length_) : -1;
}

int32_t XtdMemFile::WriteCode(const void* bytes, uint32_t count)
{
    if (!hasOwn_) {
        NoteWriteError(DFE_NotOpenForWrite);
        return DFE_NotOpenForWrite;
    }
    uint64_t end = position_ + count;
    uint32_t fits = count;
    if (end > own_.size()) {
        // Doubling growth, and what fits when memory or the length limit
        // stops it.
        uint64_t wanted = std::max<uint64_t>(end, std::min<uint64_t>(own_.size() * 2, kMaxLength));
        // With room for 1000 bytes, an end at 1200 asks for 2000 and an end at 5000 for 5000. If
        // memory runs out, just the needed size is tried; a second failure leaves own_ as it was.
        try {
            own_.resize(std::min(wanted, kMaxLength));
        } catch (const std::bad_alloc&) {
            try {
                own_.resize(std::min(end, kMaxLength));
            } catch (const std::bad_alloc&) {
            }
        }
        // The room behind position_ counts, or 0 when the position lies beyond it, where the
        // subtraction would wrap.
        fits = static_cast<uint32_t>(std::min<uint64_t>(count, own_.size() > position_ ? own_.size() - position_ : 0));
    }
    if (fits > 0)
        std::memcpy(own_.data() + position_, bytes, fits);
    position_ += fits;
    // Overwriting earlier bytes leaves the length alone.
    length_ = std::max(length_, position_);
    if (fits < count) {
        NoteWriteError(DFE_DiskFull);
        return DFE_DiskFull;
    }
    return 0;
}

void XtdMemFile::RawWrite(const void* bytes, uint32_t count)
{
    // The result is remembered by WriteCode and checked when the record ends.
    (void)WriteCode(bytes, count);
}

int32_t XtdMemFile::ReadCode(void* buffer, uint32_t count)
{
    const uint8_t* data = Bytes();
    if (!data)
        return DFE_NotOpenForRead;
    // With 10 bytes left and 16 wanted, 10 are copied, the position moves by 10 and the
    // end-of-file code is returned.
    uint64_t left = position_ < length_ ? length_ - position_ : 0;
    uint64_t n = std::min<uint64_t>(count, left);
    if (n > 0)
        std::memcpy(buffer, data + position_, n);
    position_ += n;
    return n < count ? DFE_UnexpectedEof : 0;
}

const char* XtdMemFile::Close(bool finish)
{
    int32_t code = 0;
    // Foreign bytes are let go, and asking to finish them is an error. An own buffer stays, so
    // IsOpen remains true and Bytes can hand out the finished stream until DropBuffer.
    if (foreign_) {
        foreign_ = nullptr;
        length_ = 0;
        position_ = 0;
        if (finish)
            code = DFE_NotOpenForWrite;
    } else if (hasOwn_ && finish) {
        // Finish's own code comes first, then a write error remembered earlier. modified_ is
        // cleared only when both are 0, so a failed finish leaves it as it was.
        code = Finish();
        if (code == 0)
            code = WriteError();
        if (code == 0)
            modified_ = 0;
    }
    ClearShared();
    return DataFileErrorText(code);
}
