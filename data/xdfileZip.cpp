// xdf container: the zlib steps that compress and expand array data. Both
// stream through one staging buffer; expanding never writes more than the
// size the record states and fails when the data ends too early.
#include <algorithm>
#include <memory>
#include <zlib.h>

#include "data/DataFileError.h"
#include "data/xdfile.h"

namespace {

// Largest output offered to zlib in one call (its counters are 32-bit).
constexpr uint64_t kMaxChunk = 1u << 30;

}  // namespace

int32_t xdfile::Deflate(const void* data, uint32_t& n)
{
    z_stream z{};
    if (deflateInit(&z, CompressionLevel()) != Z_OK)
        return DFE_CompressFailed;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCompressionBufferSize]);
    const int64_t start = SeekBy(0);
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = n;
    uint64_t total = 0;
    int32_t code = 0;
    for (;;) {
        z.next_out = buffer.get();
        z.avail_out = kCompressionBufferSize;
        int result = deflate(&z, z.avail_in > 0 ? Z_NO_FLUSH : Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) {
            code = DFE_CompressFailed;
            break;
        }
        uint32_t produced = kCompressionBufferSize - z.avail_out;
        if (produced > 0) {
            if ((code = WriteCode(buffer.get(), produced)) != 0)
                break;
            total += produced;
        }
        if (result == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    // Stored sizes are 32-bit: data that does not shrink below that is
    // stored raw.
    if (code == 0 && total > 0xFFFFFFFFu)
        code = DFE_CompressFailed;
    if (code == DFE_CompressFailed && start >= 0)
        (void)SeekTo(static_cast<uint32_t>(start));  // the caller seeks (and checks) again
    if (code == 0)
        n = static_cast<uint32_t>(total);
    return code;
}

int32_t xdfile::Inflate(void* destination, uint64_t m, uint32_t stored)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return DFE_InflateFailed;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCompressionBufferSize]);
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t produced = 0;
    uint32_t taken = 0;
    int32_t code = 0;
    bool ended = false;
    while (taken < stored && produced < m && code == 0 && !ended) {
        uint32_t k = std::min<uint32_t>(stored - taken, kCompressionBufferSize);
        if ((code = ReadCode(buffer.get(), k)) != 0)
            break;
        taken += k;
        z.next_in = buffer.get();
        z.avail_in = k;
        while (z.avail_in > 0 && produced < m) {
            uint32_t room = static_cast<uint32_t>(std::min(m - produced, kMaxChunk));
            z.next_out = out + produced;
            z.avail_out = room;
            int result = inflate(&z, Z_NO_FLUSH);
            produced += room - z.avail_out;
            if (result == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (result == Z_BUF_ERROR)
                break;
            if (result != Z_OK) {
                code = DFE_InflateFailed;
                break;
            }
        }
    }
    inflateEnd(&z);
    // Data that ends before the stated size is filled would leave part of
    // the destination undefined.
    if (code == 0 && produced < m)
        code = DFE_InflateFailed;
    return code;
}
