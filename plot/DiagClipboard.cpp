// The marked object on the clipboard: copied in the format of its kind
// (diagram and curve as xdf streams, legend, axis and texts as clipboard
// blocks), and the clipboard's content pasted into the current diagram as a
// legend, an axis, a curve, its data, or text for the marked text object.
// A failed paste leaves the diagram as it was.
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "base/RecordIO.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTexts.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Axis.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"

namespace {

// Carries single parts of a diagram to and from the clipboard. Copying looks at the kind of the
// marked object and writes either a record stream or a block of bytes and text, returning null or
// an error text. Pasting works the other way round: the clipboard format and the marked kind
// together choose a route, the content is read completely, and only then is the diagram changed,
// the new part marked where needed and the change reported. CanPaste and EnablePaste answer
// beforehand whether a paste is offered.
constexpr const char* kCannotCopy = "Das gewünschte Format kann nicht in die Zwischenablage kopiert werden!";
constexpr const char* kAccessFailed = kClipErrorText;
constexpr int32_t kThreeArrays = 30000;   // the data-set count of X, Y and Z

const char* PutStream(ClipboardPort& port, int32_t format, const std::function<const char*(xdfile&)>& write)
{
    // The stream is written in full first; if write returns an error text, that is passed on and
    // nothing is put on the clipboard. Since write runs before this returns, the callers' lambdas
    // may capture their locals by reference.
    XtdClipbdFile f;
    if (const char* e = write(f))
        return e;
    return f.PutOnClipboard(port, nullptr, format);
}

// Kinds that take pasted text.
bool TextKind(int kind)
{
    return kind == DOK_Frame || kind == DOK_Box || kind == DOK_Legend || kind == DOK_Axis || kind == DOK_AxisText ||
           kind == DOK_Curve || kind == DOK_CurveText || kind == DOK_Title || kind == DOK_Caption;
}

bool HasPlainText(ClipboardPort& port)
{
    // Opens the port only for this query and closes it again whether or not text was found; a port
    // that cannot be opened counts as having no text.
    std::string text;
    if (!port.Open())
        return false;
    const bool has = port.GetText(text);
    port.Close();
    return has;
}

void PutF64(uint8_t* p, double v)
{
    // Lowest byte first whatever the machine's own byte order: 1.0 is 0x3FF0000000000000, so p[6]
    // becomes F0 and p[7] 3F. GetF64 must read in the same order.
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k)
        p[k] = static_cast<uint8_t>(u >> (8 * k));
}

double GetF64(const uint8_t* p)
{
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k)
        u |= static_cast<uint64_t>(p[k]) << (8 * k);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// The curve's X (and Y) with the values its polynomial gives there, as the
// data set "Polynomfit an Kurve"; nothing is copied when the values cannot
// be had.
const char* CopyPolynomial(ClipboardPort& port, const Diagram& d, const Curve& c)
{
    const int n = d.ValidDirections();
    Arry values[3];
    // Missing values end in null, which the caller cannot tell from a successful copy; the
    // clipboard is left alone.
    if (!c.GetValues(values, -n))
        return nullptr;
    // Only with three valid directions is there a Z array; then the count must be kThreeArrays
    // instead of 2.
    const Arry* arrays[3] = {&values[0], &values[1], n == 3 ? &values[2] : nullptr};
    return PutStream(port, ClipDataSet, [&](xdfile& f) {
        return f.WriteArrays(arrays, n == 3 ? kThreeArrays : 2, 0, "Polynomfit an Kurve", 0);
    });
}

}  // namespace

