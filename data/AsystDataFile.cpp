// AsystDataFile: the header, its descriptors and comments, and the data sets
// in 128-byte blocks. Every descriptor field read from a file is checked
// against the header and the file's length before it sizes anything.
#include "data/AsystDataFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"

namespace {

// Keeps arrays in a file made of a fixed header, fixed-size comments and data sets that start on
// block boundaries. The header lives in header_ as raw little-endian bytes: opening loads and
// checks it, WriteOne adds a descriptor for each array written, and Finish puts it on disk. A new
// file needs Create, then InitHeader with the number of comments before any comment is written,
// because that number fixes where the data starts. nextFreeBlock_ is the absolute block where the
// next set goes, while the descriptors hold block numbers counted from the end of the header.
constexpr uint16_t kMagic = 0xA6A6;
constexpr uint16_t kMagicNotInitialised = 0xA6A7;

// Header fields.
constexpr uint32_t kSetCount = 0;
constexpr uint32_t kSizeField = 2;
constexpr uint32_t kBlocksInUse = 4;
constexpr uint32_t kComments = 6;
constexpr uint32_t kMagic1 = 8;
constexpr uint32_t kMagic2 = 10;
constexpr uint32_t kUsed = 12;

// Descriptor fields.
constexpr uint32_t kDescSets = 0;
constexpr uint32_t kDescLength = 2;
constexpr uint32_t kDescBlocks = 4;
constexpr uint32_t kDescType = 6;
constexpr uint32_t kDescDims = 8;
constexpr uint32_t kDescCounts = 10;

// Pairs a type code of the file with the element type used in memory. storedSize is the width in
// the file, which may be half the width in memory; Widen makes up the difference.
struct StoredType {
    uint16_t code;
    ArryElemType type;
    uint32_t storedSize;
};

const StoredType kStoredTypes[] = {
    {4, ArryElemType::Int, 2},         {518, ArryElemType::Int, 4},      {1030, ArryElemType::Double, 4},
    {1546, ArryElemType::Double, 8},   {1290, ArryElemType::Complex, 8}, {1810, ArryElemType::Complex, 16},
};

const StoredType* FindStoredType(uint16_t code)
{
    for (const StoredType& t : kStoredTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

// Picks the code for writing. Only full-width forms are written, so the narrower entries of
// kStoredTypes matter for reading alone; 0 means the type cannot be stored.
uint16_t TypeCode(ArryElemType type)
{
    switch (type) {
    case ArryElemType::Int:
    case ArryElemType::Long:
        return 518;
    case ArryElemType::Double:
        return 1546;
    case ArryElemType::Complex:
        return 1810;
    default:
        return 0;
    }
}

// Widens n stored values in place from the last one, so that no value is
// overwritten before it is read: 16-bit integers to 32 bits, floats to
// doubles (a complex pair is two floats).
void Widen(uint8_t* data, uint64_t n, uint32_t storedSize, ArryElemType type)
{
    // For two 16-bit values in bytes 0 to 3, the second moves to bytes 4 to 7 first, then the
    // first spreads over 0 to 3. The buffer must have room for the widened values; types already
    // at full width match neither branch and stay as they are.
    if (type == ArryElemType::Int && storedSize == 2) {
        for (uint64_t k = n; k-- > 0;)
            PutI32LE(data + 4 * k, GetI16LE(data + 2 * k));
    } else if (type != ArryElemType::Int && storedSize * 2 == ArryElemSize(type)) {
        const uint64_t floats = n * (type == ArryElemType::Complex ? 2 : 1);
        for (uint64_t k = floats; k-- > 0;)
            PutF64LE(data + 8 * k, GetF32LE(data + 4 * k));
    }
}

}  // namespace

AsystDataFile::AsystDataFile() : header_(kHeaderSize, 0) {}

AsystDataFile::~AsystDataFile()
{
    CloseOnDestruction();
}

// The offset is not checked here; callers that take one from file contents must first make sure
// that both bytes lie inside the header.
uint16_t AsystDataFile::Field(uint32_t offset) const
{
    return GetU16LE(&header_[offset]);
}

void AsystDataFile::SetField(uint32_t offset, uint16_t value)
{
    PutU16LE(&header_[offset], value);
}

uint16_t AsystDataFile::DataSetCount() const
{
    return Field(kSetCount);
}

uint16_t AsystDataFile::CommentCount() const
{
    return Field(kComments);
}

uint16_t AsystDataFile::BlocksInUse() const
{
    return Field(kBlocksInUse);
}

// Two comments share a block and an odd one takes a block of its own: 3 comments give (3 + 1) / 2
// = 2 blocks behind the header.
uint32_t AsystDataFile::FirstDataBlock() const
{
    return kHeaderBlocks + (uint32_t(CommentCount()) + 1) / 2;
}

const char* AsystDataFile::Create(const char* path, int32_t mode)
{
    std::fill(header_.begin(), header_.end(), 0);
    nextFreeBlock_ = 0;
    lastBytes_ = 0;
    const char* error = DataFile::OpenWrite(path, mode == 1 ? 1 : 0);
    // This mark tells WriteDataSets that no layout exists yet. ReadHeader rejects it, so a file
    // that never got past this state does not open as a valid one.
    if (!error)
        SetField(kMagic1, kMagicNotInitialised);
    return error;
}

// Forgets all descriptors and restarts the data area, so it belongs before the first comment or
// data set. Changing the comment count later would move the first data block.
void AsystDataFile::InitHeader(uint16_t comments)
{
    std::fill(header_.begin(), header_.end(), 0);
    SetField(kSetCount, 0);
    SetField(kSizeField, kHeaderSize);
    SetField(kBlocksInUse, 0);
    SetField(kComments, comments);
    SetField(kMagic1, kMagic);
    SetField(kMagic2, kMagic);
    SetField(kUsed, kFirstDescriptor);
    nextFreeBlock_ = FirstDataBlock();
    lastBytes_ = 0;
}

const char* AsystDataFile::ReadHeader()
{
    const char* error = nullptr;
    // The tests run left to right, so the fields are looked at only after the header was read in
    // full. The check of kUsed matters for appending, as WriteOne places its descriptor at that
    // offset.
    if (SeekTo(0) != 0 || ReadCode(header_.data(), kHeaderSize) != 0 || Field(kSizeField) != kHeaderSize ||
        Field(kMagic1) != kMagic || Field(kMagic2) != kMagic || Field(kUsed) > kHeaderSize)
        error = DataFileErrorText(DFE_NotAsyst);
    if (error) {
        // A cleared header reports no sets and no comments, so nothing of a rejected file remains
        // visible.
        std::fill(header_.begin(), header_.end(), 0);
        return error;
    }
    // New sets are appended behind the blocks in use. With no set written yet in this session,
    // lastBytes_ stays 0 and Finish adds no padding.
    nextFreeBlock_ = FirstDataBlock() + BlocksInUse();
    lastBytes_ = 0;
    return nullptr;
}

const char* AsystDataFile::Open(const char* path, uint8_t readWrite)
{
    if (const char* error = OpenRead(path, readWrite))
        return error;
    const char* error = ReadHeader();
    if (error)
        (void)Close(false);  // nothing was written
    return error;
}

const char* AsystDataFile::Attach(int32_t handle)
{
    if (const char* error = DataFile::Attach(handle))
        return error;
    const char* error = ReadHeader();
    if (error) {
        (void)SeekTo(0);  // the caller gets its handle back
        // The handle is dropped here rather than closed as in Open, because it belongs to the
        // caller.
        handle_ = 0;
    }
    return error;
}

const char* AsystDataFile::ReadComment(uint32_t i, std::string& comment)
{
    comment.clear();
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForRead);
    if (i >= CommentCount())
        return DataFileErrorText(DFE_BadCommentIndex);
    char bytes[kCommentSize];
    if (SeekTo(kHeaderSize + kCommentSize * i) < 0)
        return DataFileErrorText(DFE_UnexpectedEof);
    if (const char* error = ReadChecked(bytes, kCommentSize))
        return error;
    // A comment may fill its field without a terminating zero, hence the bounded length. Trailing
    // blanks are the padding WriteComment adds, so blanks a caller put at the end of a text are
    // lost too.
    size_t n = strnlen(bytes, kCommentSize);
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    comment = DecodeStoredText(std::string_view(bytes, n));
    return nullptr;
}

const char* AsystDataFile::WriteComment(uint32_t i, const char* text)
{
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForWrite);
    if (i >= CommentCount())
        return DataFileErrorText(DFE_BadCommentIndex);
    std::string line = EncodeStoredText(text ? text : "", kCommentSize);
    // Brings the line to exactly kCommentSize bytes; a null text becomes a blank comment.
    line.resize(kCommentSize, ' ');
    if (SeekTo(kHeaderSize + kCommentSize * i) < 0)
        return DataFileErrorText(DFE_UnexpectedEof);
    if (const char* error = WriteChecked(line.data(), kCommentSize))
        return error;
    modified_ = 1;
    return nullptr;
}

