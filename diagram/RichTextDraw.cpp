// Drawing and measuring rich texts through the diagram's surface: chunks of
// plain text between codes, sizes and raising, Greek letters and symbols,
// colours, direction, anchors and alignment, line spacing and arrows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "diagram/DiagramPainter.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"

namespace {

// Measures and draws texts with embedded codes, and draws arrow heads. DrawRichText builds a
// RichTextWriter, whose Run walks the text, collects plain characters in a chunk and hands codes
// to Code. Flush draws the chunk and moves the pen, so it has to run before the font, colour,
// direction or position changes. MeasureWidth makes a similar walk without drawing, and BeginLine
// uses it to find where a centred or end-aligned line starts. A new code that alters widths has to
// be added to both walks.
constexpr double kSteep = 0.4226;      // sin and cos of 25 degrees
enum StyleBits : int { kBold = 1, kItalic = 2, kStrikeOut = 4, kUnderline = 8 };
constexpr size_t kChunkChars = 127;

// Takes the length from the lead byte but stops at the first byte that is no continuation, so it
// does not step over the terminating zero. A stray continuation byte counts as 1, and E2 82
// followed by a letter gives 2.
size_t CharLength(const char* p)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return k;
    }
    return n;
}

// The code letter a backspace sequence stands for, or 0.
char BackspaceCode(char c)
{
    switch (c) {
    case '1': return '.';
    case '2': return '-';
    case '3': return '+';
    case '6': return 's';
    case '7': return ',';
    case 'n': return 'n';
    default: return 0;
    }
}