// Null means copied or nothing there to copy; a text is returned for a real failure or for a kind
// that has no clipboard format.
const char* DiagWindow::CopyMarkedObject(ClipboardPort& port)
{
    const DiagObjRef* r = GetMarkedObject();
    if (!r)
        return nullptr;
    Diagram& d = *diagram_;
    switch (r->kind) {
    case DOK_Frame:
    case DOK_Box:
        return PutStream(port, ClipDiagram, [&](xdfile& f) { return WriteDiagram(f, d, 0, Page().Settings().Name()); });
    case DOK_Curve: {
        const Curve* c = d.GetCurve(r->index);
        if (!c)
            return nullptr;
        // Up to mode 1 the curve itself is copied, from mode 2 on the values of its polynomial. A
        // marked polynomial gives those values from mode 1 on.
        if (c->poly.mode <= 1)
            return PutStream(port, ClipCurve, [&](xdfile& f) { return WriteCurve(f, *c, 0, std::string(), false); });
        return CopyPolynomial(port, d, *c);
    }
    case DOK_Polynomial: {
        const Curve* c = d.GetCurve(r->index);
        if (!c || c->poly.mode == 0)
            return nullptr;
        return CopyPolynomial(port, d, *c);
    }
    case DOK_Legend: {
        DiagLegend l;
        d.GetLegend(l);
        // The block holds the legend's record and its readable text together, so it can be pasted
        // as a legend or as plain text into another object.
        uint8_t bytes[DiagLegend::kSize];
        WriteRecord(l, bytes);
        std::string text;
        GetLegendText(d, -1, text);
        return PutClipboardBlock(port, bytes, DiagLegend::kSize, text.c_str(), ClipLegend);
    }
    case DOK_Axis: {
        const Axis* a = d.GetAxis(r->index);
        if (!a)
            return nullptr;
        uint8_t bytes[Axis::kSize];
        WriteRecord(*a, bytes);
        // An axis goes without text. Its title is copied separately when the axis text is marked.
        return PutClipboardBlock(port, bytes, Axis::kSize, nullptr, ClipAxis);
    }
    case DOK_AxisText: {
        const Axis* a = d.GetAxis(r->index);
        if (!a)
            return nullptr;
        return PutClipboardBlock(port, nullptr, 0, a->text.c_str(), ClipAxisTitle);
    }
    case DOK_CurveText: {
        const Curve* c = d.GetCurve(r->index);
        // sub indexes the curve's texts below, so only 0 to 2 may pass.
        if (!c || r->sub < 0 || r->sub > 2)
            return nullptr;
        // Bytes 0 to 7 hold x and 8 to 15 hold y. PasteIntoDiagram reads this layout back when the
        // text is pasted onto a curve.
        uint8_t pos[16];
        PutF64(pos, c->textPlace.texts[r->sub].x);
        PutF64(pos + 8, c->textPlace.texts[r->sub].y);
        std::string text;
        c->GetTextString(r->sub, text);
        return PutClipboardBlock(port, pos, 16, text.c_str(), ClipCurveText);
    }
    case DOK_Title: return PutClipboardBlock(port, nullptr, 0, d.s.title.c_str(), ClipTitle);
    case DOK_Caption: return PutClipboardBlock(port, nullptr, 0, d.s.caption.c_str(), ClipSubtitle);
    default: return kCannotCopy;
    }
}

bool DiagWindow::CanPaste(ClipboardPort& port)
{
    const int32_t f = GetPastableClipFormat(port);
    // Only tries whether the clipboard can be opened and closes it at once; nothing is kept open
    // for the paste itself.
    const auto openable = [&] {
        if (!port.Open())
            return false;
        port.Close();
        return true;
    };
    // Formats a diagram can take need no marked object. A whole diagram is left out here, as it
    // has no route into another diagram; it can still count by its text below.
    if (diagram_ && f >= 0 && f != ClipDiagram && (ClipFormatAccepts(ClipDiagram, f) || f == ClipStoreSet))
        return openable();
    const DiagObjRef* r = GetMarkedObject();
    if (r && TextKind(r->kind) && (ClipFormatIsText(f) || HasPlainText(port)))
        return openable();
    return false;
}

bool DiagWindow::EnablePaste(ClipboardPort& port)
{
    if (!CanPaste(port))
        return false;
    const int32_t f = GetPastableClipFormat(port);
    // Stricter than CanPaste: a curve and whatever a store set accepts give false here, even
    // though PasteIntoDiagram has a route for curves.
    return f != ClipCurve && !ClipFormatAccepts(ClipStoreSet, f);
}

