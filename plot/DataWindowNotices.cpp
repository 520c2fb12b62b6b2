// The data view's caption, legend, curve-style switches, its reaction to
// changes of its diagram and to the client's notices, and the commands that
// hide, show or zoom: deleting, pasting and dropping sets, the rectangle.
#include <algorithm>

#include "data/ClipFormat.h"
#include "data/DataSetStore.h"
#include "data/MoveRecord.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/CurveLayoutOps.h"
#include "diagram/DiagramLegend.h"
#include "plot/DataWindow.h"
#include "diagram/DiagObjRef.h"

namespace {

// Composes the caption, switches legend and curve styles, and answers changes that come from the
// diagram, the client or the user's commands. Notice dispatches the client's codes, while
// DiagramChanged carries edits of the diagram back to the sets and the host. Without own settings
// a style change takes a round trip: it is written to the set's layout, the host notifies the
// windows, and notice 8 brings it to the curves through SetDisplayChanged. With own settings it
// stays in this view's word. Commands that show or hide sets change the words first and then call
// Rebuild and Redraw.
QuelmoData* NoticeNextSet(const QuelmoData* set)
{
    return static_cast<QuelmoData*>(set->next);
}

// The text up to "%s" (or the whole) with "%%" as "%"; pos receives the
// place after "%s", npos without one.
std::string OwnTitlePart(const std::string& own, size_t from, size_t& pos)
{
    std::string out;
    pos = std::string::npos;
    for (size_t i = from; i < own.size(); ++i) {
        // For "A 100%% %s b" the first call gives "A 100% " and position 10, the second the rest "
        // b". A percent sign before another character, or at the end, is copied as it is.
        if (own[i] == '%' && i + 1 < own.size()) {
            if (own[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // The placeholder counts only in the first call, which starts at 0. A second "%s" in
            // the rest stays in the caption as plain text.
            if (own[i + 1] == 's' && from == 0) {
                pos = i + 2;
                return out;
            }
        }
        out += own[i];
    }
    return out;
}

// The first n characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(const std::string& text, uint32_t n)
{
    size_t end = 0;
    for (uint32_t k = 0; end < text.size() && k < n; ++k) {
        ++end;
        // Continuation bytes of UTF-8 have the form 10xxxxxx and are taken along with their lead
        // byte. The first character of "äb" thus covers two bytes, and no character is cut in
        // half.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::string SetNumber(int32_t n)
{
    return "D" + std::to_string(n + 1);
}

} // namespace

// One set, index 2 with title T, and the own title "Plot %s!" give "Plot D3: T!".
bool ComposeDataViewTitle(const std::string* ownTitle, bool fromUser, const std::vector<int32_t>& shown,
                          const std::string& singleTitle, std::string& out)
{
    std::string rest;
    if (ownTitle) {
        size_t after = 0;
        out = OwnTitlePart(*ownTitle, 0, after);
        // A title without a place for the numbers is complete already; out holds it with "%%"
        // resolved, and it is handed on only for a user's change.
        if (after == std::string::npos)
            return fromUser;
        size_t unused = 0;
        rest = OwnTitlePart(*ownTitle, after, unused);
    } else {
        out = DataWindow::kBaseTitle;
    }
    // Runs of consecutive sets are shortened to their ends.
    for (size_t k = 0; k < shown.size() && out.size() < 200;) {
        size_t e = k;
        while (e + 1 < shown.size() && shown[e + 1] == shown[e] + 1)
            ++e;
        // The sets {0, 1, 2, 4, 6, 7} become "D1 - D3, D5, D7, D8": a run of two is listed with a
        // comma, from three on with a dash.
        out += (k == 0 ? "" : ", ") + SetNumber(shown[k]);
        if (e == k + 1 && out.size() < 200)
            out += ", " + SetNumber(shown[e]);
        else if (e > k + 1 && out.size() < 200)
            out += " - " + SetNumber(shown[e]);
        k = e + 1;
    }
    if (shown.size() == 1 && !singleTitle.empty())
        out += ": " + singleTitle;
    out += rest;
    return true;
}

void DataWindow::UpdateTitle(bool fromUser)
{
    std::vector<int32_t> shown;
    std::string single;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i)
        if (IsShown(i) && set->GetShapeKind() > 0) {
            shown.push_back(static_cast<int32_t>(i));
            // Ends up as the title of the last shown set, which is the right one in the single
            // case where it is used.
            single = set->Title();
        }
    std::string caption;
    const bool own = (window_.options & DVO_OwnTitle) != 0;
    if (ComposeDataViewTitle(own ? &ownTitle_ : nullptr, fromUser, shown, single, caption))
        host_.SetCaption(caption);
}

// An empty text returns to the automatic caption. The option bit is changed before UpdateTitle in
// both branches because that method reads it; the stored own title is left alone.
void DataWindow::SetTitle(const std::string& text)
{
    if (text.empty()) {
        window_.options &= ~DVO_OwnTitle;
        UpdateTitle(false);
        return;
    }
    window_.options |= DVO_OwnTitle;
    ownTitle_ = FirstCharacters(text, kOwnTitleSize);
    // Passing true lets a title without "%s" reach the caption; later calls from Rebuild pass
    // false and leave it there.
    UpdateTitle(true);
}

void DataWindow::TakeStoredTitle(const std::string& text)
{
    // The text goes to the caption unexpanded, so a "%s" in it is shown until UpdateTitle next
    // composes the caption.
    ownTitle_ = FirstCharacters(text, kOwnTitleSize);
    host_.SetCaption(ownTitle_);
}

// ---- legend and curve styles

void DataWindow::ToggleLegend()
{
    Diagram& d = diagram();
    // An automatic legend that is still hidden is given its place before it appears; a visible one
    // stays where it is.
    if ((window_.options & DVO_AutoLegend) && !d.ShowLegend(-1))
        d.SetLegendPos(0.995, 0.995, 0x50);
    // From here on Rebuild no longer decides about the legend by the number of curves.
    window_.options &= ~DVO_AutoLegend;
    d.ShowLegend(2);
    Redraw();
    host_.MarkModified();
}

// Without keep the legend is just put in its standard place and remains automatic. With keep it
// passes to the user's control where it stands.
void DataWindow::FreezeLegend(bool keep)
{
    if (!(window_.options & DVO_AutoLegend))
        return;
    Diagram& d = diagram();
    if (!keep) {
        d.SetLegendPos(0.995, 0.995, 0x50);
        return;
    }
    window_.options &= ~DVO_AutoLegend;
    DiagRect r;
    // Turns the anchored place into a free one: the top left corner as fractions of the diagram
    // box, with no anchor bits. A box from 0.1 with width 0.8 and a legend starting at 0.7 give
    // (0.7 - 0.1) / 0.8 = 0.75.
    if (d.ShowLegend(-1) && (d.s.legendFlags & 0x50) == 0x50 && DiagramLegend::GetLegendRect(d, r))
        d.SetLegendPos((r.x0 - d.s.boxX) / d.s.boxWidth, (r.y1 - d.s.boxY) / d.s.boxHeight, 0);
}

bool DataWindow::ConvertedLegendPos(const Diagram& into, double& x, double& y, uint16_t& anchor)
{
    Diagram& d = diagram();
    if (!d.ShowLegend(-1))
        return false;
    // These values stand if the legend is not anchored with both bits of 0x50 or its rectangle
    // cannot be had.
    x = d.s.legendX;
    y = d.s.legendY;
    anchor = d.s.legendFlags & 0xF0;
    DiagRect r;
    if ((d.s.legendFlags & 0x50) == 0x50 && DiagramLegend::GetLegendRect(d, r)) {
        // The rectangle kept on the page, its top left corner relative to
        // the copy's box.
        const double width = r.x1 - r.x0, height = r.y1 - r.y0;
        // Keeps the legend within the unit page: a width of 0.3 at x 0.8 moves to 0.7. One wider
        // than the page starts at 0.
        const double left = std::max(std::min(r.x0, 1 - width), 0.0);
        // The same for the height, measured from the top edge: a height of 0.2 with its top at 0.1
        // is raised to 0.2.
        const double top = std::min(std::max(r.y1, height), 1.0);
        // The division uses the copy's box, since the copy may place its diagram differently from
        // this view.
        x = (left - into.s.boxX) / into.s.boxWidth;
        y = (top - into.s.boxY) / into.s.boxHeight;
        anchor = 0;
    }
    return true;
}

// The mark holds a curve index, which SetOfCurve turns into a store index. The frame, the box and
// other marked objects give -1.
int32_t DataWindow::FindMarkedCurveSet()
{
    const DiagObjRef* marked = window_.Window().GetMarkedObject();
    if (!marked || marked->kind != DOK_Curve)
        return -1;
    return SetOfCurve(marked->index);
}

bool DataWindow::CurveStyleChecked(uint32_t bit)
{
    const int32_t n = FindMarkedCurveSet();
    return n >= 0 && (Word(static_cast<uint32_t>(n)) & bit) != 0;
}

void DataWindow::ToggleCurveStyle(uint32_t bit)
{
    const int32_t n = FindMarkedCurveSet();
    if (n < 0)
        return;
    if (Own()) {
        // The flipped bit stays in this view. SetDisplayChanged leaves the word alone with own
        // settings and just restyles the curves.
        WordAt(static_cast<uint32_t>(n)) ^= bit;
        SetDisplayChanged(n);
    } else {
        QuelmoData* set = SetAt(static_cast<uint32_t>(n));
        // The new state is worked out from the word but written to the set's layout. The word
        // itself follows when the notice below comes back to this view.
        const bool on = !(Word(static_cast<uint32_t>(n)) & bit);
        if (bit == PSW_Line)
            set->ShowLine(on);
        else if (bit == PSW_Symbols)
            set->ShowSymbols(on);
        else
            set->ShowDataLabels(on);
        host_.NotifyDisplayChanged(n);
    }
    host_.MarkModified();
}

void DataWindow::ToggleOwnSettings()
{
    // Switching on needs no redraw: the words already hold the style last taken from the layouts
    // and simply stop following them.
    if (!Own()) {
        window_.options |= DVO_OwnSettings;
        host_.MarkModified();
        return;
    }
    // Leaving own settings replaces the view's styles by those of the sets, hence the question. A
    // refusal keeps everything as it was.
    if (!host_.AskYesNo("Alle lokalen Einstellungen zur Kurvendarstellung überschreiben?", host_.Caption()))
        return;
    window_.options &= ~DVO_OwnSettings;
    const bool differs = Refresh(window_.drawingStopped ? 0 : 1);
    if (window_.drawingStopped)
        Rebuild();
    else if (differs)
        ApplyCurveStyles();
    Redraw();
    host_.MarkModified();
}

// Handles style, legend and layout changes; other kinds and a null change are ignored. The curves
// are paired with the shown sets by counting, as in ApplyCurveStyles.
void DataWindow::DiagramChanged(const DiagChange* change)
{
    if (!change)
        return;
    const uint32_t kind = change->Kind();
    if (kind != DC_CurveStyles && kind != DC_Legend && kind != DC_Layout)
        return;
    Diagram& d = diagram();
    bool layoutTaken = false;
    int ci = 0;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i) {
        if (!IsShown(i) || set->GetShapeKind() <= 0)
            continue;
        Curve* c = d.GetCurve(ci++);
        if (!c)
            break;
        if (kind == DC_CurveStyles) {
            if (Own())
                continue;
            LayoutFromCurve(*set, *c);
            set->SetDataLabelParams(c->GetDataLabelParams());
            layoutTaken = true;
        } else if (kind == DC_Legend) {
            // A legend edited by the user must stay where it is. In later rounds of the loop the
            // call returns at once because the automatic bit is gone.
            FreezeLegend(true);
            const std::string name = c->legend.text;
            // A legend text that differs from the set's title was edited in the diagram, so it
            // becomes the name of the set.
            if (name != set->Title()) {
                host_.SetSetName(static_cast<int32_t>(i), name);
                host_.SelectSet(static_cast<int32_t>(i), true);
            }
        } else {
            window_.options |= DPO_LayoutByHand;
        }
        host_.MarkModified();
    }
    // Sent after the loop, not within it: the notice comes back as notice 8 and restyles the
    // curves from the sets, which would overwrite curves whose changes have not been read yet.
    if (layoutTaken)
        host_.NotifyDisplayChanged(-1);
    if (!Own())
        host_.SetViewPalette(window_.Window().Page().Settings().Palette());
}

// ---- the client's notices

bool DataWindow::ShowsFlaggedSets(uint32_t bits, int options)
{
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i) {
        const bool shown = IsShown(i) && set->GetShapeKind() > 0;
        if (set->flags & bits) {
            if (!shown)
                return false;
        } else if ((options & 2) && shown) {
            return false;
        }
    }
    return true;
}

// Returns the number of shown sets if a text changed, otherwise 0. Notice 3 compares it with 1,
// because the caption carries a set's title only when that set is shown alone.
int DataWindow::UpdateLegendTexts(bool fromMoves)
{
    Diagram& d = diagram();
    bool changed = false;
    int shown = 0, ci = 0;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i) {
        if (!IsShown(i) || set->GetShapeKind() <= 0)
            continue;
        ++shown;
        Curve* c = d.GetCurve(ci++);
        // A missing curve does not end the loop, so the returned number still covers all shown
        // sets.
        if (!c)
            continue;
        const bool due = fromMoves ? (Word(i) & PSW_Moved) != 0 : (set->flags & CSF_NameChanged) != 0;
        if (!due)
            continue;
        c->SetLegendText(*set->Title() ? std::string(set->Title()) : SetNumber(static_cast<int32_t>(i)), 2);
        changed = true;
    }
    if (!changed)
        return 0;
    host_.RefreshDialogs();
    if (d.ShowLegend(-1))
        Redraw();
    return shown;
}