// On success the caller owns the array in out; on each failure out stays null.
const char* AsystDataFile::ReadDataSet(uint32_t i, Arry*& out)
{
    out = nullptr;
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForRead);
    if (i >= DataSetCount())
        return DataFileErrorText(DFE_UnknownObject);
    const char* damaged = DataFileErrorText(DFE_UnknownObject);
    // The descriptor that holds set i; each must lie whole inside the header.
    uint32_t pos = kFirstDescriptor;
    // One descriptor can cover several sets of equal layout. With 3 sets in the first and 2 in the
    // second, set 4 passes the first, firstIndex becomes 3, and the search stops at the second
    // with i - firstIndex = 1.
    uint32_t firstIndex = 0;
    for (;;) {
        if (pos + kDescCounts + 2 > kHeaderSize)
            return damaged;
        const uint32_t length = Field(pos + kDescLength);
        const uint32_t dims = Field(pos + kDescDims);
        // The smallest length holds the fixed fields, one count per dimension and the first block
        // number, 16 bytes for two dimensions. As it is never 0, the walk moves forward even over
        // a descriptor with no sets.
        if (length < kDescCounts + 2 + 2 * dims || pos + length > kHeaderSize)
            return damaged;
        const uint32_t sets = Field(pos + kDescSets);
        if (i < firstIndex + sets)
            break;
        firstIndex += sets;
        pos += length;
    }
    const StoredType* stored = FindStoredType(Field(pos + kDescType));
    if (!stored)
        return DataFileErrorText(DFE_UnknownDataType);
    if (stored->storedSize > ArryElemSize(stored->type))
        return DataFileErrorText(DFE_IncompatibleType);
    const uint32_t dims = Field(pos + kDescDims);
    if (dims == 0)
        return damaged;
    if (dims > static_cast<uint32_t>(Arry::kMaxRank))
        return DataFileErrorText(DFE_TooManyDimensions);
    int32_t extents[Arry::kMaxRank];
    uint64_t count = 1;
    for (uint32_t k = 0; k < dims; ++k) {
        const uint16_t c = Field(pos + kDescCounts + 2 * k);
        if (c == 0)
            return damaged;
        // The file lists the dimensions in the reverse of the array's order: stored counts 10, 20
        // give extents 20, 10. WriteOne reverses them the same way.
        extents[dims - 1 - k] = c;
        count *= c;
    }
    const uint32_t firstBlock = Field(pos + kDescCounts + 2 * dims);
    // Sets of one descriptor lie kDescBlocks apart. The sum is kept in 64 bits because two 16-bit
    // factors and the block size together can exceed 32.
    const uint64_t block =
        kHeaderBlocks + firstBlock + uint64_t(i - firstIndex) * Field(pos + kDescBlocks);
    const uint64_t offset = block * kBlockSize;
    const uint64_t bytes = count * stored->storedSize;
    const int64_t length = Length();
    // Checked before the array is allocated; SeekTo takes a 32-bit offset, so a start beyond that
    // cannot be reached.
    if (length < 0 || offset + bytes > static_cast<uint64_t>(length) || offset > UINT32_MAX)
        return DataFileErrorText(DFE_UnexpectedEof);
    auto array = std::make_unique<Arry>();
    try {
        array->InitN(stored->type, static_cast<int>(dims), extents);
    } catch (const AnyError& e) {
        return ExceptionFileMessage(e);
    }
    if (SeekTo(static_cast<uint32_t>(offset)) != static_cast<int64_t>(offset))
        return DataFileErrorText(DFE_UnexpectedEof);
    // The stored bytes go to the front of a buffer sized for the type in memory: 100 floats fill
    // 400 of its 800 bytes, and Widen then spreads them out.
    if (const char* error = ReadChecked(array->Data(), static_cast<uint32_t>(bytes)))
        return error;
    Widen(array->Data(), count, stored->storedSize, stored->type);
    out = array.release();
    return nullptr;
}

