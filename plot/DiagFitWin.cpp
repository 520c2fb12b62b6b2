/*
 * Keeps the curves of a fit in slots, moves them in and out of one diagram and paints that diagram
 * through a cached picture. A slot's state decides who owns its curve, and its rank, counted over
 * the shown slots, is the link to the diagram's own curve numbering. A curve is first set, which
 * leaves it hidden, then shown, and appears on screen after a refresh. Changes mark the picture
 * stale, and the next paint rebuilds it. The window's drawingStopped flag, set during setup and by
 * severe drawing errors, blocks painting.
 */
#include "plot/DiagFitWin.h"

#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "diagram/DiagramPainter.h"

namespace {

// Symbol codes of the two symbol styles.
constexpr int kSquareSymbol = 14, kCrossSymbol = 21;

}  // namespace

DiagFitWin::DiagFitWin(DiagPrnWin& window, DiagImagePort& image) : prn_(window), image_(image) {}

DiagFitWin::~DiagFitWin()
{
    image_.ReleaseImage();
    // Only hidden curves are deleted here. Shown ones belong to the diagram, and deleting them too
    // would free them twice.
    for (int i = 0; i < kSlots; ++i)
        if (state_[i] == Hidden)
            delete curves_[i];
}

void DiagFitWin::Setup()
{
    // A fresh 2D diagram with its centred axis texts, X and Y of group 0 and
    // the narrow title distance; no slot holds a curve yet.
    prn_.ChangeType(DT_2D);
    prn_.drawingStopped = true;
}

int DiagFitWin::Rank(int slot) const
{
    // With slots 0, 2 and 5 shown, slot 2 has rank 1 and slot 5 rank 2. For a hidden slot the
    // result is the place where its curve would be inserted. This holds only while the diagram's
    // curves are exactly the shown slots in slot order.
    int rank = 0;
    for (int j = 0; j < slot && j < kSlots; ++j)
        if (state_[j] == Shown)
            ++rank;
    return rank;
}

int DiagFitWin::SlotOfRank(int rank) const
{
    // The state must be tested as well, because a hidden slot has the same rank as the next shown
    // one. A rank past the last shown curve gives -1.
    for (int i = 0; i < kSlots; ++i)
        if (state_[i] == Shown && Rank(i) == rank)
            return i;
    return -1;
}

Curve* DiagFitWin::SetModelCurve(int slot, Arry* x, Arry* y, int colorNumber)
{
    if (!ValidSlot(slot))
        return nullptr;
    // Painting is blocked while the slot changes hands. The former value is restored at the end
    // instead of false, so a window that was already stopped stays stopped.
    const bool stopped = prn_.drawingStopped;
    prn_.drawingStopped = true;
    // Hiding first brings a shown curve back into the slot's ownership, so the one delete below
    // serves both cases and the diagram keeps no pointer to a deleted curve.
    ShowModelCurve(slot, false);
    if (state_[slot] == Hidden)
        delete curves_[slot];
    curves_[slot] = nullptr;
    state_[slot] = Empty;
    // A missing array leaves the slot empty and the result null, which is also the way to clear a
    // slot.
    if (x && y) {
        auto* c = new Curve(2);
        c->SetData(x, y, nullptr, false, false);
        c->SetColor(colorNumber);
        c->SetAreaColor(3, PageMapping::kNone);
        curves_[slot] = c;
        state_[slot] = Hidden;
    }
    prn_.drawingStopped = stopped;
    return curves_[slot];
}

Curve* DiagFitWin::ShowModelCurve(int slot, bool show)
{
    if (!ValidSlot(slot))
        return nullptr;
    // The rank depends only on the slots before this one, so it is the right index both for
    // inserting and for detaching.
    const int rank = Rank(slot);
    if (show && state_[slot] == Hidden) {
        FitDiagram().InsertCurve(curves_[slot], rank);
        state_[slot] = Shown;
    } else if (!show && state_[slot] == Shown) {
        if (Curve* c = FitDiagram().DetachCurve(rank))
            curves_[slot] = c;
        state_[slot] = Hidden;
    }
    return curves_[slot];
}

Curve* DiagFitWin::GetModelCurve(int slot) const
{
    if (!ValidSlot(slot))
        return nullptr;
    // A shown curve is fetched from the diagram by rank, a hidden one from the slot itself.
    if (state_[slot] == Shown)
        return FitDiagram().GetCurve(Rank(slot));
    return curves_[slot];
}

