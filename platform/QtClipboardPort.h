// The system clipboard behind the data-file layer's clipboard port: each
// named format is the MIME type Qt uses for a named Windows clipboard format,
// plain text lies beside it. A bitmap goes on as its DIB bytes, as a BMP
// file and as an image other programs take in their own format.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "data/ClipboardPort.h"

class QtClipboardPort : public ClipboardPort {
public:
    // window: the program window whose handle goes into the blocks (may be null).
    explicit QtClipboardPort(QWidget* window = nullptr) : window_(window) {}

    // "application/x-qt-windows-mime;value=\"<name>\"".
    static QString MimeType(const char* format);

    bool Open() override;
    void Close() override;
    bool Empty() override;
    bool SetData(const char* format, const uint8_t* bytes, size_t n) override;
    bool HasData(const char* format) override;
    bool GetData(const char* format, std::vector<uint8_t>& out) override;
    bool SetText(const std::string& text) override;
    bool GetText(std::string& out) override;
    uint32_t WindowHandle() override;
    bool SetDib(const uint8_t* bytes, size_t n) override;
    bool HasDib() override;
    // The DIB bytes, else a BMP file's, else any image Qt decodes as a
    // 24-bit DIB.
    bool GetDib(std::vector<uint8_t>& out) override;

private:
    // Takes over what the clipboard holds, once per opening, so that data set
    // without emptying first lies beside it.
    void LoadPending();
    void Publish();

    QPointer<QWidget> window_;
    bool open_ = false;
    bool loaded_ = false;
    QMap<QString, QByteArray> pending_;
    QImage pendingImage_;
};
