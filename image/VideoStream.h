// The small interface through which the image readers see a video file: its
// first video stream, its length, its key frames from a position on, and
// any frame by position as 24-bit rows, B, G, R per pixel.
// One implementation decodes through FFmpeg (FfmpegVideoStream.cpp, the only
// file that sees the library's headers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr const char* kAviNoVideoStreamText = "Die AVI-Datei enthält keinen Video-Stream!";
inline constexpr const char* kAviNoFramesText = "Die AVI-Datei enthält keine Video-Frames!";
inline constexpr const char* kAviNoAccessText = "Kann nicht auf Video-Daten zugreifen!";
inline constexpr const char* kAviNoDecoderText = "Kann Video-Daten nicht dekodieren!";
inline constexpr const char* kAviFrameReadText = "Kann Video-Frame nicht lesen!";

class VideoStream {
public:
    virtual ~VideoStream() = default;

    // The first video stream of an AVI file; null with the text when the
    // file has none (or is no AVI file).
    static std::unique_ptr<VideoStream> Open(const char* path, const char** error);

    virtual int32_t Length() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Positions of the key frames from position from on, ascending.
    virtual std::vector<int32_t> KeyFrames(int32_t from) const = 0;
    // Prepares the decoder; null or kAviNoDecoderText.
    virtual const char* PrepareDecoder() = 0;
    // Decodes frame position; the next frame after the one read before
    // decodes on, any other position starts at the key frame at or before
    // it. False when the frame cannot be decoded.
    virtual bool DecodeFrame(int32_t position) = 0;
    // Rows top … top + count - 1 of the decoded frame (counted from its
    // top) as B, G, R pixels into dst, rows stride bytes apart. The
    // conversion may write up to kRowSlack bytes behind the last row. The
    // bands of one frame go from the top down, each a multiple of two rows
    // except the last, so a frame can be handed on in pieces that stay in
    // the caches.
    virtual bool ConvertRows(int32_t top, int32_t count, uint8_t* dst, size_t stride) = 0;
    static constexpr size_t kRowSlack = 64;

    // Frame position into rows of stride bytes, bottom row first.
    bool ReadFrame(int32_t position, uint8_t* rows, size_t stride);
};
