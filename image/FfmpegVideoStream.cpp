// The video stream of an AVI file through FFmpeg: libavformat's AVI demuxer
// and its index (the idx1 key flags), libavcodec's decoder of the stream,
// and libswscale's conversion to 24-bit B, G, R rows written bottom row
// first. Positions are the stream's frame numbers (its time base is one
// frame).
//
// The libraries are loaded when the first video is opened, not when the
// program starts: with the codecs and protocols they bring (over a hundred
// shared libraries), loading them costs every start of the program, and of
// each of its test processes, a sixth of a second.
#include "image/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace {

// The functions used, each with its library.
#define ORV_FFMPEG_FUNCTIONS(F)                                                                          \
    F(util, av_log_set_level) F(util, av_frame_alloc) F(util, av_frame_free) F(util, av_pix_fmt_desc_get)     \
    F(codec, avcodec_find_decoder) F(codec, avcodec_alloc_context3) F(codec, avcodec_free_context)           \
    F(codec, avcodec_parameters_to_context) F(codec, avcodec_open2) F(codec, avcodec_flush_buffers)          \
    F(codec, avcodec_send_packet) F(codec, avcodec_receive_frame) F(codec, av_packet_alloc)                  \
    F(codec, av_packet_free) F(codec, av_packet_unref) F(format, av_find_input_format)                       \
    F(format, avformat_open_input) F(format, avformat_close_input) F(format, avformat_index_get_entries_count) \
    F(format, avformat_index_get_entry) F(format, av_read_frame) F(format, av_seek_frame) F(format, avio_size) \
    F(scale, sws_getCachedContext) F(scale, sws_scale) F(scale, sws_freeContext)

// FFmpeg's entry points, from the libraries of the major versions the
// headers describe; null when one of them is missing.
struct Ffmpeg {
#define ORV_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    ORV_FFMPEG_FUNCTIONS(ORV_FFMPEG_POINTER)
#undef ORV_FFMPEG_POINTER

    static const Ffmpeg* Get()
    {
        static const Ffmpeg* const loaded = Load();
        return loaded;
    }

private:
    static const Ffmpeg* Load()
    {
        // Never unloaded: the libraries stay for the rest of the process.
        void* util = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* scale = dlopen("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* codec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* format = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (!util || !scale || !codec || !format)
            return nullptr;
        static Ffmpeg api;
        bool complete = true;
#define ORV_FFMPEG_RESOLVE(lib, name)                                                                    \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                                   \
    complete = complete && api.name;
        ORV_FFMPEG_FUNCTIONS(ORV_FFMPEG_RESOLVE)
#undef ORV_FFMPEG_RESOLVE
        return complete ? &api : nullptr;
    }
};

class FfmpegVideoStream : public VideoStream {
public:
    explicit FfmpegVideoStream(const Ffmpeg& ff) : ff_(ff) {}
    ~FfmpegVideoStream() override
    {
        ff_.sws_freeContext(sws_);
        ff_.av_frame_free(&frame_);
        ff_.av_packet_free(&packet_);
        ff_.avcodec_free_context(&codec_);
        ff_.avformat_close_input(&format_);
    }

    const char* Open(const char* path)
    {
        const AVInputFormat* avi = ff_.av_find_input_format("avi");
        if (!avi || ff_.avformat_open_input(&format_, path, avi, nullptr) < 0)
            return kAviNoVideoStreamText;
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                stream_ = static_cast<int>(i);
                break;
            }
        if (stream_ < 0)
            return kAviNoVideoStreamText;
        const AVStream* st = format_->streams[stream_];
        int64_t length = st->nb_frames;
        if (length <= 0)
            length = ff_.avformat_index_get_entries_count(st);
        // Every frame takes at least a chunk header (8 bytes) in the file:
        // a longer stream than the file can hold is cut to what it can, so
        // nothing sized by the length grows beyond the file.
        const int64_t fileSize = format_->pb ? ff_.avio_size(format_->pb) : -1;
        if (fileSize >= 0)
            length = std::min<int64_t>(length, fileSize / 8);
        length_ = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
        width_ = std::abs(st->codecpar->width);
        height_ = std::abs(st->codecpar->height);
        return nullptr;
    }

