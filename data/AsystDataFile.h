// ASYST data files: a 1024-byte header with descriptors of the stored data
// sets, comment lines of 64 characters, and the data in 128-byte blocks
// (all little-endian). Read and written; arrays of 16- and 32-bit integers,
// floats, doubles and complex pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/DataFile.h"

class Arry;

class AsystDataFile : public DataFile {
public:
    static constexpr uint32_t kHeaderSize = 1024;
    static constexpr uint32_t kBlockSize = 128;
    static constexpr uint32_t kCommentSize = 64;
    static constexpr uint32_t kHeaderBlocks = 8;
    static constexpr uint32_t kFirstDescriptor = 24;

    AsystDataFile();
    ~AsystDataFile() override;

    // Creates a new file (mode 0: an existing one is refused; mode 1: it is
    // replaced once the new file is closed whole); the header must be
    // initialised with InitHeader before anything is written.
    const char* Create(const char* path, int32_t mode = 0);
    void InitHeader(uint16_t comments);
    const char* Open(const char* path, uint8_t readWrite);
    const char* Attach(int32_t handle);

    // A comment line is a stored text of 64 bytes padded with blanks (see
    // EncodeStoredText): comment receives its text without trailing blanks;
    // a longer text is cut to what the line keeps.
    const char* ReadComment(uint32_t i, std::string& comment);
    const char* WriteComment(uint32_t i, const char* text);
    // out receives a new array (null on failure).
    const char* ReadDataSet(uint32_t i, Arry*& out);
    const char* ReadDataSetInto(uint32_t i, Arry& target);
    const char* WriteDataSets(int32_t count, const Arry* const* arrays);

    int32_t Finish() override;

    uint16_t DataSetCount() const;
    uint16_t CommentCount() const;
    uint16_t BlocksInUse() const;
    uint32_t NextFreeBlock() const { return nextFreeBlock_; }

private:
    uint16_t Field(uint32_t offset) const;
    void SetField(uint32_t offset, uint16_t value);
    uint32_t FirstDataBlock() const;
    const char* ReadHeader();
    const char* WriteOne(const Arry& array);

    std::vector<uint8_t> header_;
    uint32_t nextFreeBlock_ = 0;
    uint32_t lastBytes_ = 0;
};