// An empty target takes over the array as read; any other target keeps its element type and
// receives converted values.
const char* AsystDataFile::ReadDataSetInto(uint32_t i, Arry& target)
{
    Arry* read = nullptr;
    if (const char* error = ReadDataSet(i, read))
        return error;
    std::unique_ptr<Arry> owned(read);
    if (target.IsEmpty()) {
        target.Swap(*owned);
        return nullptr;
    }
    // Refused because a real target would lose the imaginary parts.
    if (owned->ElemType() == ArryElemType::Complex && target.ElemType() != ArryElemType::Complex)
        return DataFileErrorText(DFE_ComplexToReal);
    try {
        target.InitCopy(*owned, target.ElemType(), 0);
    } catch (const AnyError& e) {
        return ExceptionFileMessage(e);
    }
    return nullptr;
}

// Writes the data first and enters the descriptor and the counters only after that succeeded, so a
// failed write leaves no entry for a set that is not whole in the file.
const char* AsystDataFile::WriteOne(const Arry& source)
{
    // A descriptor without dimensions could not be read back.
    if (source.IsEmpty())
        return DataFileErrorText(DFE_ArrayHasNoData);
    ArryElemType type = source.ElemType();
    // TypeCode has no code for these two types, so they are stored in the next one that has.
    if (type == ArryElemType::Char)
        type = ArryElemType::Int;
    else if (type == ArryElemType::LDouble)
        type = ArryElemType::Double;
    const uint16_t code = TypeCode(type);
    if (code == 0)
        return DataFileErrorText(DFE_IncompatibleType);
    const uint32_t dims = static_cast<uint32_t>(source.Rank());
    const uint32_t used = Field(kUsed);
    const uint32_t length = kDescCounts + 2 + 2 * dims;
    if (used + length > kHeaderSize) {
        // Marks the header as full, so a later, smaller set is refused as well. ReadHeader still
        // accepts the value, and the sets already entered stay readable.
        SetField(kUsed, kHeaderSize);
        return DataFileErrorText(DFE_HeaderOverflow);
    }
    int32_t counts[Arry::kMaxRank];
    source.GetCounts(counts);
    for (uint32_t k = 0; k < dims; ++k)
        if (counts[k] > 0xFFFF)
            return DataFileErrorText(DFE_ArrayTooLarge);
    // The data is written as one run of bytes from the first element, so it comes from a copy
    // already converted to the stored type.
    Arry copy;
    try {
        copy.InitCopy(source, type, 0);
    } catch (const AnyError& e) {
        return ExceptionFileMessage(e);
    }
    const uint64_t bytes = copy.GetElemCount() * copy.ElemSize();
    // Rounds up to whole blocks: 300 bytes give (300 + 127) / 128 = 3.
    const uint64_t blocks = (bytes + kBlockSize - 1) / kBlockSize;
    // Block numbers and counts are 16-bit fields of the header.
    if (blocks > 0xFFFF || BlocksInUse() + blocks > 0xFFFF || nextFreeBlock_ - kHeaderBlocks > 0xFFFF ||
        uint64_t(nextFreeBlock_) * kBlockSize + bytes > UINT32_MAX)
        return DataFileErrorText(DFE_ArrayTooLarge);
    const uint32_t offset = nextFreeBlock_ * kBlockSize;
    if (SeekTo(offset) != offset)
        return DataFileErrorText(DFE_UnexpectedEof);
    if (const char* error = WriteChecked(copy.FirstElemAddress(), static_cast<uint32_t>(bytes)))
        return error;
    uint8_t* d = &header_[used];
    // Each written set gets a descriptor of its own, even if its layout equals the previous one.
    PutU16LE(d + kDescSets, 1);
    PutU16LE(d + kDescLength, static_cast<uint16_t>(length));
    PutU16LE(d + kDescBlocks, static_cast<uint16_t>(blocks));
    PutU16LE(d + kDescType, code);
    PutU16LE(d + kDescDims, static_cast<uint16_t>(dims));
    for (uint32_t k = 0; k < dims; ++k)
        PutU16LE(d + kDescCounts + 2 * k, static_cast<uint16_t>(counts[dims - 1 - k]));
    // Counted from the end of the header, so comment blocks are included: with two comments the
    // first set is at block 1. ReadDataSet adds kHeaderBlocks back.
    PutU16LE(d + kDescCounts + 2 * dims, static_cast<uint16_t>(nextFreeBlock_ - kHeaderBlocks));
    SetField(kUsed, static_cast<uint16_t>(used + length));
    SetField(kSetCount, static_cast<uint16_t>(DataSetCount() + 1));
    SetField(kBlocksInUse, static_cast<uint16_t>(BlocksInUse() + blocks));
    nextFreeBlock_ += static_cast<uint32_t>(blocks);
    lastBytes_ = static_cast<uint32_t>(bytes);
    return nullptr;
}

