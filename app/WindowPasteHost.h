// The window side of pasting into a data set: the error box, the question
// which field a pasted array replaces, and the bitmap another program put on
// the system clipboard, read as a DIB into the set's Z.
#pragma once

#include <QPointer>
#include <cstdint>

#include "data/SetClipboard.h"

class DibImportQuestion;
class QImage;
class QWidget;

class WindowPasteHost : public SetPasteHost {
public:
    explicit WindowPasteHost(QWidget* owner) : owner_(owner) {}

    void ShowError(const char* text, const char* caption) override;
    // The number input asking for 0 (X), 1 (Y) or 2 (Z), proposing 0.
    int32_t AskArrayField() override;
    bool HasBitmap() override;
    const char* PasteBitmap(Arry& z) override;

private:
    QPointer<QWidget> owner_;
};

// The picture into z through a 24-bit DIB, each pixel as R + 256 G + 65536 B
// (z's first dimension along the picture's width); null or the error text,
// "Keine Bitmap gefunden!" for an empty picture. question owns the
// conversion (the client's window).
const char* ImageToSetArray(const QImage& image, Arry& z, DibImportQuestion* question);