// An integer argument: truncated, missing above 2147483647.
bool IntArg(double v, int64_t& out)
{
    // The negated comparison also rejects NaN, which would make the cast undefined. Truncation
    // goes towards zero, so 2.9 gives 2 and -2.9 gives -2.
    if (!(std::fabs(v) <= 2147483647.0))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

namespace RichText {

double MeasureWidth(const DiagramPainter& painter, const char* text, bool allLines, double scale)
{
    const Diagram& diagram = painter.Model();
    const bool device = painter.HasPage();
    const double f = diagram.s.subFactor;
    const double digit = painter.Metrics().digitWidth;
    const ExprContext* context = painter.TextContext();
    // Widths at size 1: the font in force is measured and its scale taken out.
    const double fontScale = painter.TextScale() > 0 ? painter.TextScale() : 1;
    // Without a page there is no font to measure with, so a character counts as 0.45 line heights:
    // three characters at a line height of 100 give 135.
    const auto width = [&](const std::string& chunk) {
        if (device)
            return painter.MeasureText(chunk) / fontScale;
        size_t chars = 0;
        for (size_t i = 0; i < chunk.size(); i += CharLength(chunk.c_str() + i))
            ++chars;
        return 0.45 * painter.Metrics().lineHeight * static_cast<double>(chars);
    };
    double widest = 0, line = 0, size = 1;
    std::string chunk;
    // A chunk is weighted with the size in force while it was collected, so a flush has to come
    // before a size change.
    const auto flush = [&] {
        if (!chunk.empty())
            line += width(chunk) * size;
        chunk.clear();
    };
    const auto endLine = [&] {
        flush();
        widest = std::max(widest, line);
        line = 0;
        return allLines;
    };
    for (const char* p = text ? text : ""; *p;) {
        if (const int end = RichText::LineEndAt(text, p)) {
            ++p;
            // A paired carriage return gives -1 and is only skipped; the line feed after it ends
            // the line, so the pair counts once.
            if (end > 0 && !endLine())
                return widest;
            continue;
        }
        char code = 0;
        const char* q = p + 1;
        if (*p == 8 && BackspaceCode(p[1])) {
            code = BackspaceCode(p[1]);
            q = p + 2;
        } else if (*p == '\\' && p[1] && p[1] != '\\') {
            code = p[1];
            q = p + 1;
        } else if (*p == '\\') {
            chunk += '\\';
            p += p[1] ? 2 : 1;
            continue;
        } else {
            const size_t n = CharLength(p);
            chunk.append(p, n);
            p += n;
            continue;
        }
        flush();
        const bool backspace = *p == 8;
        const char* next = backspace ? q : SkipCode(q);
        if (!backspace && next == q)
            next = q + 1;   // unknown codes are dropped
        switch (code) {
        case '+': case 'v': case '~':
            size /= f;
            break;
        case '-': case '^': case '_':
            size *= f;
            break;
        case '.':
            size = 1;
            break;
        case 'n':
            if (!endLine())
                return widest;
            break;
        case '/':
            if (!allLines)
                return std::max(widest, line);
            break;
        case 'g': case 'm':
            if (!backspace && q[1]) {
                // An unmapped character is measured as itself, and its whole UTF-8 length is
                // skipped so that no continuation bytes are left over as text.
                const char* mapped = code == 'g' ? GreekLetter(q[1]) : Symbol(q[1]);
                chunk = mapped ? mapped : std::string(q + 1, CharLength(q + 1));
                next = q + 1 + CharLength(q + 1);
                flush();
            }
            break;
        case '{':
            next = SkipComments(p);
            break;
        case '>': {
            ArrowArgs arrow;
            if (!ParseArrow(q, context, arrow)) {
                next = q;   // no arrow: its text is plain text
                break;
            }
            if (!allLines)
                return std::max(widest, line);
            // Flag 0x08 leaves the pen where it was, so the arrow adds no width. With 0x10, dx is
            // a share of the box width, divided by scale (0 counts as 1); otherwise it counts
            // digit widths, so dx 3, digit width 50 and size 0.8 add 120.
            if (!(arrow.flags & 0x08))
                line += arrow.flags & 0x10 ? arrow.dx * diagram.s.boxWidth / (scale != 0 ? scale : 1)
                                           : arrow.dx * digit * size;
            next = arrow.end;
            break;
        }
        default:
            break;
        }
        p = next;
    }
    flush();
    return std::max(widest, line);
}

}  // namespace RichText

namespace {

// Keeps two positions: the anchor, from which a line is started, and the pen, which moves along
// the line. A line end moves the anchor and BeginLine derives the pen from it again, while size,
// style, raise and colour carry over. One object serves one Run, because the vertical alignment is
// applied only once.
class RichTextWriter {
public:
    RichTextWriter(DiagramPainter& painter, const TextPlacement& p)
        : painter_(painter), d_(painter.Model()), p_(p), context_(painter.TextContext())
    {
        const Diagram& d = d_;
        H_ = painter.Metrics().lineHeight;
        D_ = painter.Metrics().digitWidth;
        aspect_ = painter.PageAspect();
        f_ = d.s.subFactor != 0 ? d.s.subFactor : 0.8;
        r_ = d.s.raiseFactor;
        size_ = p.size;
        flags_ = p.flags;
        spacing_ = p.lineSpacing;
        SetAngle(p.angle);
        if (p.color != -1) {
            color_ = static_cast<uint32_t>(p.color);
            painter_.SetDrawColor(color_);
        }
        ax_ = p.x;
        ay_ = p.y;
        if (!p.pageCoordinates) {
            ax_ = d.s.boxX + p.x * d.s.boxWidth;
            ay_ = d.s.boxY + p.y * d.Projection().height;
        }
        ApplyFont();
    }

    // Null from Code means the rest is dropped, yet the loop is left by break so that the pending
    // chunk is still drawn and the font is reset.
    void Run(const char* text)
    {
        text_ = text;
        BeginLine(text);
        for (const char* p = text; *p;) {
            if (const int end = RichText::LineEndAt(text, p)) {
                ++p;
                if (end > 0) {
                    Flush();
                    if (!NewLine())
                        break;
                    BeginLine(p);
                }
                continue;
            }
            if (*p == 8 && BackspaceCode(p[1])) {
                const char code = BackspaceCode(p[1]);
                p = Code(code, p + 1, true);
                if (!p)
                    break;
                continue;
            }
            if (*p == '\\') {
                if (p[1] == '\\') {
                    Add("\\", 1);
                    p += 2;
                } else if (p[1] == 0) {
                    ++p;
                } else {
                    p = Code(p[1], p + 1, false);
                    if (!p)
                        break;
                }
                continue;
            }
            const size_t n = CharLength(p);
            Add(p, n);
            p += n;
        }
        Flush();
        size_ = 1, style_ = 0;
        SetAngle(0);
        ApplyFont();
        painter_.SetCharset(1);
    }

    bool HasBounds() const { return haveBounds_; }
    const DiagRect& Bounds() const { return bounds_; }

private:
    void SetAngle(double a)
    {
        angle_ = a;
        sin_ = std::sin(a);
        cos_ = std::cos(a);
    }
    // The two calls split the four style bits into those to clear and those to set, so a bit
    // toggled off does not linger. Text still pending has to be flushed first, or it would be
    // drawn in the new font.
    void ApplyFont()
    {
        painter_.SetTextScale(size_);
        painter_.ChangeFontStyle(0xF & ~style_, 0);
        painter_.ChangeFontStyle(style_, 1);
        painter_.SetTextAngle(angle_);
    }
    // x and y have different units, and aspect_ converts between them. At 90 degrees and an aspect
    // of 2, a width of 10 becomes a dy of 20.
    void Along(double w, double& dx, double& dy) const { dx = w * cos_, dy = w * sin_ * aspect_; }
    void Up(double h, double& dx, double& dy) const { dx = -h * sin_ / aspect_, dy = h * cos_; }
    // Keeps the sum in line heights as well as moving the pen, so that the code "." can undo it
    // and BeginLine can apply it to a new line.
    void Raise(double fontSizes)
    {
        double dx, dy;
        Up(fontSizes * H_, dx, dy);
        x_ += dx, y_ += dy;
        raise_ += fontSizes;
    }
    void Include(double x, double y)
    {
        if (!haveBounds_) {
            bounds_ = {x, y, x, y};
            haveBounds_ = true;
            return;
        }
        bounds_.x0 = std::min(bounds_.x0, x), bounds_.x1 = std::max(bounds_.x1, x);
        bounds_.y0 = std::min(bounds_.y0, y), bounds_.y1 = std::max(bounds_.y1, y);
    }

    // The vertical alignment, once, before the first output.
    void Align()
    {
        if (aligned_)
            return;
        aligned_ = true;
        const int v = (flags_ >> TA_AlignShift) & 7;
        const double extra = RichText::CountLines(text_, context_) * H_ * p_.size * p_.lineSpacing;
        const double up = -AlignmentOffset(v) * H_ * p_.size + LastLineWeight(v) * extra;
        double dx, dy;
        Up(up, dx, dy);
        // The anchor moves along with the pen, or the lines after the first would lose the shift.
        x_ += dx, y_ += dy, ax_ += dx, ay_ += dy;
    }

    // Measures the line at size 1 and scales by the size in force, then steps back from the anchor
    // by half the width or all of it: 300 units centred start 150 before it. The raise is added
    // again because the pen restarts from the anchor.
    void BeginLine(const char* from)
    {
        const double w = RichText::MeasureWidth(painter_, from, false, 1) * size_;
        x_ = ax_, y_ = ay_;
        double dx = 0, dy = 0;
        if (flags_ & TA_Centred)
            Along(-w / 2, dx, dy);
        else if (flags_ & TA_End)
            Along(-w, dx, dy);
        x_ += dx, y_ += dy;
        Up(raise_ * H_, dx, dy);
        x_ += dx, y_ += dy;
    }

    bool NewLine()
    {
        if (spacing_ == 0)
            return false;
        const double l = H_ * p_.size * spacing_;
        // The anchor moves along one axis only, and the division keeps the lines l apart at right
        // angles to the text: at 30 degrees the sideways step is 2 l. Near 0 degrees that step
        // would grow without bound, so below the threshold another branch is taken.
        if ((flags_ & TA_StackSteep) && std::fabs(sin_) > kSteep)
            ax_ += l / (sin_ * aspect_);
        else if ((flags_ & TA_StackFlat) && std::fabs(cos_) > kSteep)
            ay_ -= l / cos_;
        else
            ax_ += l * sin_ / aspect_, ay_ -= l * cos_;
        return true;
    }

    void Add(const char* text, size_t n)
    {
        chunk_.append(text, n);
        if (++chunkChars_ >= kChunkChars)
            Flush();
    }

    void Flush()
    {
        // An empty chunk returns before Align, so codes ahead of the first output can still change
        // the vertical alignment.
        if (chunk_.empty())
            return;
        Align();
        const double w = painter_.MeasureText(chunk_);
        painter_.TextMoveTo(x_, y_);
        painter_.DrawText(chunk_);
        double ex, ey, ux, uy;
        Along(w, ex, ey);
        Up(0.75 * H_ * p_.size, ux, uy);
        Include(x_, y_);
        Include(x_ + ex + ux, y_ + ey + uy);
        // Without rotation two opposite corners give the whole box; a rotated one needs the other
        // two as well.
        if (angle_ != 0) {
            Include(x_ + ex, y_ + ey);
            Include(x_ + ux, y_ + uy);
        }
        x_ += ex, y_ += ey;
        chunk_.clear();
        chunkChars_ = 0;
    }

    void Arrow(const RichText::ArrowArgs& a)
    {
        Align();
        double vx, vy;
        if (a.flags & 0x10) {
            vx = a.dx * d_.s.boxWidth;
            vy = a.dy * d_.Projection().height;
        } else {
            const double lx = a.dx * D_ * size_, ly = a.dy * H_ * size_;
            vx = lx * cos_ - ly * sin_ / aspect_;
            vy = lx * sin_ * aspect_ + ly * cos_;
        }
        double sx = x_, sy = y_;
        if (a.flags & 0x40) {
            double dx, dy;
            Up(H_ * size_, dx, dy);
            sx += dx, sy += dy;
        }
        const double tipX = sx + vx, tipY = sy + vy;
        const double length = std::hypot(vx, vy / aspect_);
        // The nine bits from bit 7 up hold the gap in half digit widths: flags 0x180 hold 3, thus
        // 1.5 digit widths at size 1. It shortens the arrow at its start and leaves the tip in
        // place.
        const double gap = ((a.flags >> 7) & 0x1FF) * 0.5 * D_ * size_;
        if (length > 0 && gap < length) {
            sx += vx * gap / length;
            sy += vy * gap / length;
            double pen = d_.s.axisLineWidth * ((a.flags & 0x10) ? 1 : size_ / p_.size);
            if (style_ & kBold)
                pen *= 1.3;
            painter_.SetPenWidth(pen);
            const bool filled = !(a.flags & 0x20);
            if (filled)
                painter_.SetFillColor(color_);
            const double head = 120 * ((a.flags & 0x10) ? p_.size : size_);
            if (a.flags & 1) {
                painter_.MoveTo(sx, sy);
                painter_.LineTo(tipX, tipY);
            }
            if (a.flags & 2)
                painter_.DrawArrow(sx, sy, tipX - sx, tipY - sy, head, filled ? 1 : 0);
            if (a.flags & 4)
                painter_.DrawArrow(tipX, tipY, sx - tipX, sy - tipY, head, filled ? 1 : 0);
            Include(sx, sy);
            Include(tipX, tipY);
        }
        if (!(a.flags & 0x08))
            x_ = tipX, y_ = tipY;
    }

    // Handles the code letter at q; returns where the text goes on, null
    // when the rest is dropped.
    const char* Code(char code, const char* q, bool backspace)
    {
        const char* next = q + 1;
        const auto styleBit = [&](int bit) {
            Flush();
            style_ ^= bit;
            ApplyFont();
        };
        double v = 0;
        int64_t n = 0;
        // When the argument is missing, cannot be evaluated or is out of range, the code has no
        // effect, yet its text is still skipped.
        const auto intArg = [&](bool minus) {
            const char* e = RichText::ParseArg(q, minus, context_, &v);
            next = e ? e : RichText::SkipCode(q);
            return e && IntArg(v, n);
        };
        switch (code) {
        case 'b': styleBit(kBold); break;
        case 'i': styleBit(kItalic); break;
        case 'u': styleBit(kUnderline); break;
        case 'k': styleBit(kStrikeOut); break;
        case '+': Flush(); size_ /= f_; ApplyFont(); break;
        case '-': Flush(); size_ *= f_; ApplyFont(); break;
        // The raise uses the size before shrinking, and "v" divides first to get that size back,
        // so the two cancel: with factors 0.45 and 0.8, "^" raises by 0.45 and shrinks to 0.8,
        // then "v" lowers by 0.45 and returns to 1.
        case '^': { Flush(); const double old = size_; size_ *= f_; Raise(r_ * old); ApplyFont(); break; }
        case 'v': Flush(); Raise(-r_ * (size_ / f_)); size_ /= f_; ApplyFont(); break;
        case '_': { Flush(); const double old = size_; size_ *= f_; Raise(-r_ * old); ApplyFont(); break; }
        case '~': Flush(); Raise(r_ * (size_ / f_)); size_ /= f_; ApplyFont(); break;
        case 's': Flush(); Raise(r_ * size_); break;
        case ',': Flush(); Raise(-r_ * size_); break;
        case '.': Flush(); Raise(-raise_); size_ = p_.size; ApplyFont(); break;
        case 'n':
            Flush();
            if (!NewLine())
                return nullptr;
            BeginLine(next);
            break;
        case 'g':
        case 'm': {
            if (backspace || !q[1])
                break;
            Flush();
            const char* mapped = code == 'g' ? RichText::GreekLetter(q[1]) : RichText::Symbol(q[1]);
            const size_t len = CharLength(q + 1);
            // The charset holds for this one character only, hence a flush on both sides: the
            // first draws the text before it, the second draws the character before the old
            // charset returns.
            const int previous = painter_.SetCharset(mapped && code == 'g' ? 2 : 1);
            if (mapped)
                Add(mapped, std::strlen(mapped));
            else
                Add(q + 1, len);
            Flush();
            painter_.SetCharset(previous);
            next = q + 1 + len;
            break;
        }
        case '{': next = RichText::SkipComments(q - 1); break;
        case '/': {
            Flush();
            const char* e = RichText::ParseArg(q, true, context_, &v);
            SetAngle(e ? v * std::numbers::pi / 180 : p_.angle);
            next = e ? e : q + 1;
            ApplyFont();
            break;
        }
        case 'A':
            if (intArg(false))
                flags_ = static_cast<int32_t>((flags_ & ~TA_AlignMask) | (16 * n));
            break;
        case 'a':
            if (intArg(false)) {
                flags_ = static_cast<int32_t>((flags_ & ~0xF) | n);
                // With text pending, the new horizontal alignment waits for the next line;
                // otherwise the line start is worked out again from the anchor, measuring only
                // what follows the code.
                if (chunk_.empty())
                    BeginLine(next);
            }
            break;
        case 'C':
            if (intArg(false)) {
                Flush();
                color_ = static_cast<uint32_t>(n) & 0xFFFFFF;
                painter_.SetDrawColor(color_);
            }
            break;
        case 'c':
            if (intArg(false)) {
                Flush();
                color_ = painter_.ColorOf(static_cast<int>(n));
                painter_.SetDrawColor(color_);
            }
            break;
        case 'l':
            if (const char* e = RichText::ParseArg(q, true, context_, &v)) {
                // Relative to the placement, not to the previous "l" code, so repeated codes do
                // not multiply: at a placement spacing of 1.2, values of 2 and then 1.5 give 1.8.
                // A value of 0 ends the text at the next line end.
                spacing_ = v * p_.lineSpacing;
                next = e;
            } else {
                next = RichText::SkipCode(q);
            }
            break;
        case '>': {
            Flush();
            RichText::ArrowArgs arrow;
            if (RichText::ParseArrow(q, context_, arrow)) {
                Arrow(arrow);
                next = arrow.end;
            } else {
                next = q;   // no arrow: its text is drawn
            }
            break;
        }
        default:
            break;   // unknown codes are dropped with their backslash
        }
        return next;
    }

    DiagramPainter& painter_;
    const Diagram& d_;
    const TextPlacement& p_;
    const RichText::ExprContext* context_;
    const char* text_ = "";
    double H_ = 0, D_ = 0, aspect_ = 1, f_ = 0.8, r_ = 0.45;
    double size_ = 1, raise_ = 0, angle_ = 0, sin_ = 0, cos_ = 1;
    int style_ = 0;
    int32_t flags_ = 0;
    double spacing_ = 1;
    uint32_t color_ = 0;
    double ax_ = 0, ay_ = 0, x_ = 0, y_ = 0;
    std::string chunk_;
    size_t chunkChars_ = 0;
    bool aligned_ = false;
    bool haveBounds_ = false;
    DiagRect bounds_;
};

}  // namespace

bool DiagramPainter::DrawRichText(const char* text, const TextPlacement& placement, bool growBox, DiagRect* bounds)
{
    if (!page_ || !text || placement.color == static_cast<int32_t>(kDiagNoColor))
        return false;
    RichTextWriter writer(*this, placement);
    writer.Run(text);
    if (bounds)
        *bounds = writer.HasBounds() ? writer.Bounds() : DiagRect{};
    if (growBox && writer.HasBounds()) {
        const DiagRect& r = writer.Bounds();
        boxRect.x0 = std::min(boxRect.x0, r.x0), boxRect.x1 = std::max(boxRect.x1, r.x1);
        boxRect.y0 = std::min(boxRect.y0, r.y0), boxRect.y1 = std::max(boxRect.y1, r.y1);
    }
    // Tells whether the text holds more than comments, not whether something was drawn: a text of
    // style codes alone also gives true.
    return !RichText::IsEmpty(text);
}

bool DiagramPainter::DrawArrow(double x, double y, double dx, double dy, double headSize, int flags)
{
    if (!page_ || (dx == 0 && dy == 0))
        return false;
    const double aspect = PageAspect();
    const double m = headSize * Metrics().digitWidth * 0.01;
    const double tx = dx, ty = dy / aspect;
    const double t = std::hypot(tx, ty);
    const double ux = tx / t, uy = ty / t;
    // With headSize 120 and a digit width of 50, m is 60: the notch lies 45 behind the tip, the
    // barbs 60 behind and 20 to the sides. On an arrow of length 30 the notch is held at the
    // start, 30 behind, and the barbs lie at 45.
    const double notchBack = std::min(0.75 * m, t), barbBack = notchBack + 0.25 * m, side = m / 3;
    const double tipX = x + dx, tipY = y + dy;
    const auto point = [&](double back, double across, double* out) {
        out[0] = tipX - ux * back - uy * across;
        out[1] = tipY + (-uy * back + ux * across) * aspect;
    };
    double xy[8] = {tipX, tipY};
    point(barbBack, side, xy + 2);
    point(notchBack, 0, xy + 4);
    point(barbBack, -side, xy + 6);
    // The line stops at the notch instead of the tip, so it does not cross a hollow head.
    if (flags & 2) {
        MoveTo(x, y);
        LineTo(xy[4], xy[5]);
    }
    DrawPolygon(xy, 4, (flags & 1) != 0);
    return true;
}
