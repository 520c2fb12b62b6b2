// The tool buttons' icons (see ToolIcons.h): small pictograms on a 24-pixel
// grid in one style (dark outline, white paper, one blue accent), drawn
// with QPainter so that they need no image files.
#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

namespace {

// Turns a command id into a QIcon painted at run time. ToolButtonIcon finds the meaning through
// ToolIconOf, then has Draw paint that pictogram once per pixmap size, on a painter scaled so that
// the coordinates stay in the 24-unit grid. Draw and its helpers share one QPainter, mostly
// through Pen, whose methods set a style and hand the painter back for the next call. The style
// stays on the painter afterwards, so it has to be chosen before a shape is drawn, and later
// shapes cover earlier ones.
const QColor kInk(0x37, 0x47, 0x4f);
const QColor kAccent(0x1e, 0x88, 0xe5);
const QColor kPaper(Qt::white);

// Wraps the shared painter with the icons' three styles. The methods set pen and brush together,
// so a style does not depend on the shape drawn before it.
class Pen {
public:
    explicit Pen(QPainter& p) : p_(p) {}
    // Takes the brush away too, so closed shapes stay outlines and what lies beneath shows
    // through.
    QPainter& Ink(qreal w = 1.5)
    {
        p_.setPen(QPen(kInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(Qt::NoBrush);
        return p_;
    }
    QPainter& Accent(qreal w = 2)
    {
        p_.setPen(QPen(kAccent, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(Qt::NoBrush);
        return p_;
    }
    // Fills with white, so the shape hides whatever was painted beneath it; the overlapping
    // pictures and sheets rely on that.
    QPainter& Paper()
    {
        p_.setPen(QPen(kInk, 1.5));
        p_.setBrush(kPaper);
        return p_;
    }

private:
    // Held by reference: the painter must outlive this object, which Draw creates for the length
    // of one call.
    QPainter& p_;
};

void Page(Pen& pen, const QRectF& r)
{
    pen.Paper().drawRect(r);
}

// Draws n horizontal rules from x0 to x1, the first at y0. With y0 = 7, n = 4 and the default step
// they lie at 7, 11, 15 and 19.
void Lines(Pen& pen, qreal x0, qreal x1, qreal y0, int n, qreal step = 4)
{
    for (int i = 0; i < n; ++i)
        pen.Ink(1.2).drawLine(QPointF(x0, y0 + i * step), QPointF(x1, y0 + i * step));
}

// c is the centre and the arms reach 4 units each way, so a plus at (18, 6) spans 14 to 22 across
// and 2 to 10 down.
void Plus(Pen& pen, QPointF c)
{
    pen.Accent(2.2).drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
    pen.Accent(2.2).drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
}

// A landscape picture: frame, mountains, a star.
void Picture(Pen& pen, const QRectF& r)
{
    Page(pen, r);
    QPainterPath m;
    // The ridge scales with r and starts and ends one unit inside the frame's bottom corners. For
    // QRectF(3, 6, 15, 13) the first peak is at x = 3 + 15 * 0.4 = 9 and y = 6 + 13 * 0.45 =
    // 11.85.
    m.moveTo(r.left() + 1, r.bottom() - 1);
    m.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    m.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7);
    m.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.55);
    m.lineTo(r.right() - 1, r.bottom() - 1);
    pen.Ink(1.2).drawPath(m);
    pen.Accent(1).setBrush(kAccent);
    pen.Accent(1).drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.25), 1.6, 1.6);
}

// Takes the painter itself and draws with its current pen, so the caller must set the colour
// first.
void Star(QPainter& p, QPointF c, qreal r)
{
    p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}

// The axes meet at (4, 20); the curves drawn with them keep to x >= 5 and y <= 20.
void Axes(Pen& pen)
{
    pen.Ink().drawLine(QPointF(4, 3), QPointF(4, 20));
    pen.Ink().drawLine(QPointF(4, 20), QPointF(21, 20));
}

// Paints one pictogram in grid units, y growing downwards. There is no default branch, so an
// enumerator without a case would leave the pixmap transparent. pen and p are the same painter: p
// is used directly where Pen has no fitting style.
void Draw(QPainter& p, ToolIcon icon)
{
    Pen pen(p);
    switch (icon) {
    case ToolIcon::Open: {
        QPainterPath f;
        f.moveTo(3, 7);
        f.lineTo(9, 7);
        f.lineTo(11, 9);
        f.lineTo(20, 9);
        f.lineTo(20, 19);
        f.lineTo(3, 19);
        f.closeSubpath();
        pen.Paper().drawPath(f);
        pen.Accent().drawLine(QPointF(6, 13), QPointF(21, 13));
        break;
    }
    case ToolIcon::Save:
        pen.Paper().drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        pen.Accent(1.5).drawRect(QRectF(8, 4, 8, 5));
        // Step 3 instead of the default 4 puts the two rules at 14 and 17, clear of the lower edge
        // at 20.
        Lines(pen, 7, 17, 14, 2, 3);
        break;
    case ToolIcon::Info:
        pen.Paper().drawEllipse(QPointF(12, 12), 8.5, 8.5);
        pen.Accent(2.4).drawLine(QPointF(12, 11), QPointF(12, 17));
        // With the pen's round cap a point becomes a dot as wide as the pen, here 2.4 units.
        pen.Accent(2.4).drawPoint(QPointF(12, 7.5));
        break;
    case ToolIcon::NewImage:
        Picture(pen, QRectF(3, 6, 15, 13));
        // Centred on the picture's top right corner (3 + 15 = 18, 6), and drawn last so that the
        // white paper does not cover it.
        Plus(pen, QPointF(18, 6));
        break;
    case ToolIcon::OpenProcessing:
        Picture(pen, QRectF(7, 4, 13, 11));
        // An arrow to the right: the shaft and both barbs end at the same tip, (13, 19).
        pen.Accent().drawLine(QPointF(3, 19), QPointF(13, 19));
        pen.Accent().drawLine(QPointF(9, 16), QPointF(13, 19));
        pen.Accent().drawLine(QPointF(9, 22), QPointF(13, 19));
        break;
    case ToolIcon::SaveProcessing:
        Picture(pen, QRectF(3, 4, 13, 11));
        // The same arrow pointing down, with its tip at (19, 21), beside the picture that ends at
        // x = 16.
        pen.Accent().drawLine(QPointF(19, 10), QPointF(19, 21));
        pen.Accent().drawLine(QPointF(16, 18), QPointF(19, 21));
        pen.Accent().drawLine(QPointF(22, 18), QPointF(19, 21));
        break;
    case ToolIcon::SelectImages:
        // Back to front: each later picture hides part of the one before, which makes them look
        // like a pile.
        Picture(pen, QRectF(8, 3, 13, 10));
        Picture(pen, QRectF(5, 7, 13, 10));
        Picture(pen, QRectF(2, 11, 13, 10));
        break;
    case ToolIcon::AddImages:
        Picture(pen, QRectF(6, 3, 13, 10));
        Picture(pen, QRectF(3, 8, 13, 10));
        Plus(pen, QPointF(18, 18));
        break;
    case ToolIcon::ImageList:
        Page(pen, QRectF(4, 3, 16, 18));
        for (int i = 0; i < 3; ++i) {
            // The line runs through the middle of its box, 1.5 below the box's top: 6.5 and 8,
            // then 11.5 and 13, then 16.5 and 18.
            pen.Accent(1.4).drawRect(QRectF(7, 6.5 + i * 5, 3, 3));
            pen.Ink(1.2).drawLine(QPointF(12, 8 + i * 5), QPointF(17, 8 + i * 5));
        }
        break;
    case ToolIcon::Dark:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kInk);
        p.drawRect(QRectF(4, 4, 16, 16));
        // Changing the pen is enough here, since Star draws lines and lines ignore the brush.
        p.setPen(QPen(kAccent, 1.5));
        Star(p, QPointF(12, 12), 3.5);
        break;
    case ToolIcon::Flat: {
        // The end points are in painter coordinates and match the square's corners, so the shading
        // runs from white at the top left to grey at the bottom right at either icon size.
        QLinearGradient g(4, 4, 20, 20);
        g.setColorAt(0, kPaper);
        g.setColorAt(1, QColor(0xb0, 0xbe, 0xc5));
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(g);
        p.drawRect(QRectF(4, 4, 16, 16));
        pen.Accent(1.2).drawEllipse(QPointF(12, 12), 4, 4);
        break;
    }
    case ToolIcon::Align:
        pen.Ink(1.2).drawEllipse(QPointF(12, 12), 7, 7);
        pen.Ink(1.2).drawLine(QPointF(12, 2), QPointF(12, 22));
        pen.Ink(1.2).drawLine(QPointF(2, 12), QPointF(22, 12));
        p.setPen(QPen(kAccent, 2));
        Star(p, QPointF(15, 9), 2.5);
        break;
    case ToolIcon::Stack:
        // Counts down so that the lowest sheet is painted first and the upper ones overlap it. The
        // centres lie at y = 15, 11 and 7; the last one, i = 0, is the blue sheet on top.
        for (int i = 2; i >= 0; --i) {
            QPainterPath l;
            const qreal y = 7 + i * 4;
            l.moveTo(12, y - 4);
            l.lineTo(21, y);
            l.lineTo(12, y + 4);
            l.lineTo(3, y);
            l.closeSubpath();
            p.setPen(QPen(kInk, 1.3));
            p.setBrush(i == 0 ? kAccent : kPaper);
            p.drawPath(l);
        }
        break;
    case ToolIcon::Settings:
        pen.Ink(1.4).drawLine(QPointF(4, 7), QPointF(20, 7));
        pen.Ink(1.4).drawLine(QPointF(4, 12), QPointF(20, 12));
        pen.Ink(1.4).drawLine(QPointF(4, 17), QPointF(20, 17));
        // One style serves the three knobs. They are filled and come after the rails, so each
        // covers the piece of line it sits on.
        p.setPen(QPen(kInk, 1.3));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(8, 7), 2.2, 2.2);
        p.drawEllipse(QPointF(16, 12), 2.2, 2.2);
        p.drawEllipse(QPointF(11, 17), 2.2, 2.2);
        break;
    case ToolIcon::Loupe:
        pen.Paper().drawEllipse(QPointF(10, 10), 6, 6);
        // The handle starts just outside the lens, whose edge on the diagonal is at 10 + 6 * 0.707
        // = 14.24.
        pen.Accent(3).drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case ToolIcon::Cuts:
        Axes(pen);
        pen.Accent(1.6).drawPolyline(QPolygonF({{5, 17}, {9, 15}, {12, 6}, {15, 15}, {20, 17}}));
        break;
    case ToolIcon::DataTable:
        Page(pen, QRectF(3, 4, 18, 16));
        pen.Ink(1.1).drawLine(QPointF(3, 9), QPointF(21, 9));
        pen.Ink(1.1).drawLine(QPointF(3, 14), QPointF(21, 14));
        pen.Ink(1.1).drawLine(QPointF(9, 4), QPointF(9, 20));
        pen.Ink(1.1).drawLine(QPointF(15, 4), QPointF(15, 20));
        // Halfway between the top edge at 4 and the first rule at 9, so the blue bar fills the
        // middle of the top row.
        pen.Accent(2).drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        break;
    case ToolIcon::DataInput:
        Page(pen, QRectF(3, 4, 14, 16));
        Lines(pen, 5, 15, 8, 3);
        pen.Accent(2.5).drawLine(QPointF(12, 20), QPointF(21, 11));
        break;
    case ToolIcon::Plot:
        Axes(pen);
        pen.Accent(1.8).drawPolyline(QPolygonF({{5, 18}, {9, 12}, {13, 14}, {17, 7}, {21, 5}}));
        break;
    case ToolIcon::CurveFit:
        Axes(pen);
        // The round cap turns the points into discs 2.6 units wide; QPen's default cap would make
        // them squares.
        p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
        for (QPointF d : {QPointF(7, 16), QPointF(10, 12), QPointF(14, 11), QPointF(18, 7)})
            p.drawPoint(d);
        pen.Accent(1.5).drawLine(QPointF(5, 18), QPointF(21, 5));
        break;
    case ToolIcon::CommandLine:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
        // The dark brush is still set, but drawPolyline does not fill, so the prompt sign stays a
        // bare line.
        p.setPen(QPen(kPaper, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{6, 9}, {9, 12}, {6, 15}}));
        p.setPen(QPen(kAccent, 1.8));
        p.drawLine(QPointF(11, 15), QPointF(17, 15));
        break;
    case ToolIcon::Editor:
        Page(pen, QRectF(5, 3, 14, 18));
        Lines(pen, 8, 16, 7, 4);
        break;
    case ToolIcon::Project:
        Page(pen, QRectF(5, 3, 14, 18));
        pen.Accent(2.4).drawLine(QPointF(12, 10), QPointF(12, 17));
        pen.Accent(2.4).drawPoint(QPointF(12, 6.5));
        break;
    case ToolIcon::Help:
        pen.Paper().drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // arc starts at nine o'clock and goes 270 degrees clockwise over the top to six o'clock,
        // (12, 12), where the stem begins.
        pen.Accent(2).drawArc(QRectF(9, 6, 6, 6), 180 * 16, -270 * 16);
        pen.Accent(2).drawLine(QPointF(12, 12), QPointF(12, 14));
        pen.Accent(2.4).drawPoint(QPointF(12, 17.5));
        break;
    case ToolIcon::ContextHelp: {
        QPainterPath a;
        a.moveTo(3, 3);
        a.lineTo(3, 16);
        a.lineTo(6.5, 12.5);
        a.lineTo(9, 18);
        a.lineTo(11, 17);
        a.lineTo(8.5, 11.5);
        a.lineTo(13, 11.5);
        a.closeSubpath();
        pen.Paper().drawPath(a);
        // The same hook as for Help, shifted so that it ends at (17, 10), where its stem begins.
        pen.Accent(2).drawArc(QRectF(14, 4, 6, 6), 180 * 16, -270 * 16);
        pen.Accent(2).drawLine(QPointF(17, 10), QPointF(17, 12));
        pen.Accent(2.4).drawPoint(QPointF(17, 15.5));
        break;
    }
    case ToolIcon::SetManager:
        for (int i = 0; i < 3; ++i) {
            // The bars start at y = 4, 10 and 16 and are 4 high, which leaves gaps of 2.
            pen.Paper().drawRect(QRectF(3, 4 + i * 6, 18, 4));
            pen.Accent(1.4).drawLine(QPointF(5, 6 + i * 6), QPointF(9, 6 + i * 6));
        }
        break;
    case ToolIcon::ActiveSet:
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(kInk, 1.5));
            // The bars lie as in SetManager; the middle one, i = 1, is filled blue.
            p.setBrush(i == 1 ? kAccent : kPaper);
            p.drawRect(QRectF(3, 4 + i * 6, 18, 4));
        }
        break;
    case ToolIcon::Section:
        p.setPen(QPen(kInk, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 5, 16, 14));
        // Accent sets a solid pen again, so the dashes stay with the outer frame.
        pen.Accent(1.6).drawRect(QRectF(8, 9, 8, 6));
        break;
    case ToolIcon::LogScale:
        Axes(pen);
        // A quarter of an ellipse centred on (20, 20), running clockwise from (5, 20) to (20, 4):
        // it rises steeply and then flattens. The rectangle reaches beyond the grid, but the drawn
        // quarter stays inside it.
        pen.Accent(1.8).drawArc(QRectF(5, 4, 30, 32), 180 * 16, -90 * 16);
        break;
    case ToolIcon::Print:
        pen.Paper().drawRect(QRectF(7, 3, 10, 6));
        pen.Paper().drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        // Drawn after the body because the two overlap from y = 14 to 17 and the sheet must cover
        // the body's lower edge.
        pen.Paper().drawRect(QRectF(7, 14, 10, 7));
        pen.Accent(1.5).drawLine(QPointF(9, 17), QPointF(15, 17));
        break;
    case ToolIcon::Preview:
        Page(pen, QRectF(3, 3, 13, 17));
        pen.Paper().drawEllipse(QPointF(15, 14), 4, 4);
        pen.Accent(2.5).drawLine(QPointF(18, 17), QPointF(21, 20));
        break;
    case ToolIcon::TextStyle:
        pen.Ink(2.4).drawLine(QPointF(7, 19), QPointF(12, 5));
        pen.Ink(2.4).drawLine(QPointF(12, 5), QPointF(17, 19));
        pen.Ink(2.2).drawLine(QPointF(9, 14), QPointF(15, 14));
        pen.Accent(2).drawLine(QPointF(5, 21.5), QPointF(19, 21.5));
        break;
    case ToolIcon::AlignText:
        // Lines at y = 6, 10, 14 and 18; the odd ones stop at x = 14 instead of 20, which gives
        // the ragged right side.
        for (int i = 0; i < 4; ++i)
            pen.Ink(1.6).drawLine(QPointF(4, 6 + i * 4), QPointF(i % 2 ? 14 : 20, 6 + i * 4));
        pen.Accent(2).drawLine(QPointF(4, 4), QPointF(4, 20));
        break;
    case ToolIcon::Colour:
        p.setPen(QPen(kInk, 1.3));
        for (int i = 0; i < 4; ++i) {
            static const QColor kSwatch[4] = {QColor(0xe5, 0x39, 0x35), QColor(0x43, 0xa0, 0x47), kAccent,
                                              QColor(0xfd, 0xd8, 0x35)};
            p.setBrush(kSwatch[i]);
            // i % 2 gives the column and i / 2 the row: i = 3 lands at (12, 12). Squares of 7 on a
            // pitch of 8 leave a gap of 1.
            p.drawRect(QRectF(4 + (i % 2) * 8, 4 + (i / 2) * 8, 7, 7));
        }
        break;
    case ToolIcon::Transform:
        pen.Paper().drawRect(QRectF(3, 9, 10, 10));
        // Keeps the turn to this one square and brings back the painter's size scale afterwards.
        // Moving the origin to (15, 9) first makes the square, which runs from -4 to 4, turn about
        // its own middle.
        p.save();
        p.translate(15, 9);
        p.rotate(20);
        pen.Accent(1.6).drawRect(QRectF(-4, -4, 8, 8));
        p.restore();
        break;
    case ToolIcon::Command:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(12, 12), 8, 8);
        pen.Accent(2).drawPolyline(QPolygonF({{10, 8}, {15, 12}, {10, 16}}));
        break;
    }
}

} // namespace