// Only code 5 gives an answer; for the other codes the result is false and says nothing about
// success.
bool DataWindow::Notice(int code, int32_t a, int64_t b, const MoveRecord* move)
{
    switch (code) {
    case 0:
        Redraw();
        return false;
    case 1: {
        // Limits fixed by the user or by a zoom are not refitted when data change.
        if (window_.options & DPO_FixedLimits)
            return false;
        uint32_t i = 0;
        for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i)
            if (IsShown(i) && (set->flags & kDataViewMarkFlag)) {
                window_.FitAxes(true);
                Redraw();
                break;
            }
        return false;
    }
    case 2: {
        UpdateTypeCommand();
        uint32_t i = 0;
        for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i)
            if (IsShown(i) && (set->flags & DSF_Changed)) {
                // One rebuild covers all changed sets. It redraws by itself, since BuildPass asks
                // for that when it builds a curve from a changed set.
                Rebuild();
                break;
            }
        return false;
    }
    case 3:
        if (UpdateLegendTexts(false) == 1)
            UpdateTitle(false);
        return false;
    case 4:
        if (b >= 0 && b < StoreCount() && IsShown(static_cast<uint32_t>(b)))
            window_.drawingStopped = a == 0;
        return false;
    case 5:
        return ShowsFlaggedSets(static_cast<uint32_t>(a), static_cast<int>(b));
    case 7:
        if (!Own() && window_.Window().Page().Settings().SetPalette(&host_.ClientPalette()))
            Redraw();
        return false;
    case 8:
        if (!Own())
            SetDisplayChanged(a);
        return false;
    case 9: {
        if (!move)
            return false;
        // Old marks are cleared first, so that after AdjustWords the moved bits stem from this
        // move alone and UpdateLegendTexts renames just those sets.
        SetAllFlags(PSW_Moved, 0);
        const bool moved = AdjustWords(*move);
        // A deleted shown set leaves curves over arrays that are gone: the
        // view rebuilds then as well.
        if (moved || CountFlag(PSW_Selected) != static_cast<uint32_t>(diagram().CurveCount())) {
            UpdateLegendTexts(true);
            Rebuild();
            Redraw();
            host_.RefreshDialogs();
        }
        return false;
    }
    default:
        return false;
    }
}

