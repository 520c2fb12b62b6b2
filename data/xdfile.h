// The xdf container: a 1024-byte header with a directory of typed entries
// (grown by continuation blocks), followed by records appended one after the
// other. Works on any stream with the DataFile operations; the records of
// other subsystems are written through its string, block and sized-block
// primitives and known here only by type, name and count of followers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/NewMem.h"
#include "data/DataFile.h"
#include "data/XdfEntryType.h"

class Arry;
class ArryShape;
class CurveData;
class MemChain;
class NewStr;
class d2DSet;

class xdfile : public DataFile {
public:
    static constexpr uint32_t kMagic = 0x17A6BB14;
    static constexpr uint32_t kMagicV1 = 0x17A6BB13;
    static constexpr uint32_t kHeaderSize = 1024;
    static constexpr uint32_t kFirstEntryOffset = 120;
    static constexpr uint32_t kEntrySize = 8;
    static constexpr uint32_t kHeaderEntries = 113;
    static constexpr uint32_t kTitleSize = 80;
    static constexpr uint16_t kFileNameKey = 0x8120;
    static constexpr uint16_t kFileNameKeyFlagged = 0x8121;
    // Largest length of a type-1 string, its terminating zero included.
    static constexpr uint32_t kMaxShortString = 65535;
    // Form of WriteString that stores a string chain as one type-31 record.
    static constexpr uint16_t kChainForm = 30001;

    // One directory entry as held in memory.
    struct Entry {
        uint16_t type = 0;
        uint16_t key = 0;
        uint32_t offset = 0;
    };

    // Element storage written or read through this container, with the
    // ordinal of the array record holding it. The list owns `storage`, an
    // array that shares the storage and so keeps it alive (and its address
    // unused by other data) as long as the list holds the entry.
    struct SharedData {
        Arry* storage = nullptr;
        int32_t ordinal = 0;
    };

    xdfile();
    ~xdfile() override;

    // Creating and opening. Create makes a new file (mode 0 of
    // DataFile::OpenWrite: an existing file is refused); with mode 1 it
    // replaces an existing file only once the container is finished whole.
    // The title is stored as EncodeStoredText gives it, cut to 79 bytes.
    [[nodiscard]] const char* Create(const char* path, uint32_t kind, const char* title, int32_t mode = 0);
    void InitHeader(uint32_t kind, const char* title);
    [[nodiscard]] const char* Open(const char* path, uint8_t readWrite);
    [[nodiscard]] const char* OpenHandle(int32_t handle, uint8_t readWrite);
    void SetKind(uint32_t kind);
    uint32_t GetKind() const;
    // The header's title as text (decoded from its stored form).
    const char* GetTitle() const;
    uint32_t NextFreeOffset() const;

    [[nodiscard]] int32_t Finish() override;
    // Closes as DataFile does and clears the shared-data list.
    [[nodiscard]] const char* Close(bool finish) override;
    // A write whose result the writer does not check at once (length and
    // size words); a failure still fails the record and the finish.
    virtual void RawWrite(const void* bytes, uint32_t count);

    // Shared-data list of the array records (mode 1 writing, -1 reading).
    void SetShareMode(uint8_t writing);
    void ClearShared();
    int32_t ShareMode() const { return shareMode_; }
    // Takes ownership of shared.storage (dropped when no mode is set).
    void AddShared(const SharedData& shared);
    const std::vector<SharedData>& Shared() const { return shared_; }

    // Array records (type 13). Mode bit 1: the compact form (visible part,
    // never compressed); bit 2: the shape without data. The readers give a
    // new array (null on failure); acceptShape lets a shape-only record give
    // an array with dimensions and no storage; wanted >= 0 converts to that
    // element type. A stored Float array is read as Double.
    [[nodiscard]] const char* WriteArray(const Arry& array, uint8_t mode, uint16_t key);
    [[nodiscard]] const char* ReadArray(int32_t n, Arry*& out, uint8_t acceptShape, int32_t wanted);
    // Reads with the target's element type; the target is unchanged on failure.
    [[nodiscard]] const char* ReadArrayInto(int32_t n, Arry& target, uint8_t acceptShape);
    [[nodiscard]] const char* ReadArrayShape(int32_t n, ArryShape& shape, int32_t* type);

