// Video fixtures shared by the tests and the benchmarks: a generic MSB-first
// bit packer of raw video samples, a lossless JPEG encoder written after
// T.81 Annex H, and AVI files encoded through FFmpeg's own encoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace videotest {

// Samples packed from the most significant bit of each little-endian word
// down, continuing in the next word.
inline std::vector<uint8_t> Pack(const std::vector<uint16_t>& samples, int bits)
{
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int have = 0;
    for (uint16_t s : samples) {
        acc = acc << bits | s;
        have += bits;
        while (have >= 16) {
            const auto w = static_cast<uint16_t>(acc >> (have - 16));
            out.push_back(static_cast<uint8_t>(w));
            out.push_back(static_cast<uint8_t>(w >> 8));
            have -= 16;
        }
    }
    if (have > 0) {
        const auto w = static_cast<uint16_t>(acc << (16 - have));
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

// A lossless JPEG stream after T.81 Annex H: w samples a line of each of
// the components, every difference category coded with 5 bits.
inline std::vector<uint8_t> EncodeLj92(const std::vector<uint16_t>& s, int w, int h, int precision, int predictor,
                                       int components = 1)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    const auto segment = [&](uint8_t marker, const std::vector<uint8_t>& body) {
        out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>((body.size() + 2) >> 8),
                               static_cast<uint8_t>(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> sof = {static_cast<uint8_t>(precision), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                                static_cast<uint8_t>(w >> 8),    static_cast<uint8_t>(w),      static_cast<uint8_t>(components)};
    std::vector<uint8_t> sos = {static_cast<uint8_t>(components)};
    for (int k = 1; k <= components; ++k) {
        sof.insert(sof.end(), {static_cast<uint8_t>(k), 0x11, 0});
        sos.insert(sos.end(), {static_cast<uint8_t>(k), 0x00});
    }
    sos.insert(sos.end(), {static_cast<uint8_t>(predictor), 0, 0});
    segment(0xC3, sof);
    std::vector<uint8_t> dht = {0x00, 0, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t v = 0; v <= 16; ++v)
        dht.push_back(v);
    segment(0xC4, dht);
    segment(0xDA, sos);
    uint64_t acc = 0;
    int have = 0;
    const auto emit = [&](uint32_t value, int n) {
        acc = acc << n | (value & ((1u << n) - 1));
        have += n;
        while (have >= 8) {
            const auto byte = static_cast<uint8_t>(acc >> (have - 8));
            out.push_back(byte);
            if (byte == 0xFF)
                out.push_back(0x00);
            have -= 8;
        }
    };
    // The components interleave along a line; each predicts from its own
    // neighbours, components samples to the left.
    const int c = components, row = w * components;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x) {
            const auto at = [&](int xx, int yy) { return int32_t(s[size_t(yy) * row + xx]); };
            int32_t px;
            if (x < c && y == 0)
                px = 1 << (precision - 1);
            else if (y == 0)
                px = at(x - c, 0);
            else if (x < c)
                px = at(x, y - 1);
            else {
                const int32_t ra = at(x - c, y), rb = at(x, y - 1), rc = at(x - c, y - 1);
                const int32_t p[8] = {0, ra, rb, rc, ra + rb - rc, ra + ((rb - rc) >> 1), rb + ((ra - rc) >> 1),
                                      (ra + rb) >> 1};
                px = p[predictor];
            }
            int32_t d = static_cast<int16_t>(static_cast<uint16_t>(at(x, y) - px));
            if (d == -32768)
                d = 32768;
            int ssss = 0;
            for (int32_t m = d < 0 ? -d : d; m; m >>= 1)
                ++ssss;
            emit(static_cast<uint32_t>(ssss), 5);
            if (ssss > 0 && ssss < 16)
                emit(static_cast<uint32_t>(d >= 0 ? d : d - 1), ssss);
        }
    if (have > 0)
        emit(0xFF, 8 - have);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// An AVI file of frames encoded by libavcodec's own encoder; frame n
// carries a pattern derived from n.
inline bool EncodeAvi(const std::string& path, AVCodecID id, AVPixelFormat format, int width, int height, int frames, int gop)
{
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(id);
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->pix_fmt = format;
    c->time_base = AVRational{1, 25};
    c->gop_size = gop;
    c->max_b_frames = 0;
    c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;
    avcodec_parameters_from_context(st->codecpar, c);
    st->time_base = c->time_base;
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0)
        return false;
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = c->width;
    frame->height = c->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const auto drain = [&]() {
        while (avcodec_receive_packet(c, packet) == 0) {
            av_packet_rescale_ts(packet, c->time_base, st->time_base);
            packet->stream_index = st->index;
            av_interleaved_write_frame(out, packet);
        }
    };
    for (int n = 0; n <= frames; ++n) {
        if (n == frames) {
            avcodec_send_frame(c, nullptr);
            drain();
            break;
        }
        av_frame_make_writable(frame);
        for (int p = 0; p < 4 && frame->data[p]; ++p) {
            const int rows = p == 0 || format == AV_PIX_FMT_BGR24 || format == AV_PIX_FMT_YUVJ444P ? c->height : c->height / 2;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < frame->linesize[p]; ++x)
                    frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(n * 5 + x * 3 + y * 7 + p * 50);
        }
        frame->pts = n;
        avcodec_send_frame(c, frame);
        drain();
    }
    av_write_trailer(out);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    avio_closep(&out->pb);
    avformat_free_context(out);
    return true;
}

// Demuxes and decodes every frame of the file's first stream through
// FFmpeg's own loop (probing the streams first when asked), handing each
// decoded frame to take. The number of frames decoded; -1 when FFmpeg does
// not open the file, -2 when it has no decoder for the stream.
template <class Take>
int DecodeAll(const std::string& path, bool probe, Take&& take)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
        (probe && avformat_find_stream_info(format, nullptr) < 0) || format->nb_streams < 1) {
        avformat_close_input(&format);
        return -1;
    }
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    AVCodecContext* c = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!c || avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, decoder, nullptr) < 0) {
        avcodec_free_context(&c);
        avformat_close_input(&format);
        return -2;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0;
    const auto receive = [&]() {
        while (avcodec_receive_frame(c, frame) == 0) {
            take(*frame);
            ++decoded;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == 0)
            avcodec_send_packet(c, packet);
        av_packet_unref(packet);
        receive();
    }
    avcodec_send_packet(c, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    avformat_close_input(&format);
    return decoded;
}

}  // namespace videotest
