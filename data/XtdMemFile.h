// The xdf container in memory: a growable buffer of its own that the writer
// fills (and whose bytes can then be handed on, as to the clipboard), or a
// foreign read-only buffer (clipboard memory) that is never written, freed
// or grown.
#pragma once

#include <cstdint>
#include <vector>

#include "data/xdfile.h"

class XtdMemFile : public xdfile {
public:
    // The buffer a new stream starts with.
    static constexpr uint32_t kInitialCapacity = 2048;

    XtdMemFile() = default;
    ~XtdMemFile() override;

    // Closes what was open, then starts an empty container of the kind and
    // title in a new buffer of its own.
    void InitForWriting(uint32_t kind, const char* title);
    // Reads the container in the bytes, which must outlive the stream (or
    // the next InitForWriting or AttachForeign); the failure's text or null.
    const char* AttachForeign(const uint8_t* bytes, uint64_t length);

    bool IsOpen() const override;
    int64_t SeekTo(uint32_t offset) override;
    int64_t SeekBy(int32_t distance) override;
    int64_t Length() override;
    int32_t WriteCode(const void* bytes, uint32_t count) override;
    int32_t ReadCode(void* buffer, uint32_t count) override;
    // Own buffer: finishes the container when asked and keeps the bytes; a
    // foreign buffer is forgotten (17224 when asked to finish).
    const char* Close(bool finish) override;
    void RawWrite(const void* bytes, uint32_t count) override;

    bool IsForeign() const { return foreign_ != nullptr; }
    const uint8_t* Bytes() const;
    uint64_t DataLength() const { return length_; }
    uint64_t Position() const { return position_; }

protected:
    // Forgets a foreign buffer and frees the own one.
    void DropBuffer();

private:
    int64_t Place(int64_t target);

    std::vector<uint8_t> own_;
    bool hasOwn_ = false;
    const uint8_t* foreign_ = nullptr;
    uint64_t length_ = 0;
    uint64_t position_ = 0;
};
