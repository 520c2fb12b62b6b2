// The video stream of an AVI file through FFmpeg: libavformat's AVI demuxer
// and its index (the idx1 key flags), libavcodec's decoder of the stream,
// and libswscale's conversion to 24-bit B, G, R rows written bottom row
// first. Positions are the stream's frame numbers (its time base is one
// frame).
#include "image/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

class FfmpegVideoStream : public VideoStream {
public:
    ~FfmpegVideoStream() override
    {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    const char* Open(const char* path)
    {
        const AVInputFormat* avi = av_find_input_format("avi");
        if (!avi || avformat_open_input(&format_, path, avi, nullptr) < 0)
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
            length = avformat_index_get_entries_count(st);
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
        const int n = avformat_index_get_entries_count(st);
        for (int i = 0; i < n; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(st), i);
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
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        if (!decoder || width_ < 1 || height_ < 1)
            return kAviNoDecoderText;
        codec_ = avcodec_alloc_context3(decoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!codec_ || !frame_ || !packet_ || avcodec_parameters_to_context(codec_, par) < 0 ||
            avcodec_open2(codec_, decoder, nullptr) < 0) {
            avcodec_free_context(&codec_);
            return kAviNoDecoderText;
        }
        next_ = 0;
        return nullptr;
    }

    const uint8_t* DecodeFrame(int32_t position, ptrdiff_t* rowStep) override
    {
        if (!codec_ || position < 0 || position >= length_)
            return nullptr;
        if (position != next_ && !SeekBefore(position))
            return nullptr;
        next_ = -1; // until the frame came
        for (;;) {
            if (!DecodeNext())
                return nullptr;
            const int64_t at = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp
                                                                               : frame_->pts;
            if (at < position && at != AV_NOPTS_VALUE)
                continue;
            if (at != position && at != AV_NOPTS_VALUE)
                return nullptr;
            if (!Convert())
                return nullptr;
            next_ = position + 1;
            *rowStep = -static_cast<ptrdiff_t>(line_);
            return bgr_.data() + line_ * size_t(height_ - 1);
        }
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
        if (av_seek_frame(format_, stream_, key, flags) < 0)
            return false;
        avcodec_flush_buffers(codec_);
        ended_ = false;
        next_ = -1;
        return true;
    }

    // The next decoded frame of the stream into frame_.
    bool DecodeNext()
    {
        for (;;) {
            const int r = avcodec_receive_frame(codec_, frame_);
            if (r == 0)
                return true;
            if (r != AVERROR(EAGAIN) || ended_)
                return false;
            const int read = av_read_frame(format_, packet_);
            if (read < 0) {
                ended_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                const int sent = avcodec_send_packet(codec_, packet_);
                av_packet_unref(packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    return false;
            } else {
                av_packet_unref(packet_);
            }
        }
    }

    // The decoded frame as B, G, R rows, top row first, into bgr_.
    bool Convert()
    {
        if (frame_->width != width_ || frame_->height != height_)
            return false;
        sws_ = sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_, height_,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws_)
            return false;
        // The conversion may write its vectors past a row's end: it works in
        // a buffer of aligned rows with room behind them.
        const size_t rowBytes = size_t(width_) * 3;
        line_ = (rowBytes + 63) & ~size_t(63);
        bgr_.resize(line_ * size_t(height_) + 64);
        uint8_t* dst[4] = {bgr_.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {static_cast<int>(line_), 0, 0, 0};
        return sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, dst, dstStride) == height_;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* sws_ = nullptr;
    size_t line_ = 0;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    int32_t length_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t next_ = -1;
    bool ended_ = false;
    std::vector<uint8_t> bgr_;
};

}  // namespace

std::unique_ptr<VideoStream> VideoStream::Open(const char* path, const char** error)
{
    av_log_set_level(AV_LOG_QUIET);
    auto stream = std::make_unique<FfmpegVideoStream>();
    if (const char* text = stream->Open(path)) {
        *error = text;
        return nullptr;
    }
    *error = nullptr;
    return stream;
}

bool VideoStream::ReadFrame(int32_t position, uint8_t* rows, size_t stride)
{
    ptrdiff_t step = 0;
    const uint8_t* row = DecodeFrame(position, &step);
    if (!row)
        return false;
    const size_t rowBytes = size_t(Width()) * 3;
    for (int32_t y = 0; y < Height(); ++y, row += step)
        std::memcpy(rows + size_t(y) * stride, row, rowBytes);
    return true;
}