    int32_t Length() const override { return length_; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    std::vector<int32_t> KeyFrames(int32_t from) const override
    {
        std::vector<int32_t> keys;
        const AVStream* st = format_->streams[stream_];
        const int n = ff_.avformat_index_get_entries_count(st);
        for (int i = 0; i < n; ++i) {
            const AVIndexEntry* e = ff_.avformat_index_get_entry(const_cast<AVStream*>(st), i);
            if (e && (e->flags & AVINDEX_KEYFRAME) && e->timestamp >= from && e->timestamp < length_)
                keys.push_back(static_cast<int32_t>(e->timestamp));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    const char* PrepareDecoder() override
    {
        if (codec_)
            return nullptr;
        const AVCodecParameters* par = format_->streams[stream_]->codecpar;
        const AVCodec* decoder = ff_.avcodec_find_decoder(par->codec_id);
        if (!decoder || width_ < 1 || height_ < 1)
            return kAviNoDecoderText;
        codec_ = ff_.avcodec_alloc_context3(decoder);
        frame_ = ff_.av_frame_alloc();
        packet_ = ff_.av_packet_alloc();
        if (!codec_ || !frame_ || !packet_ || ff_.avcodec_parameters_to_context(codec_, par) < 0 ||
            ff_.avcodec_open2(codec_, decoder, nullptr) < 0) {
            ff_.avcodec_free_context(&codec_);
            ff_.av_frame_free(&frame_);
            ff_.av_packet_free(&packet_);
            return kAviNoDecoderText;
        }
        next_ = 0;
        return nullptr;
    }

    bool DecodeFrame(int32_t position) override
    {
        decoded_ = false;
        if (!codec_ || position < 0 || position >= length_)
            return false;
        if (position != next_ && !SeekBefore(position))
            return false;
        next_ = -1; // until the frame came
        for (;;) {
            if (!DecodeNext())
                return false;
            const int64_t at = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp
                                                                               : frame_->pts;
            if (at < position && at != AV_NOPTS_VALUE)
                continue;
            if (at != position && at != AV_NOPTS_VALUE)
                return false;
            if (frame_->width != width_ || frame_->height != height_)
                return false;
            sws_ = ff_.sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_,
                                        height_, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws_)
                return false;
            next_ = position + 1;
            decoded_ = true;
            return true;
        }
    }

    bool ConvertRows(int32_t top, int32_t count, uint8_t* dst, size_t stride) override
    {
        if (!decoded_ || top < 0 || count < 1 || count > height_ - top)
            return false;
        // The converter writes the slice's rows where they lie in the whole
        // frame: its destination is placed so that row top lands on dst.
        const uintptr_t origin = reinterpret_cast<uintptr_t>(dst) - uintptr_t(top) * stride;
        uint8_t* frameDst[4] = {reinterpret_cast<uint8_t*>(origin), nullptr, nullptr, nullptr};
        const int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
        // Its source, though, is the slice itself: each plane from the
        // slice's first row (chroma planes at their own, smaller height; a
        // palette stays where it is).
        const uint8_t* slice[4] = {};
        const AVPixFmtDescriptor* desc = ff_.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame_->format));
        if (!desc)
            return false;
        const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0;
        for (int p = 0; p < 4; ++p) {
            if (!frame_->data[p])
                continue;
            int rows = top;
            if (palette && p == 1)
                rows = 0;
            else if ((p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB))
                rows = top >> desc->log2_chroma_h;
            slice[p] = frame_->data[p] + ptrdiff_t(rows) * frame_->linesize[p];
        }
        const int written = ff_.sws_scale(sws_, slice, frame_->linesize, top, count, frameDst, dstStride);
        return written == count;
    }

private:
    // Starts decoding at the key frame at or before position (the stream's
    // start when there is none).
    bool SeekBefore(int32_t position)
    {
        const std::vector<int32_t> keys = KeyFrames(0);
        int32_t key = 0;
        for (int32_t k : keys)
            if (k <= position)
                key = k;
        const bool keyBefore = !keys.empty() && keys.front() <= position;
        const int flags = AVSEEK_FLAG_BACKWARD | (keyBefore ? 0 : AVSEEK_FLAG_ANY);
        if (ff_.av_seek_frame(format_, stream_, key, flags) < 0)
            return false;
        ff_.avcodec_flush_buffers(codec_);
        ended_ = false;
        next_ = -1;
        return true;
    }

    // The next decoded frame of the stream into frame_.
    bool DecodeNext()
    {
        for (;;) {
            const int r = ff_.avcodec_receive_frame(codec_, frame_);
            if (r == 0)
                return true;
            if (r != AVERROR(EAGAIN) || ended_)
                return false;
            const int read = ff_.av_read_frame(format_, packet_);
            if (read < 0) {
                ended_ = true;
                ff_.avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                const int sent = ff_.avcodec_send_packet(codec_, packet_);
                ff_.av_packet_unref(packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    return false;
            } else {
                ff_.av_packet_unref(packet_);
            }
        }
    }

    const Ffmpeg& ff_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    int32_t length_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t next_ = -1;
    bool ended_ = false;
    bool decoded_ = false;
};

}  // namespace

std::unique_ptr<VideoStream> VideoStream::Open(const char* path, const char** error)
{
    const Ffmpeg* ff = Ffmpeg::Get();
    if (!ff) {
        *error = kAviNoAccessText;
        return nullptr;
    }
    ff->av_log_set_level(AV_LOG_QUIET);
    auto stream = std::make_unique<FfmpegVideoStream>(*ff);
    if (const char* text = stream->Open(path)) {
        *error = text;
        return nullptr;
    }
    *error = nullptr;
    return stream;
}

bool VideoStream::ReadFrame(int32_t position, uint8_t* rows, size_t stride)
{
    if (!DecodeFrame(position))
        return false;
    // Converted in bands of aligned rows with room behind them, then turned
    // bottom row first.
    constexpr int32_t kBand = 64;
    const int32_t h = Height();
    const size_t rowBytes = size_t(Width()) * 3;
    const size_t line = (rowBytes + 63) & ~size_t(63);
    std::vector<uint8_t> band(line * kBand + kRowSlack);
    for (int32_t top = 0; top < h; top += kBand) {
        const int32_t n = std::min(kBand, h - top);
        if (!ConvertRows(top, n, band.data(), line))
            return false;
        for (int32_t j = 0; j < n; ++j)
            std::memcpy(rows + size_t(h - 1 - top - j) * stride, band.data() + size_t(j) * line, rowBytes);
    }
    return true;
}

#undef ORV_FFMPEG_FUNCTIONS