// ---- commands on the marked object and the sets

void DataWindow::DeleteMarked()
{
    DiagWindow& w = window_.Window();
    const DiagObjRef* marked = w.GetMarkedObject();
    if (!marked)
        return;
    host_.MarkModified();
    // Deleting in a data view means hiding: the frame or box hides all sets, a curve hides its
    // own, and the data stay in the store. Other objects are left to the window, without a
    // rebuild.
    if (marked->kind == DOK_Frame || marked->kind == DOK_Box) {
        HideAll();
    } else if (marked->kind == DOK_Curve) {
        // The index is resolved while the words still match the curves; clearing the bit first
        // would shift the count.
        const int32_t n = SetOfCurve(marked->index);
        if (n < 0)
            return;
        WordAt(static_cast<uint32_t>(n)) &= ~PSW_Selected;
    } else {
        w.DeleteMarkedObject();
        return;
    }
    // Tracking ends before Rebuild deletes the curves it may refer to.
    w.CancelTracking(2);
    Rebuild();
    Redraw();
}

// The view is rebuilt and redrawn even if the set was refused, but marked as modified only if it
// was taken.
const char* DataWindow::PasteSet(int32_t n)
{
    const bool taken = ShowSet(n);
    if (taken)
        host_.MarkModified();
    Rebuild();
    Redraw();
    return taken ? nullptr : "Der Datensatz in der Zwischenablage ist nicht in Datenansichten darstellbar!";
}