int DiagFitWin::SetModelCurveStyle(int style, int slot)
{
    if (!ValidSlot(slot))
        return -1;
    Curve* c = GetModelCurve(slot);
    if (!c)
        return -1;
    // The previous style is read back from the symbol, so this must come before the switch
    // overwrites it.
    const int previous = c->style.symbol == kSquareSymbol ? 1 : c->style.symbol == kCrossSymbol ? 2 : 0;
    switch (style) {
    case 0:
        c->SetSymbol(0, 0);
        c->SetLineStyle(LineStyle());
        c->ShowLine(true);
        break;
    case 1:
        c->SetSymbol(kSquareSymbol, 30);
        c->ShowLine(false);
        break;
    case 2:
        c->SetSymbol(kCrossSymbol, 50);
        c->ShowLine(false);
        break;
    default: return previous;
    }
    // Reached only for styles 0 to 2. The curve may be part of the picture, so a plain repaint
    // would still show the old style.
    imageStale_ = true;
    prn_.Window().Invalidate(true);
    return previous;
}

void DiagFitWin::Refresh(bool force)
{
    if (force)
        imageStale_ = true;
    prn_.Window().Invalidate(!image_.HasImage() || imageStale_);
}

uint32_t DiagFitWin::LayoutSideMask() const
{
    uint32_t m = 0;
    for (int i = 0; i < 4; ++i) {
        // Bits 0 and 1 stand for X and Y of group 0, bits 2 and 3 for X and Y of group 1. A bit is
        // set when that axis is absent, hidden or without text; with only the two group 0 axes,
        // both visible and titled, the mask is 4 + 8 = 12.
        const Axis* a = FitDiagram().GetAxisAt(i % 2, i / 2);
        const bool hidden = a && a->type < AT_Linear && (a->lineFlags & 1);
        if (!a || hidden || a->text.empty())
            m |= 1u << i;
    }
    return m;
}

DiagError DiagFitWin::DrawSlots(bool statics)
{
    DiagError worst;
    for (int i = 0; i < kSlots; ++i) {
        if (state_[i] != Shown || IsStatic(i) != statics)
            continue;
        // Errors are merged so that the worst one is returned. From severity 3 on the remaining
        // slots are not tried.
        worst.Merge(DrawDiagramCurve(FitDiagram(), &prn_.Window().OwnerPage(), Rank(i), false));
        if (worst.Severity() >= 3)
            break;
    }
    return worst;
}

bool DiagFitWin::PaintCached(DrawSurface* dc, const DevRect& r, const DevRect& u, bool useCache)
{
    DiagWindow& w = prn_.Window();
    Diagram& d = FitDiagram();
    bool result = true;
    w.Page().SetDevice(dc);
    // Every way out goes through here: the canvas gives up its device objects while the device is
    // still set, and then the page lets go of the device.
    auto finish = [&] {
        w.Page().Canvas().ReleaseDCObjects();
        w.Page().SetDevice(nullptr);
        return result;
    };
    // The mapping is set up again after each change of device below, since drawing relies on the
    // page being mapped to the current one.
    auto mapPage = [&] {
        if (!w.Page().SetupPage(r, nullptr))
            return false;
        w.Page().Mapping().FitAspect();
        return true;
    };
    if (prn_.drawingStopped || !mapPage()) {
        if (useCache && prn_.drawingStopped && dc) {
            dc->SetBrush(kStoppedGrey);
            dc->FillRect(u.left, u.top, u.right, u.bottom);
        }
        return finish();
    }
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    bool valid = image_.HasImage() && !imageStale_;
    // The picture lacks the dynamic curves. Without the cache they are not drawn on top, so the
    // picture will do only when no dynamic slot is shown.
    if (!useCache && valid)
        for (int i = 0; i < kSlots; ++i)
            if (state_[i] == Shown && !IsStatic(i))
                valid = false;
    bool blit = false;
    if (valid) {
        int32_t iw = 0, ih = 0;
        if (image_.ImageSize(iw, ih) && iw == width && ih == height)
            blit = true;
        else {
            // A picture of another size is released, because BeginImage makes a new one only when
            // there is none.
            image_.ReleaseImage();
            valid = false;
        }
    }
    if (!valid) {
        if (!(prn_.options & DPO_LayoutByHand)) {
            w.Page().AutoLayout(d, 0, static_cast<int>(LayoutSideMask()));
            ReloadLayoutDialog();
        }
        DiagError error;
        if (!useCache) {
            error = DrawDiagram(d, &w.Page(), 0, false);
        } else {
            DrawSurface* pic = image_.BeginImage(width, height);
            if (!pic) {
                // Without a picture the diagram is drawn whole on the paint.
                error = DrawDiagram(d, &w.Page(), 0, false);
            } else {
                w.Page().SetDevice(pic);
                mapPage();
                w.Page().Canvas().SetFillColor(w.Page().Settings().GetColor(0));
                w.Page().Canvas().SetFillColor(w.Page().Settings().paperColor);
                pic->FillRect(r.left, r.top, r.right, r.bottom);
                // The -1 leaves the curves out, unlike the 0 of the full drawing. DrawSlots then
                // adds the static ones.
                error = DrawDiagram(d, &w.Page(), -1, false);
                if (error.Severity() < 3)
                    error.Merge(DrawSlots(true));
                w.Page().Canvas().ReleaseDCObjects();
                image_.EndImage();
            }
            // Severity 1 is still accepted and copied. From 2 on the picture stays stale, so the
            // next paint tries again.
            imageStale_ = !pic || error.Severity() >= 2;
            blit = pic && error.Severity() < 2;
            // Back to the paint's own surface, where the dynamic curves are drawn directly.
            w.Page().SetDevice(dc);
            mapPage();
        }
        // From severity 3 on, later cached paints only fill the area grey until the flag is
        // cleared.
        prn_.drawingStopped = error.Severity() >= 3;
        if (error.Severity() != 0)
            ShowPaintError(error.GetText(), kDrawErrorCaption);
    }
    if (blit && dc)
        image_.Blit(*dc, u);
    if (!prn_.drawingStopped) {
        if (useCache) {
            // Runs at each cached paint, whether or not the picture was rebuilt. Errors here do
            // not stop the window; a severe one is passed on through the return value.
            const DiagError error = DrawSlots(false);
            if (error.Severity() != 0)
                ShowPaintError(error.GetText(), kModelErrorCaption);
            result = error.Severity() < 3;
        }
        w.RedrawTracker(dc);
    }
    return finish();
}

