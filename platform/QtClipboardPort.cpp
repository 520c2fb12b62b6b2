// QtClipboardPort: the clipboard formats on QClipboard. Qt replaces the whole
// clipboard with each QMimeData, so the formats set while the clipboard is
// open are collected and published together.
#include "platform/QtClipboardPort.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const char kTextMime[] = "text/plain";
const char kBmpMime[] = "image/bmp";
const char kImageMime[] = "application/x-qt-image";
constexpr int kBmpFileHeader = 14;

uint32_t Le32(const uchar* p)
{
    // The casts come before the shifts: a byte of 0x80 or more, promoted to int and shifted by 24,
    // would reach the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void PutLe(QByteArray& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The BMP file of a packed DIB: the file header points behind the palette.
QByteArray BmpFile(const uint8_t* dib, size_t n)
{
    uint32_t offset = kBmpFileHeader;
    // The fields read here end at byte 36 of the DIB. Shorter data is not looked into and keeps
    // the plain offset of 14.
    if (n >= 40) {
        const uint32_t header = Le32(dib);
        const uint32_t bits = dib[14] | (dib[15] << 8);
        const uint32_t used = Le32(dib + 32);
        // Only images of up to 8 bits per pixel count a palette here; a used count of 0 means the
        // full one. With 8 bits, a 40-byte header and a count of 0, the offset becomes 14 + 40 +
        // 256 * 4 = 1078.
        const uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
        // Compression 3 stores three 4-byte colour masks behind a 40-byte header. Longer headers
        // hold the masks themselves, so nothing is added for them.
        const uint32_t masks = Le32(dib + 16) == 3 && header == 40 ? 12 : 0;
        offset += header + masks + colours * 4;
    }
    QByteArray out("BM");
    PutLe(out, static_cast<uint32_t>(n + kBmpFileHeader), 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    out.append(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(n));
    return out;
}

// An image as a packed 24-bit DIB, rows bottom-up.
std::vector<uint8_t> ImageDib(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const uint32_t w = static_cast<uint32_t>(image.width()), h = static_cast<uint32_t>(image.height());
    // DIB rows end on a 4-byte boundary. A width of 5 gives 120 bits, rounded up to 128, so 16
    // bytes: 15 of pixels and one of padding.
    const uint32_t rowBytes = ((w * 24 + 31) & ~31u) / 8;
    QByteArray out;
    // The fields must come in this order and with these sizes: 12 bytes of size, width and height,
    // 4 of planes and depth, 8 of compression and image size, 16 of zeros, 40 together. The pixels
    // are written from byte 40 on.
    PutLe(out, 40, 4);
    PutLe(out, w, 4);
    PutLe(out, h, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, rowBytes * h, 4);
    for (int i = 0; i < 4; ++i)
        PutLe(out, 0, 4);
    std::vector<uint8_t> dib(out.cbegin(), out.cend());
    // The zero fill also sets the padding at the end of each row, which the pixel loop does not
    // write.
    dib.resize(dib.size() + static_cast<size_t>(rowBytes) * h, 0);
    uint8_t* bits = dib.data() + 40;
    for (uint32_t y = 0; y < h; ++y) {
        // A positive height in the header means rows from the bottom up, so row 0 of the DIB takes
        // the last line of the image.
        const uchar* in = image.constScanLine(static_cast<int>(h - 1 - y));
        uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {
            // RGB888 holds red first, a DIB blue first: bytes 0 and 2 of each pixel change places.
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

QClipboard* Clipboard()
{
    // Without a GUI application there is no clipboard to ask for. Open then fails, and HasData and
    // HasDib, which need no opening, answer false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

QString QtClipboardPort::MimeType(const char* format)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"") + QString::fromUtf8(format) +
           QStringLiteral("\"");
}

bool QtClipboardPort::Open()
{
    // A second Open before Close fails and leaves the collected formats of the first as they are.
    if (open_ || !Clipboard())
        return false;
    open_ = true;
    loaded_ = false;
    pending_.clear();
    pendingImage_ = QImage();
    return true;
}

void QtClipboardPort::Close()
{
    // Nothing is published here, because each setter has already done so; only the collected
    // copies are dropped.
    open_ = false;
    loaded_ = false;
    pending_.clear();
    pendingImage_ = QImage();
}

bool QtClipboardPort::Empty()
{
    if (!open_)
        return false;
    pending_.clear();
    pendingImage_ = QImage();
    // Marks the empty state as the one taken over, so the next setter does not read the clipboard
    // again and its data stands alone.
    loaded_ = true;
    Clipboard()->clear();
    return true;
}

void QtClipboardPort::LoadPending()
{
    if (loaded_)
        return;
    // Set before the reading, so that a clipboard without data is also asked only once per
    // opening. A later call would otherwise read back what Publish has put there.
    loaded_ = true;
    const QMimeData* current = Clipboard()->mimeData();
    if (!current)
        return;
    // The image is kept as a QImage, apart from the byte formats, and goes back through
    // setImageData. Its own format name is therefore skipped in the loop below.
    if (current->hasImage())
        pendingImage_ = qvariant_cast<QImage>(current->imageData());
    for (const QString& format : current->formats())
        if (format != QLatin1String(kImageMime))
            pending_.insert(format, current->data(format));
}

void QtClipboardPort::Publish()
{
    // The clipboard takes ownership of the object, so each call builds a new one from everything
    // collected. SetText followed by SetData publishes twice, the second time with both formats.
    auto* data = new QMimeData;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        data->setData(it.key(), it.value());
    if (!pendingImage_.isNull())
        data->setImageData(pendingImage_);
    Clipboard()->setMimeData(data);
}

bool QtClipboardPort::SetData(const char* format, const uint8_t* bytes, size_t n)
{
    if (!open_ || !format)
        return false;
    LoadPending();
    // The QByteArray copies the bytes, so the caller's buffer may go after the call. A format set
    // twice keeps the later data.
    pending_.insert(MimeType(format), QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)));
    Publish();
    return true;
}

bool QtClipboardPort::HasData(const char* format)
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return format && data && data->hasFormat(MimeType(format));
}

bool QtClipboardPort::GetData(const char* format, std::vector<uint8_t>& out)
{
    if (!open_ || !HasData(format))
        return false;
    const QByteArray bytes = Clipboard()->mimeData()->data(MimeType(format));
    out.assign(bytes.cbegin(), bytes.cend());
    return true;
}

bool QtClipboardPort::SetText(const std::string& text)
{
    if (!open_)
        return false;
    LoadPending();
    pending_.insert(QString::fromLatin1(kTextMime), QByteArray::fromStdString(text));
    Publish();
    return true;
}

bool QtClipboardPort::GetText(std::string& out)
{
    if (!open_)
        return false;
    const QMimeData* data = Clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    out = data->text().toStdString();
    return true;
}

uint32_t QtClipboardPort::WindowHandle()
{
    // The top-level window stands for the copying program; its address is
    // the handle other windows compare.
    QWidget* top = window_ ? window_->window() : nullptr;
    // Without a window, or after it was destroyed (the QPointer is then null), the handle is 0.
    return static_cast<uint32_t>(reinterpret_cast<quintptr>(top));
}

bool QtClipboardPort::SetDib(const uint8_t* bytes, size_t n)
{
    if (!open_ || !bytes)
        return false;
    LoadPending();
    pending_.insert(MimeType(kClipDibFormat),
                    QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)));
    // The same bitmap goes out in three forms. If Qt cannot decode the BMP file, pendingImage_
    // becomes null and Publish leaves the image out, while the two byte forms still go.
    const QByteArray bmp = BmpFile(bytes, n);
    pending_.insert(QString::fromLatin1(kBmpMime), bmp);
    pendingImage_ = QImage::fromData(bmp, "BMP");
    Publish();
    return true;
}

