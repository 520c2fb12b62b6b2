// Packed little-endian records written and read field by field: one field
// list per record serves both directions, so a record's writer and reader
// can never disagree about its layout. Text fields hold UTF-8 in memory and
// are stored through the stored-text helpers (Windows-1252 where possible).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RecordIO {
public:
    // Writes into (write) or reads from size bytes at bytes.
    RecordIO(uint8_t* bytes, size_t size, bool write) : p_(bytes), size_(size), write_(write) {}
    RecordIO(const uint8_t* bytes, size_t size) : p_(const_cast<uint8_t*>(bytes)), size_(size), write_(false) {}

    bool Writing() const { return write_; }
    // The offset of the next field; a record's field list ends at its size.
    size_t Pos() const { return pos_; }
    // True when a field list asked for more bytes than the buffer holds
    // (those fields were skipped).
    bool Overran() const { return overran_; }

    void I16(int16_t& v);
    void U16(uint16_t& v);
    void I32(int32_t& v);
    void U32(uint32_t& v);
    void F64(double& v);
    void I16s(int16_t* v, size_t n);
    void U16s(uint16_t* v, size_t n);
    void F64s(double* v, size_t n);
    // Bytes carried as they are (reserved areas).
    void Raw(uint8_t* v, size_t n);
    // A text field of fieldSize bytes: its stored form, at most fieldSize - 1
    // bytes, zero-filled. A stored field without a terminator reads as its
    // first fieldSize - 1 bytes.
    void Text(std::string& text, size_t fieldSize);

private:
    uint8_t* Take(size_t n);

    uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    bool write_;
    bool overran_ = false;
};

// Writes or reads a record type R that has `static constexpr size_t kSize`
// and `template <class IO> void Fields(IO&)` (the field list in stored order).
template <class R>
void WriteRecord(const R& record, uint8_t* bytes)
{
    RecordIO io(bytes, R::kSize, true);
    const_cast<R&>(record).Fields(io);   // writing leaves the record unchanged
}

template <class R>
void ReadRecord(R& record, const uint8_t* bytes)
{
    RecordIO io(bytes, R::kSize);
    record.Fields(io);
}
