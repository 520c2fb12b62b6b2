// Linux video capture devices (see V4l2Camera.h).
#include "platform/V4l2Camera.h"

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Captures pictures from Linux video devices through driver buffers mapped into memory. Open
// obtains the descriptor the other methods work on; a format is set before Start, which maps and
// queues the buffers and turns streaming on. ReadFrame then takes a filled buffer, converts or
// copies its content and queues it again. Stop undoes Start, also a half-finished one, and Close
// runs it before giving up the descriptor. The device requests go through one helper that repeats
// calls interrupted by a signal.
int Ioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

std::string DevicePath(int index)
{
    return "/dev/video" + std::to_string(index);
}

// The code holds its first character in the lowest byte: 0x56595559 gives 'Y', 'U', 'Y', 'V'.
std::string FourccName(uint32_t f)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((f >> (8 * i)) & 0xFF);
    return s;
}

uint8_t Clamp(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

std::string V4l2Format::Text() const
{
    char text[96];
    if (fps > 0)
        std::snprintf(text, sizeof text, "%u x %u, %s, %.4g fps", width, height, FourccName(fourcc).c_str(), fps);
    else
        std::snprintf(text, sizeof text, "%u x %u, %s", width, height, FourccName(fourcc).c_str());
    return text;
}

// The result has four bytes per pixel (blue, green, red, 0), bottom row first. False means an
// empty picture, a format not handled here, too few bytes or an unreadable JPEG; out is then
// unchanged.
bool ConvertV4l2Frame(uint32_t fourcc, const uint8_t* data, size_t bytes, uint32_t width, uint32_t height,
                      std::vector<uint8_t>& out)
{
    const size_t pixels = size_t(width) * height;
    if (!pixels || !data)
        return false;
    if (fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG) {
        QImage image = QImage::fromData(data, static_cast<int>(std::min<size_t>(bytes, 0x7FFFFFFF)), "JPG");
        if (image.isNull())
            return false;
        image = image.convertToFormat(QImage::Format_RGB32);
        // From here on the decoded picture's own size counts, not the size passed in, so the loops
        // stay inside the image.
        width = static_cast<uint32_t>(image.width());
        height = static_cast<uint32_t>(image.height());
        out.resize(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y) {
            // Rows are turned over while copying: with 480 rows, output row 0 comes from image row
            // 479.
            const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(height - 1 - y)));
            uint8_t* d = out.data() + size_t(y) * width * 4;
            for (uint32_t x = 0; x < width; ++x, d += 4) {
                d[0] = static_cast<uint8_t>(qBlue(src[x]));
                d[1] = static_cast<uint8_t>(qGreen(src[x]));
                d[2] = static_cast<uint8_t>(qRed(src[x]));
                d[3] = 0;
            }
        }
        return true;
    }
    // Bytes a full frame must have, 0 for formats not handled. At 640 x 480 YUYV needs 614400 and
    // the 24-bit formats 921600; a shorter frame is refused, so the loops below never read past
    // the data.
    const size_t need = fourcc == V4L2_PIX_FMT_YUYV ? pixels * 2
                        : (fourcc == V4L2_PIX_FMT_RGB24 || fourcc == V4L2_PIX_FMT_BGR24) ? pixels * 3
                                                                                          : 0;
    if (!need || bytes < need)
        return false;
    out.resize(pixels * 4);
    for (uint32_t y = 0; y < height; ++y) {
        // Devices send the top row first; the rows go out bottom row first.
        uint8_t* d = out.data() + size_t(height - 1 - y) * width * 4;
        if (fourcc == V4L2_PIX_FMT_YUYV) {
            const uint8_t* s = data + size_t(y) * width * 2;
            for (uint32_t x = 0; x < width; ++x, d += 4) {
                // Two neighbouring pixels share one u and one v: pixels 2 and 3 have their
                // brightness in bytes 4 and 6 and both use bytes 5 and 7.
                const int Y = s[2 * x] - 16;
                const int u = s[4 * (x / 2) + 1] - 128, v = s[4 * (x / 2) + 3] - 128;
                // Fixed-point arithmetic with factors scaled by 256; 128 rounds the later shift by
                // 8. Without colour, brightness 235 gives (298 * 219 + 128) >> 8 = 255 and 16
                // gives 0. Strong colours leave 0 to 255, hence Clamp.
                const int c = 298 * Y + 128;
                d[0] = Clamp((c + 516 * u) >> 8);
                d[1] = Clamp((c - 100 * u - 208 * v) >> 8);
                d[2] = Clamp((c + 409 * v) >> 8);
                d[3] = 0;
            }
        } else {
            const uint8_t* s = data + size_t(y) * width * 3;
            const bool rgb = fourcc == V4L2_PIX_FMT_RGB24;
            for (uint32_t x = 0; x < width; ++x, d += 4, s += 3) {
                d[0] = rgb ? s[2] : s[0];
                d[1] = s[1];
                d[2] = rgb ? s[0] : s[2];
                d[3] = 0;
            }
        }
    }
    return true;
}

V4l2Camera::~V4l2Camera()
{
    Close();
}

