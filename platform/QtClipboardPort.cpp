// QtClipboardPort: the clipboard formats on QClipboard. Qt replaces the whole
// clipboard with each QMimeData, so the formats set while the clipboard is
// open are collected and published together.
#include "platform/QtClipboardPort.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const char kTextMime[] = "text/plain";

QClipboard* Clipboard()
{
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
    if (open_ || !Clipboard())
        return false;
    open_ = true;
    loaded_ = false;
    pending_.clear();
    return true;
}

void QtClipboardPort::Close()
{
    open_ = false;
    loaded_ = false;
    pending_.clear();
}

bool QtClipboardPort::Empty()
{
    if (!open_)
        return false;
    pending_.clear();
    loaded_ = true;
    Clipboard()->clear();
    return true;
}

void QtClipboardPort::LoadPending()
{
    if (loaded_)
        return;
    loaded_ = true;
    const QMimeData* current = Clipboard()->mimeData();
    if (!current)
        return;
    for (const QString& format : current->formats())
        pending_.insert(format, current->data(format));
}

void QtClipboardPort::Publish()
{
    auto* data = new QMimeData;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        data->setData(it.key(), it.value());
    Clipboard()->setMimeData(data);
}

bool QtClipboardPort::SetData(const char* format, const uint8_t* bytes, size_t n)
{
    if (!open_ || !format)
        return false;
    LoadPending();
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
    return static_cast<uint32_t>(reinterpret_cast<quintptr>(top));
}