// A set's raw data are refused as well, because the view plots sets of the store and has no place
// for data of its own.
const char* DataWindow::PasteRefusal(int32_t format)
{
    switch (format) {
    case ClipCurve:
    case ClipDiagram:
    case ClipPlot:
    case ClipPolynomial:
    case ClipArray: return "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!";
    case ClipDataSet: return "Datenansichten können nur Datensatz-Objekte darstellen!";
    default: return nullptr;
    }
}

const char* DataWindow::DropSets(const std::vector<int32_t>& sets)
{
    size_t taken = 0;
    for (int32_t n : sets)
        if (ShowSet(n))
            ++taken;
    host_.MarkModified();
    Rebuild();
    Redraw();
    if (taken == 0)
        return "Der oder die übergebenen Datensätze sind nicht in Datenansichten darstellbar!";
    if (taken < sets.size())
        return "Nicht alle übergebenen Datensätze sind in Datenansichten darstellbar!";
    return nullptr;
}

void DataWindow::ShowImportedSets()
{
    bool any = false;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NoticeNextSet(set), ++i) {
        const int kind = set->GetShapeKind();
        // Kinds below 2 are passed over, since BuildPass would drop them again.
        if (!(set->flags & CSF_Imported) || kind < 2)
            continue;
        // Imported sets that were shown already lead to a rebuild too, but do not mark the view as
        // modified.
        any = true;
        if (!IsShown(i)) {
            ShowWord(i);
            host_.MarkModified();
        }
    }
    if (any) {
        Rebuild();
        Redraw();
    }
}

void DataWindow::ZoomToSelection(bool exact)
{
    Diagram& d = diagram();
    DiagWindow& w = window_.Window();
    // Only a 3D diagram has a third direction to zoom; 2D and contour diagrams use X and Y.
    for (int dir = d.Type() == DT_3D ? 2 : 1; dir >= 0; --dir) {
        double range[2];
        Axis* a = w.SelectionToAxisRange(dir, range);
        // A direction without an axis range for the rectangle is skipped and keeps its limits.
        if (!a)
            continue;
        if (exact) {
            a->SetLimits(range[0], range[1], 0);
        } else {
            // The range is handed to the axis for fitting, whereas the exact zoom sets its two
            // ends as the limits. Fitting X is followed by a renewal of the date format.
            a->FitRange(range[0], range[1], true);
            if (dir == 0)
                window_.ApplyDateFormat();
        }
        // Keeps the zoom: Rebuild and notice 1 no longer fit the axes while this bit is set, and
        // the automatic choice of type rests as well.
        window_.options |= DPO_FixedLimits;
        DiagChange c{DC_AxisSettings | DC_RefreshDialog};
        w.DiagramChanged(&c);
    }
}
