// The drag cursors (see DragCursors.h).
#include "ui/DragCursors.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace {

// A 32 x 32 cursor with the arrow at its hot spot (0, 0) and the mark that
// draw adds beneath it.
QCursor ArrowCursor(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
    // The mark is drawn after the arrow, so it lies on top where they overlap, and it inherits the
    // antialiasing, pen and brush set above.
    draw(p);
    // Painting has to end before the pixmap is handed on to the cursor.
    p.end();
    return QCursor(pm, 0, 0);
}

} // namespace

const QCursor& SetDragCursor(int answer)
{
    static QCursor cursors[6];
    static bool made = false;
    // The cursors are made on the first call, since a QPixmap needs the running application
    // object.
    if (!made) {
        made = true;
        for (int a = 1; a <= 6; ++a)
            cursors[a - 1] = ArrowCursor([a](QPainter& p) {
                p.setPen(Qt::black);
                p.setBrush(Qt::white);
                p.drawRect(QRectF(12.5, 14.5, 16, 15));
                // The lines end at 26, 23 and 20, which leaves room for the digit at the lower
                // right.
                for (int l = 0; l < 3; ++l)
                    p.drawLine(QPointF(15, 18.5 + 3 * l), QPointF(26 - 3 * l, 18.5 + 3 * l));
                QFont f = p.font();
                f.setPixelSize(9);
                f.setBold(true);
                p.setFont(f);
                p.setPen(QColor(0, 0, 160));
                p.drawText(QRectF(20, 21, 9, 9), Qt::AlignCenter, QString::number(a));
            });
    }
    // Answers out of range take the nearest cursor: 0 gives the first, 9 the sixth.
    return cursors[std::clamp(answer, 1, 6) - 1];
}

const QCursor& InsertBarCursor()
{
    // Drawn once; the static keeps the returned reference valid for later calls.
    static const QCursor cursor = ArrowCursor([](QPainter& p) {
        p.fillRect(QRect(4, 21, 22, 3), Qt::black);
        p.fillRect(QRect(4, 18, 2, 9), Qt::black);
        p.fillRect(QRect(24, 18, 2, 9), Qt::black);
    });
    return cursor;
}
