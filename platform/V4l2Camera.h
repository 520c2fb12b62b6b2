// A video capture device of Linux (V4L2, /dev/video0 .. 9): its name, its
// formats (pixel format, size, frame rate), streaming through mapped
// buffers, and each frame turned into bottom-up rows of 4 bytes per pixel
// (B, G, R, 0). YUYV, RGB24, BGR24 and Motion-JPEG frames are converted;
// another format comes back untouched with its four-character code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct V4l2Format {
    uint32_t fourcc = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double fps = 0;  // 0 when the device does not say

    // "640 x 480, YUYV, 30 fps".
    std::string Text() const;
};

class V4l2Camera {
public:
    V4l2Camera() = default;
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;
    ~V4l2Camera();

    // The name of capture device index (/dev/videoN); false when there is
    // none or it cannot capture.
    static bool Describe(int index, std::string& name);

    bool Open(int index);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // The formats with their discrete sizes and first frame rates.
    std::vector<V4l2Format> Formats() const;
    bool SetFormat(const V4l2Format& format);
    // The format in force.
    V4l2Format Current() const;

    bool Start();
    void Stop();
    bool Streaming() const { return streaming_; }
    // The next frame when one is ready: converted rows, or the raw bytes
    // with the format's code (fourcc 0 for converted ones). False when none.
    bool ReadFrame(std::vector<uint8_t>& pixels, uint32_t& fourcc, uint32_t& width, uint32_t& height);

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    int fd_ = -1;
    bool streaming_ = false;
    std::vector<Buffer> buffers_;
};

// Converts one frame of a V4L2 pixel format into bottom-up B, G, R, 0 rows;
// false for a format it does not know (or a short frame).
bool ConvertV4l2Frame(uint32_t fourcc, const uint8_t* data, size_t bytes, uint32_t width, uint32_t height,
                      std::vector<uint8_t>& out);