void DiagFitWin::DeleteMarked()
{
    DiagWindow& w = prn_.Window();
    const DiagObjRef* marked = w.GetMarkedObject();
    if (!marked)
        return;
    const int32_t kind = marked->kind;
    int first = 0, last = 0;
    switch (kind) {
    case DOK_Frame: return;
    case DOK_Box:
        // Marking the whole data area means all curves. Without curves last is -1 and the loop
        // does not run.
        last = FitDiagram().CurveCount() - 1;
        break;
    case DOK_Curve:
    case DOK_Polynomial: first = last = marked->index; break;
    default: w.DeleteMarkedObject(); return;
    }
    bool hidden = false;
    // Runs downwards because hiding a curve lowers the rank of those after it. Going upwards with
    // three curves, hiding rank 0 would turn rank 2 into 1 and the former rank 1 would be skipped.
    for (int i = last; i >= first; --i) {
        const int slot = SlotOfRank(i);
        if (slot >= 0 && QueryCurveAction(1, slot)) {
            ShowModelCurve(slot, false);
            hidden = true;
        }
    }
    if (!hidden)
        return;
    // A hidden curve's marking is gone with it; the data area keeps its own.
    if (kind != DOK_Box)
        w.Tracker().Reset();
    FitDiagram().FitAllAxes(!(prn_.options & DPO_ExactLimits));
    imageStale_ = true;
    w.Invalidate(true);
    RefreshDialogs();
}

const char* DiagFitWin::CutMarked(ClipboardPort& port)
{
    // The copy comes first, so when it fails nothing is removed.
    if (const char* error = prn_.Window().CopyMarkedObject(port))
        return error;
    DeleteMarked();
    return nullptr;
}

const char* DiagFitWin::PasteRefusal(int32_t format)
{
    switch (format) {
    case ClipCurve:
    case ClipDiagram:
    case ClipPlot:
    case ClipPolynomial: return kPasteRefusal;
    default: return nullptr;
    }
}

bool DiagFitWin::Paste(ClipboardPort& port, bool report)
{
    if (PasteRefusal(GetPastableClipFormat(port))) {
        if (report)
            ShowErrorBox(kPasteRefusal);
        return false;
    }
    return prn_.Window().PasteIntoDiagram(port, report);
}

bool DiagFitWin::EnablePaste(ClipboardPort& port)
{
    // Only a polynomial disables the command here. For the other refused formats the window
    // decides, and Paste turns them down itself.
    if (GetPastableClipFormat(port) == ClipPolynomial)
        return false;
    return prn_.Window().EnablePaste(port);
}

void DiagFitWin::DiagramChanged(const DiagChange* c)
{
    // A null change carries no details but still makes the picture stale.
    if (c) {
        if (c->Kind() == DC_Layout)
            prn_.SetOptions(DPO_LayoutByHand, true);
        if (c->word & DC_UserLimits)
            prn_.SetOptions(DPO_FixedLimits, true);
        RefreshDialogFor(*c);
    }
    imageStale_ = true;
    prn_.Window().Invalidate(true);
}
