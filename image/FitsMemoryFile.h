// The bytes of a gzip-compressed FITS file as the program inflates them
// itself, a block of bytes at a time while its headers are checked, and then
// hands to CFITSIO as a file in memory. The bytes live in an anonymous
// mapping that grows as they come: a file claims the memory its bytes fill,
// never what a header or the gzip trailer promises.
#pragma once

#include <cstddef>
#include <cstdint>

class FitsMemoryFile {
public:
    FitsMemoryFile() = default;
    FitsMemoryFile(const FitsMemoryFile&) = delete;
    FitsMemoryFile& operator=(const FitsMemoryFile&) = delete;
    ~FitsMemoryFile() { Release(); }

    // n more bytes at the end (their contents undefined until written);
    // null when the system has no memory for them.
    [[nodiscard]] uint8_t* Extend(size_t n);
    // Drops the bytes from size on (size no larger than Size()).
    void Truncate(size_t size);
    // Zero bytes up to the next multiple of block; false without memory.
    [[nodiscard]] bool PadTo(size_t block);
    // Frees the bytes; the file is empty again.
    void Release();

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return static_cast<const uint8_t*>(data_); }

    // For fits_open_memfile, which keeps both addresses while the file is
    // open: the file must stay in place (and unchanged) until it is closed.
    void** DataAddress() { return &data_; }
    size_t* SizeAddress() { return &size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
};