bool QtClipboardPort::HasDib()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && (data->hasFormat(MimeType(kClipDibFormat)) || data->hasFormat(QString::fromLatin1(kBmpMime)) ||
                    data->hasImage());
}

bool QtClipboardPort::GetDib(std::vector<uint8_t>& out)
{
    if (!open_ || !HasDib())
        return false;
    const QMimeData* data = Clipboard()->mimeData();
    // The DIB bytes come first because they need no conversion and keep the depth and palette they
    // were set with.
    if (data->hasFormat(MimeType(kClipDibFormat))) {
        const QByteArray bytes = data->data(MimeType(kClipDibFormat));
        out.assign(bytes.cbegin(), bytes.cend());
        return true;
    }
    const QByteArray bmp = data->data(QString::fromLatin1(kBmpMime));
    // When the format is missing, data gives an empty array, which fails this test and leads on to
    // the image. Otherwise the 14 bytes of file header are cut off and the packed DIB remains.
    if (bmp.size() > kBmpFileHeader && bmp.startsWith("BM")) {
        out.assign(bmp.cbegin() + kBmpFileHeader, bmp.cend());
        return true;
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // out is written only on success, so a failed call leaves the caller's bytes alone.
    if (image.isNull())
        return false;
    out = ImageDib(image);
    return true;
}