    // Data-set records (type 14): up to three arrays behind an 84-byte head;
    // count 30000 stands for three arrays forming a grid or points in space.
    // Titles are stored in the head's 80-byte field (see CopyTitle) and read
    // back as text; a title out-parameter may be null.
    [[nodiscard]] const char* WriteArrays(const Arry* const* arrays, int32_t count, uint8_t mode, const char* title,
                            uint16_t key);
    [[nodiscard]] const char* WriteDataSet(const d2DSet& set, int32_t count, uint8_t mode, const char* title, uint16_t key);
    [[nodiscard]] const char* WriteCurveData(const CurveData& set, int32_t count, uint8_t mode, const char* title,
                               uint16_t key);
    [[nodiscard]] const char* ReadDataSetArrays(int32_t n, Arry* out[3], int32_t count, int32_t wanted, std::string* title,
                                  uint16_t* firstKey);
    [[nodiscard]] const char* ReadDataSet(int32_t n, d2DSet& set, int32_t count, std::string* title, uint16_t* firstKey);
    // Store data-set records (type 29, written by the application shell).
    [[nodiscard]] const char* ReadStoreSetHead(int32_t n, uint8_t* head44);
    [[nodiscard]] const char* ReadStoreSet(int32_t n, Arry* out[3], std::string* title, uint32_t* identifier);
    [[nodiscard]] const char* FindStoreSet(uint32_t identifier, Arry* out[3]);
    [[nodiscard]] const char* ReadStoreSetArrays(uint32_t flags, Arry* out[3]);

    // Writing primitives; each returns null or the failure's text. Texts
    // (strings, each string of a chain, file names) are stored as
    // EncodeStoredText gives them, length limits apply to the stored bytes,
    // and the readers give them back as text (DecodeStoredText). Blocks
    // (WriteBlock, WriteChain, ReadBlockString) carry their bytes unchanged:
    // their writers store any text in them in its stored form.
    [[nodiscard]] const char* AddEntry(uint32_t* entry, uint16_t key);
    [[nodiscard]] const char* AdvanceEnd(uint32_t bytes);
    void SetEntryType(uint32_t entry, uint16_t type);
    [[nodiscard]] const char* WriteString(const char* bytes, uint64_t length, uint16_t key, uint16_t form);
    [[nodiscard]] const char* WriteCString(const char* text, uint16_t key, uint16_t form);
    [[nodiscard]] const char* WriteFileName(const char* text, uint8_t flagged);
    [[nodiscard]] const char* WriteBlock(uint16_t type, const void* bytes, uint64_t size, uint16_t key);
    // A record of fixed size without a length word (the store set's head and
    // layout).
    [[nodiscard]] const char* WriteFixedRecord(uint16_t type, const void* bytes, uint32_t size, uint16_t key);
    // A string chain (or null, the empty string) as one type-31 record.
    [[nodiscard]] const char* WriteStringObject(const NewStr* chain, uint16_t key);
    // The pieces of a chain of blocks as one block record.
    [[nodiscard]] const char* WriteChain(uint16_t type, const MemChain& chain, uint16_t key);

    // Directory queries (no file access).
    uint16_t GetEntryType(uint32_t index) const;
    uint16_t CurrentType() const;
    uint16_t GetCurrentKey() const;
    int32_t FindEntry(int32_t n, uint16_t type);
    uint16_t GetEntryKey(int32_t n, uint16_t type);
    int32_t FindKey(uint16_t key, uint32_t from) const;
    uint32_t CountEntries(uint16_t type) const;
    uint32_t CountDataSets(uint16_t key) const;
    int32_t GetOrdinal(int32_t index, uint16_t type) const;
    uint16_t NextEntry();
    static const char* EntryTypeName(uint32_t type);

    Entry GetEntry(uint32_t index) const;
    uint32_t LastEntry() const { return lastEntry_; }
    uint32_t FirstFree() const { return firstFree_; }
    uint32_t Cursor() const { return cursor_; }
    void SetCursor(uint32_t index) { cursor_ = index; }

