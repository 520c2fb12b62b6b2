// The window side of pasting into a data set (see WindowPasteHost.h).
#include "app/WindowPasteHost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <memory>

#include "app/ClientDibQuestion.h"
#include "app/ProductBoxes.h"
#include "base/Arry.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "platform/WinDefs.h"
#include "ui/InputDialogs.h"

namespace {

// Turns the clipboard's picture into a set's Z array and puts the paste questions and errors to
// the user. PasteBitmap fetches the picture and ImageToSetArray converts it through a 24-bit DIB;
// both return null on success or a text for the user.
const char kNoBitmap[] = "Keine Bitmap gefunden!";

}  // namespace

const char* ImageToSetArray(const QImage& image, Arry& z, DibImportQuestion* question)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return kNoBitmap;
    // Whatever the source format, this leaves three bytes per pixel in the order R, G, B, which
    // the index arithmetic below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::unique_ptr<Dib> dib = NewDib24(rgb.width(), rgb.height());
    if (!dib)
        return "Nicht ausreichend Speicher verfügbar!";
    const int32_t h = rgb.height();
    for (int32_t y = 0; y < h; ++y) {
        // A DIB keeps the bottom row first and each pixel as B, G, R.
        const uchar* src = rgb.constScanLine(y);
        // With h = 3, picture row 0 goes to DIB row 2 and row 2 to DIB row 0.
        uint8_t* dst = dib->Row(h - 1 - y);
        for (int32_t x = 0; x < rgb.width(); ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return DibToImageArray(question, z, *dib, 0);
}

void WindowPasteHost::ShowError(const char* text, const char* caption)
{
    (void)ShowProductErrorCaption(owner_, text, caption);
}

int32_t WindowPasteHost::AskArrayField()
{
    int32_t field = 0;
    IntInputDialog dialog("Datenfeld in einen Datensatz einfügen:",
                          "Welches Feld des Datensatzes (0=X, 1=Y, 2=Z) soll ersetzt werden?", &field, 0, 2, 0,
                          owner_);
    // Cancelling gives -1, since 0 is already a valid answer (X).
    return dialog.Execute() == IDOK ? field : -1;
}

bool WindowPasteHost::HasBitmap()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

const char* WindowPasteHost::PasteBitmap(Arry& z)
{
    ClientDibQuestion question(owner_);
    // The clipboard may have changed since HasBitmap; without a picture image() is null and the
    // error text comes back.
    return ImageToSetArray(QGuiApplication::clipboard()->image(), z, &question);
}