// Each successful route returns through changed(); each failed one breaks out of the switch to the
// message at the end and gives false.
bool DiagWindow::PasteIntoDiagram(ClipboardPort& port, bool showErrors)
{
    Diagram* d = diagram_;
    if (!d)
        return false;
    const int32_t f = GetPastableClipFormat(port);
    const DiagObjRef* marked = GetMarkedObject();
    const int K = marked ? marked->kind : 0;
    // Plain text is fetched before the route is chosen because its mere presence can turn the
    // paste into a text paste.
    std::string plain;
    bool hasPlain = false;
    if (port.Open()) {
        hasPlain = port.GetText(plain);
        port.Close();
    }
    const bool textTarget = marked && TextKind(K) && (hasPlain || ClipFormatIsText(f));
    // True when the marked object should get the text rather than the object on the clipboard; a,
    // b and c are the kinds that take the object itself. With a legend on the clipboard, a marked
    // title gets the legend's text, while a marked frame has its legend replaced.
    const auto textOver = [&](int a, int b, int c) { return textTarget && K != a && K != b && K != c; };
    enum { None, Legend, AxisBlock, Data, Text } route = None;
    if (f == ClipLegend)
        route = textOver(DOK_Frame, DOK_Box, DOK_Legend) ? Text : Legend;
    else if (f == ClipAxis)
        route = textOver(DOK_Frame, DOK_Box, DOK_Box) ? Text : AxisBlock;
    else if (f == ClipCurve || f == ClipDataSet || f == ClipStoreSet || f == ClipArray)
        route = textOver(DOK_Frame, DOK_Box, DOK_Curve) ? Text : Data;
    else if (f == ClipDiagram)
        route = textOver(DOK_Frame, DOK_Box, DOK_Curve) ? Text : None;
    else
        route = textTarget ? Text : None;

    std::string failure;
    const auto changed = [&](uint32_t code) {
        DiagChange c{code};
        DiagramChanged(&c);
        return true;
    };
    switch (route) {
    case Legend: {
        DiagLegend l;
        // Loaded first so that anything ReadRecord does not set keeps its present value. The
        // diagram gets l only after the block has been read.
        d->GetLegend(l);
        uint8_t bytes[DiagLegend::kSize];
        if (const char* e = ReadClipboardBlock(port, bytes, DiagLegend::kSize, nullptr, ClipLegend)) {
            failure = e;
            break;
        }
        ReadRecord(l, bytes);
        d->SetLegend(l);
        DiagObjRef ref;
        ref.Set(DOK_Legend, 0, 0);
        MarkObject(ref, false);
        return changed(DC_Legend);
    }
    case AxisBlock: {
        uint8_t bytes[Axis::kSize];
        if (const char* e = ReadClipboardBlock(port, bytes, Axis::kSize, nullptr, ClipAxis)) {
            failure = e;
            break;
        }
        // A temporary axis: a marked axis takes over only its format, otherwise the diagram
        // receives the axis itself through PutAxis.
        auto axis = std::make_unique<Axis>(d);
        ReadRecord(*axis, bytes);
        if (K == DOK_Axis)
            if (Axis* target = d->GetAxis(marked->index)) {
                target->CopyFormat(*axis);
                return changed(DC_AxisSettings);
            }
        // The first letter of the stored name decides the direction: R or Y gives 1, Z gives 2,
        // anything else or an empty name 0. The unsigned char cast is needed because toupper is
        // undefined for negative values.
        const char first = axis->name.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(axis->name[0])));
        const int dir = (first == 'R' || first == 'Y') ? 1 : first == 'Z' ? 2 : 0;
        // Ends one past the last group with an axis in this direction; gaps are not filled. Axes
        // in groups 0 and 2 give g = 3, none gives 0.
        int g = 0;
        for (int k = 0; k < d->Groups().Count(); ++k)
            if (d->GetAxisAt(dir, k))
                g = k + 1;
        AxisSpec axisDef;
        if (d->Type() == DT_2D)
            axisDef.InitDefault(dir, g);
        else
            axisDef.InitPlaced(dir, g);
        // The copied name belongs to the axis's old place, so it is replaced by the default name
        // for this direction and group.
        axis->SetName(axisDef.name);
        if (!d->PutAxis(dir, g, std::move(axis))) {
            failure = kAccessFailed;
            break;
        }
        DiagObjRef ref;
        // Axis indexes run through the three directions group by group: direction 1 in group 2 is
        // 1 + 3 * 2 = 7.
        ref.Set(DOK_Axis, dir + 3 * g, 0);
        MarkObject(ref, false);
        return changed(DC_AxesCreated);
    }
    case Data: {
        XtdClipbdFile stream(port, f);
        if (const char* e = stream.CheckOpen()) {
            failure = e;
            break;
        }
        if (f == ClipCurve) {
            // Held by the unique_ptr until it has been read without error, so a failed read frees
            // the curve; release then hands it to the diagram.
            auto c = std::make_unique<Curve>(2);
            if (ReadCurve(stream, 0, *c, nullptr, false, false)) {
                failure = kAccessFailed;
                break;
            }
            d->AppendCurve(c.release());
            DiagObjRef ref;
            ref.Set(DOK_Curve, d->CurveCount() - 1, 0);
            MarkObject(ref, false);
            return changed(DC_CurvesAdded);
        }
        Arry* arrays[3] = {};
        std::string title;
        if (ReadDataObject(stream, 0, ClipFormatEntryType(f), arrays, &title)) {
            // A failed read may have filled some of the arrays already. Those still null are
            // harmless to delete.
            for (Arry* a : arrays)
                delete a;
            failure = kAccessFailed;
            break;
        }
        // A marked curve gets the new data in place; without one, or if its index finds no curve,
        // a new curve is added.
        Curve* c = K == DOK_Curve ? d->GetCurve(marked->index) : nullptr;
        if (c) {
            c->SetData(arrays[0], arrays[1], arrays[2], true, true);
        } else {
            c = d->AddCurve(arrays[0], arrays[1], arrays[2], 1, true, true);
            if (c && d->Type() == DT_Contour)
                c->InitContour(0);
        }
        if (!c) {
            failure = kAccessFailed;
            break;
        }
        if (!title.empty())
            c->SetLegendText(title, 0);
        return changed(DC_CurvesAdded);
    }
    case Text: {
        std::string T = plain;
        if (!hasPlain) {
            // Without plain text the text is taken from the block of the clipboard's own format; a
            // block without text pastes as an empty string.
            NewStr block;
            if (const char* e = ReadClipboardBlock(port, nullptr, 0, &block, f)) {
                failure = e;
                break;
            }
            T = block.Text() ? block.Text() : "";
        }
        // A line break of rich text is backslash n.
        for (size_t p = 0; (p = T.find("\r\n", p)) != std::string::npos; p += 2)
            T.replace(p, 2, "\\n");
        // Must run before the new text is set, so the undo copy holds the old one. An empty old
        // text is not worth a copy.
        const auto saveIf = [&](const std::string& old) {
            if (!old.empty())
                d->SaveUndoCopy();
        };
        DiagObjRef ref;
        switch (K) {
        case DOK_Frame:
        case DOK_Box:
        case DOK_Title:
            saveIf(d->s.title);
            d->SetTitle(T);
            ref.Set(DOK_Title, 0, 0);
            MarkObject(ref, false);
            return changed(DC_Labels);
        case DOK_Legend: {
            DiagLegend l;
            d->GetLegend(l);
            saveIf(l.title);
            // Only the legend title is cut here, to 255 characters.
            l.title = T.substr(0, 255);
            d->SetLegend(l);
            return changed(DC_Legend);
        }
        case DOK_Axis:
        case DOK_AxisText: {
            Axis* a = d->GetAxis(marked->index);
            if (!a) {
                failure = kAccessFailed;
                break;
            }
            if (K == DOK_Axis)
                saveIf(a->text);
            a->SetText(T);
            ref.Set(DOK_AxisText, marked->index, 0);
            MarkObject(ref, false);
            return changed(DC_AxisSettings);
        }
        case DOK_Curve: {
            const int index = marked->index;
            Curve* c = d->GetCurve(index);
            if (!c)
                break;
            std::string s0, s2;
            c->GetTextString(0, s0);
            c->GetTextString(2, s2);
            // The first paste onto a curve fills text 0; once that is taken, text 2 is written and
            // overwritten by later pastes. Only text 2 can lose content, so only it is saved.
            const int i = s0.empty() ? 0 : 2;
            if (i == 2)
                saveIf(s2);
            uint8_t pos[16];
            // A copied curve text brings its position along. If the 16 bytes cannot be read, only
            // the string is set.
            if (f == ClipCurveText && !ReadClipboardBlock(port, pos, 16, nullptr, f))
                c->SetText(i, GetF64(pos), GetF64(pos + 8), T);
            else
                c->SetTextString(i, T);
            ref.Set(DOK_CurveText, index, i);
            MarkObject(ref, false);
            return changed(DC_CurveTexts);
        }
        case DOK_CurveText: {
            Curve* c = d->GetCurve(marked->index);
            if (!c)
                break;
            c->SetTextString(marked->sub, T);
            return changed(DC_CurveTexts);
        }
        case DOK_Caption:
            saveIf(d->s.caption);
            d->SetCaption(T);
            return changed(DC_Labels);
        default: break;
        }
        // The breaks above leave just the inner switch; this one takes them on to the error
        // message.
        break;
    }
    case None: break;
    }
    if (showErrors) {
        // Routes that failed without a text of their own, and pastes without a route, get a
        // general message depending on whether any usable format was found.
        if (failure.empty())
            failure = f < 0 ? "Kein geeignetes Datenformat!"
                            : std::string(ClipFormatTitle(f)) + " können hier nicht eingefügt werden!";
        ShowPasteError(failure, "Fehler beim Einfügen");
    }
    return false;
}