    // Positioning and reading.
    [[nodiscard]] const char* SeekEntry(int32_t n, uint16_t type);
    [[nodiscard]] const char* ReadLengthWord(uint32_t* length, int width);
    // Strings: type 1 (u16 length) or 31 (u32 length, chains restored).
    [[nodiscard]] const char* ReadCString(int32_t n, NewStr& text);
    [[nodiscard]] const char* ReadString(int32_t n, NewStr& text, uint16_t type);
    [[nodiscard]] const char* ReadStrings(int32_t n, NewStr& text);
    [[nodiscard]] const char* ReadFileName(int32_t n, NewStr& text, uint8_t* flagged);
    [[nodiscard]] const char* ReadBlock(int32_t n, uint16_t type, void* buffer, uint32_t expectedSize, uint16_t* key);
    [[nodiscard]] const char* ReadBlockString(int32_t n, uint16_t type, NewStr& text, uint16_t* key);
    // The block's bytes into buffer, grown only when they exceed its
    // capacity; size (may be null) receives the stored size.
    [[nodiscard]] const char* ReadBlockInto(int32_t n, uint16_t type, NewMem<char>& buffer, uint16_t* key,
                              uint32_t* size = nullptr);
    const char* ReadEntryU32(int32_t n, uint16_t type, uint32_t* value);
    [[nodiscard]] const char* ReadSizedBlock(int32_t n, uint16_t type, void* buffer, uint32_t size, int width);
    // zlib steps of the array records, streamed through one staging buffer.
    // Deflate compresses n bytes at the process-wide level into the stream
    // and sets n to the compressed size; 17246 when compression fails (the
    // stream is then back at the start of the data). Inflate fills exactly m
    // bytes from at most `stored` bytes of the stream; a stream that is
    // damaged or ends before m bytes are filled gives 17247.
    [[nodiscard]] int32_t Deflate(const void* data, uint32_t& n);
    [[nodiscard]] int32_t Inflate(void* destination, uint64_t m, uint32_t stored);

    // Number of records after the current entry that belong to its object,
    // and its title (may be null): as much as a title field of 80 bytes keeps.
    int64_t DescribeEntry(std::string* title);
    [[nodiscard]] const char* SkipObject(int32_t n, uint16_t type, uint8_t stopAtLast);

    // Bytes left in the stream after the current position (0 when unknown).
    uint64_t Remaining();

protected:
    // Reads the header and directory from the stream at offset 0.
    [[nodiscard]] const char* ReadHeader(bool readWrite);
    // Writes a record's body after its length word; a failure closes the
    // stream without finishing it.
    [[nodiscard]] const char* WriteBody(const void* bytes, uint32_t count);
    [[nodiscard]] const char* FailWrite(int32_t code);
    // WriteString of bytes already in their stored form.
    const char* WriteStoredString(const char* bytes, uint64_t length, uint16_t key, uint16_t form);
    // Array record pieces (xdfileArray.cpp).
    struct ArrayHead;
    [[nodiscard]] const char* ReadArrayHead(ArrayHead& head);
    [[nodiscard]] const char* ReadArrayRecord(int32_t ordinal, Arry*& out, uint8_t acceptShape);
    [[nodiscard]] const char* ReadOwnData(const ArrayHead& head, const uint32_t* block, Arry& out);
    [[nodiscard]] const char* ReadReferenced(int32_t ordinal, int32_t referenced, Arry& storage);
    [[nodiscard]] const char* WriteVisible(const Arry& array);
    uint64_t StoredLength(uint32_t dataStart);
    const Arry* FindSharedStorage(int32_t ordinal, const uint8_t* data) const;

    std::vector<uint8_t> header_;

private:
    uint8_t* EntryBytes(uint32_t index);
    const uint8_t* EntryBytes(uint32_t index) const;
    void SetEntry(uint32_t index, const Entry& entry);
    void SetNextFreeOffset(uint32_t offset);
    uint32_t FindFirstFree(uint32_t from) const;
    [[nodiscard]] const char* GrowDirectory();
    [[nodiscard]] const char* ReadContinuation(int64_t fileLength);
    [[nodiscard]] const char* WriteRecord(uint16_t type, uint16_t key, const uint8_t* word, uint32_t wordSize,
                            const void* body, uint32_t bodySize, const void* tail, uint32_t tailSize,
                            uint64_t recordSize);

    std::string title_;
    uint32_t cursor_ = 0;
    uint32_t firstFree_ = 0;
    uint32_t lastEntry_ = kHeaderEntries - 1;
    int32_t shareMode_ = 0;
    std::vector<SharedData> shared_;
};

// 1 for a version-1 magic word, 2 for version 2, 0 otherwise.
int MagicVersion(uint32_t magic);

// Writes a title into an 80-byte stored field (a head's title): its stored
// form, at most 79 bytes cut on a character boundary, zero-filled.
void CopyTitle(char* buffer, const char* text);
// The text of an 80-byte stored title field.
std::string TitleOfField(const char* field);
// text cut to what a title field keeps of it (whole characters).
std::string FitTitle(const std::string& text);