// Uses a descriptor of its own, so a camera opened through this class keeps its state. name is
// written only on success.
bool V4l2Camera::Describe(int index, std::string& name)
{
    const int fd = ::open(DevicePath(index).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    // device_caps describes this node, capabilities the whole device with its other nodes, so the
    // former is preferred when the driver fills it in.
    const bool ok = Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 &&
                    ((cap.device_caps ? cap.device_caps : cap.capabilities) & V4L2_CAP_VIDEO_CAPTURE);
    ::close(fd);
    if (ok)
        name = reinterpret_cast<const char*>(cap.card);
    return ok;
}

bool V4l2Camera::Open(int index)
{
    Close();
    fd_ = ::open(DevicePath(index).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
}

// Stop comes first because it still needs the descriptor. Repeated calls are harmless, as fd_ is
// -1 afterwards.
void V4l2Camera::Close()
{
    Stop();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::vector<V4l2Format> V4l2Camera::Formats() const
{
    std::vector<V4l2Format> out;
    if (fd_ < 0)
        return out;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver ends each list by refusing an index; the limit of 64 ends it for a driver that
    // never does.
    for (desc.index = 0; Ioctl(fd_, VIDIOC_ENUM_FMT, &desc) == 0 && desc.index < 64; ++desc.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        for (size.index = 0; Ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && size.index < 64; ++size.index) {
            // Sizes given as a range with steps are not listed, only fixed ones.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            V4l2Format f;
            f.fourcc = desc.pixelformat;
            f.width = size.discrete.width;
            f.height = size.discrete.height;
            v4l2_frmivalenum ival{};
            ival.pixel_format = f.fourcc;
            ival.width = f.width;
            ival.height = f.height;
            // Only the first interval is asked for. It is the time per frame, so the rate is its
            // reciprocal: 1/30 s gives 30 fps. Otherwise fps keeps its initial value.
            if (Ioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0 && ival.type == V4L2_FRMIVAL_TYPE_DISCRETE &&
                ival.discrete.numerator)
                f.fps = double(ival.discrete.denominator) / ival.discrete.numerator;
            out.push_back(f);
        }
    }
    return out;
}

// Refused while streaming, since the buffers were made for the old format. The driver may adjust
// the size or format and still succeed; Current tells what is in force.
bool V4l2Camera::SetFormat(const V4l2Format& format)
{
    if (fd_ < 0 || streaming_)
        return false;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = format.width;
    f.fmt.pix.height = format.height;
    f.fmt.pix.pixelformat = format.fourcc;
    f.fmt.pix.field = V4L2_FIELD_ANY;
    return Ioctl(fd_, VIDIOC_S_FMT, &f) == 0;
}

V4l2Format V4l2Camera::Current() const
{
    V4l2Format out;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (fd_ >= 0 && Ioctl(fd_, VIDIOC_G_FMT, &f) == 0) {
        out.fourcc = f.fmt.pix.pixelformat;
        out.width = f.fmt.pix.width;
        out.height = f.fmt.pix.height;
    }
    return out;
}

bool V4l2Camera::Start()
{
    if (fd_ < 0)
        return false;
    if (streaming_)
        return true;
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a different number than the 4 requested, so req.count is what counts
    // from here on.
    if (Ioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count == 0)
        return false;
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (Ioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0)
            break;
        void* p = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
        if (p == MAP_FAILED)
            break;
        // Recorded before queueing, so that Stop unmaps it even when queueing fails.
        buffers_.push_back({p, buf.length});
        if (Ioctl(fd_, VIDIOC_QBUF, &buf) != 0)
            break;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    streaming_ = buffers_.size() == req.count && Ioctl(fd_, VIDIOC_STREAMON, &type) == 0;
    if (!streaming_)
        Stop();
    return streaming_;
}

// The order matters: streaming ends before the mappings go, and the mappings go before the driver
// is asked to free its buffers, which it may refuse while they are mapped. The request's count of
// 0 means free them all.
void V4l2Camera::Stop()
{
    if (fd_ >= 0 && streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    streaming_ = false;
    for (const Buffer& b : buffers_)
        ::munmap(b.start, b.length);
    buffers_.clear();
    if (fd_ >= 0) {
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        Ioctl(fd_, VIDIOC_REQBUFS, &req);
    }
}

// Does not wait: the device is opened non-blocking, so false can simply mean that no frame is
// ready yet. A frame the driver marks as damaged also gives false.
bool V4l2Camera::ReadFrame(std::vector<uint8_t>& pixels, uint32_t& fourcc, uint32_t& width, uint32_t& height)
{
    if (!streaming_)
        return false;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd_, VIDIOC_DQBUF, &buf) != 0)
        return false;
    const V4l2Format f = Current();
    bool ok = false;
    if (buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
        const uint8_t* data = static_cast<const uint8_t*>(buffers_[buf.index].start);
        // The reported byte count is limited to the mapped length, so nothing behind the mapping
        // is read.
        const size_t used = std::min<size_t>(buf.bytesused, buffers_[buf.index].length);
        width = f.width;
        height = f.height;
        if (ConvertV4l2Frame(f.fourcc, data, used, f.width, f.height, pixels)) {
            // fourcc 0 tells the caller that pixels holds the converted picture; any other value
            // names the format of the raw bytes copied below.
            fourcc = 0;
        } else {
            pixels.assign(data, data + used);
            fourcc = f.fourcc;
        }
        ok = true;
    }
    // Every dequeued buffer goes back, a damaged one too, or the driver would run out of buffers
    // to fill. This has to follow the copying, because the driver may overwrite the buffer from
    // then on.
    Ioctl(fd_, VIDIOC_QBUF, &buf);
    return ok;
}