const char* AsystDataFile::WriteDataSets(int32_t count, const Arry* const* arrays)
{
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForWrite);
    // Data written behind a header that was never laid out would land on it.
    if (Field(kMagic1) != kMagic)
        InitHeader(0);
    for (int32_t k = 0; k < count; ++k) {
        // Stands in for a null entry; WriteOne refuses an empty array, so a null ends the call and
        // closes the file like any other failure.
        const Arry empty;
        if (const char* error = WriteOne(arrays[k] ? *arrays[k] : empty)) {
            (void)Close(false);  // the write's own error is the one to report
            return error;
        }
    }
    modified_ = 1;
    return nullptr;
}

int32_t AsystDataFile::Finish()
{
    if (SeekTo(0) != 0)
        return DFE_NotOpenForWrite;
    if (int32_t code = WriteCode(header_.data(), kHeaderSize))
        return code;
    // Only the last set can leave its final block short. With 300 bytes, 44 lie in the third
    // block, so one zero byte is written at that block's end to make the file a whole number of
    // blocks; a set of 256 bytes needs none.
    if (lastBytes_ % kBlockSize != 0 && nextFreeBlock_ > 0) {
        const uint8_t zero = 0;
        const uint32_t last = nextFreeBlock_ * kBlockSize - 1;
        if (SeekTo(last) != last)
            return DFE_NotOpenForWrite;
        return WriteCode(&zero, 1);
    }
    return 0;
}