ToolIcon ToolIconOf(int command)
{
    // Built on the first call and then just read. Several ids may share an icon, as 7110, 7161 and
    // 6812 do, but an id can stand here once: the map silently keeps a single entry per key.
    static const std::map<int, ToolIcon> kIcons = {
        {7110, ToolIcon::Open}, {7117, ToolIcon::Save}, {7161, ToolIcon::Open}, {7163, ToolIcon::Save},
        {7162, ToolIcon::Info}, {17846, ToolIcon::Info}, {6845, ToolIcon::Info}, {8318, ToolIcon::Info},
        {9314, ToolIcon::Info}, {7493, ToolIcon::NewImage}, {7192, ToolIcon::SetManager},
        {7492, ToolIcon::DataTable}, {7496, ToolIcon::Plot}, {7187, ToolIcon::DataInput},
        {7495, ToolIcon::CurveFit}, {7494, ToolIcon::CommandLine}, {7497, ToolIcon::Editor},
        {7119, ToolIcon::Project}, {11707, ToolIcon::ContextHelp}, {11701, ToolIcon::Help},
        {7185, ToolIcon::ActiveSet}, {7186, ToolIcon::Section}, {7211, ToolIcon::LogScale},
        {7214, ToolIcon::LogScale}, {9366, ToolIcon::LogScale}, {9369, ToolIcon::LogScale},
        {7246, ToolIcon::DataInput}, {7247, ToolIcon::DataInput}, {7248, ToolIcon::Command},
        {7249, ToolIcon::Command}, {17843, ToolIcon::OpenProcessing}, {17844, ToolIcon::SaveProcessing},
        {18125, ToolIcon::SelectImages}, {18127, ToolIcon::AddImages}, {18129, ToolIcon::ImageList},
        {18282, ToolIcon::Dark}, {18402, ToolIcon::Flat}, {18251, ToolIcon::Align}, {18252, ToolIcon::Stack},
        {18249, ToolIcon::Settings}, {18471, ToolIcon::Loupe}, {18482, ToolIcon::Cuts},
        {6812, ToolIcon::Open}, {6813, ToolIcon::Save}, {6846, ToolIcon::Print}, {6912, ToolIcon::Plot},
        {6902, ToolIcon::TextStyle}, {6900, ToolIcon::Section}, {6711, ToolIcon::Plot},
        {6941, ToolIcon::LogScale}, {24332, ToolIcon::Open}, {24333, ToolIcon::Save},
        {16216, ToolIcon::Print}, {16215, ToolIcon::Preview}, {24351, ToolIcon::Command},
        {24353, ToolIcon::Command}, {24352, ToolIcon::Command}, {24321, ToolIcon::Command},
        {16220, ToolIcon::TextStyle}, {16221, ToolIcon::TextStyle}, {16222, ToolIcon::TextStyle},
        {16236, ToolIcon::AlignText}, {16237, ToolIcon::AlignText}, {16238, ToolIcon::AlignText},
        {16239, ToolIcon::AlignText}, {16233, ToolIcon::TextStyle}, {16232, ToolIcon::Colour},
        {8305, ToolIcon::Open}, {8319, ToolIcon::Save}, {8334, ToolIcon::Open}, {8335, ToolIcon::Save},
        {8361, ToolIcon::Settings}, {8382, ToolIcon::Settings}, {8407, ToolIcon::Flat}, {8408, ToolIcon::Flat},
        {8406, ToolIcon::Flat}, {8416, ToolIcon::Dark}, {8417, ToolIcon::Dark}, {8418, ToolIcon::Dark},
        {8447, ToolIcon::Section}, {8438, ToolIcon::Transform}, {9311, ToolIcon::Open}, {9312, ToolIcon::Save},
        {9315, ToolIcon::CurveFit}, {9331, ToolIcon::Plot}, {9332, ToolIcon::Plot}, {9319, ToolIcon::DataTable},
        {9361, ToolIcon::Section}, {9358, ToolIcon::Settings},
    };
    const auto it = kIcons.find(command);
    return it != kIcons.end() ? it->second : ToolIcon::Command;
}

// Paints afresh on each call and caches nothing. QPixmap needs a running QGuiApplication, so this
// cannot be called before there is one.
QIcon ToolButtonIcon(int command)
{
    QIcon icon;
    // With two sizes Qt can choose the one that fits, so a high-density screen gets true detail
    // instead of an enlarged small image.
    for (int size : {24, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap has undefined content, so it must be cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Factor 1 for 24 pixels and 2 for 48: a line from 4 to 20 then covers pixels 8 to 40, and
        // its width doubles as well.
        p.scale(size / 24.0, size / 24.0);
        Draw(p, ToolIconOf(command));
        // Painting has to be finished before the icon takes its copy of the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
