// The printable diagram window's logic: options, axes, the axis service and
// the printed page.
#include "plot/DiagPrnWin.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "diagram/Axis.h"
#include "diagram/DiagramDefaults.h"
#include "diagram/DiagramPainter.h"

namespace {

// The position in the table is the dialog kind, so the order must follow the SDK_ values. Each
// text needs exactly one %s, because the caption is formatted with the title as its only argument.
constexpr const char* kCaptionFormats[SDK_Count] = {
    "Symbole und Kurven-Stile (%s)", "Diagrammlayout (%s)", "Legende (%s)", "Achsenteilung (%s)", "Polynom (%s)",
};

// The interval count |(hi - lo) / step|; 0 (automatic) when it is no
// usable number.
int IntervalCount(double lo, double hi, double step)
{
    // From 0 to 10 with step 3 gives 3.33 and so 3 intervals; the order of the limits does not
    // matter. A zero step gives infinity or NaN. The negated comparison catches both, where a
    // plain >= would let NaN through to the cast.
    const double n = std::fabs((hi - lo) / step);
    if (!(n < std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(n);
}

constexpr uint32_t kAxesChanged = DC_AxisSettings | DC_RefreshDialog;

}  // namespace

const char* SettingsDialogCaptionFormat(int kind)
{
    // An unknown kind yields the title alone.
    return kind >= 0 && kind < SDK_Count ? kCaptionFormats[kind] : "%s";
}

std::string SettingsDialogCaption(int kind, const std::string& title)
{
    // snprintf cuts a long title to the buffer and still terminates it.
    char caption[300];
    std::snprintf(caption, sizeof caption, SettingsDialogCaptionFormat(kind), title.c_str());
    return caption;
}

int32_t PackDialogPos(int32_t x, int32_t y)
{
    // x goes into the upper 16 bits and y into the lower. Without the mask the sign bits of a
    // negative y would overwrite x. Position (100, -5) becomes 0x0064FFFB. Both values must fit
    // into 16 signed bits.
    return static_cast<int32_t>(static_cast<uint32_t>(x) << 16 | (static_cast<uint32_t>(y) & 0xFFFFu));
}

void UnpackDialogPos(int32_t packed, int32_t& x, int32_t& y)
{
    // The signed shift restores the sign of x and the int16_t cast that of y, so 0x0064FFFB gives
    // 100 and -5 again.
    x = packed >> 16;
    y = static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFFu);
}

void ClampDialogPos(int32_t& x, int32_t& y, int32_t w, int32_t sw, int32_t sh, int32_t ch)
{
    // At least an eighth of the dialog's width stays on the screen at either side. With w = 400
    // and sw = 1000, b is 50: x = -380 becomes -350 and x = 980 becomes 950.
    const int32_t b = w / 8;
    if (x + w < b)
        x = b - w;
    else if (x > sw - b)
        x = sw - b;
    if (y > sh - ch)
        y = sh - ch;
    // Tested after the lower edge so that the top wins: when sh is smaller than ch, the step above
    // makes y negative.
    if (y < 0)
        y = 0;
}

DiagPrnWin::DiagPrnWin(DiagWindow& window) : window_(window)
{
    // The window only points to the diagram, which is a member here; the destructor takes the
    // pointer back.
    window_.SetCurrentDiagram(&diagram);
    diagram.KeepUndoCopy(false);
    diagram.SetLegendPos(0.7, 0.95, 0);
    window_.Page().Settings().SetStretchMode(true);
}

DiagPrnWin::~DiagPrnWin()
{
    diagram.Clear();
    // The diagram dies with this object, so the window must not keep its address.
    window_.SetCurrentDiagram(nullptr);
}

void DiagPrnWin::Notify(uint32_t change)
{
    // The change lives on the stack for this call only, so a receiver must not keep the pointer.
    DiagChange c{change};
    window_.DiagramChanged(&c);
}

void DiagPrnWin::NoteChange(const DiagChange* c)
{
    if (!c)
        return;
    if (c->word & DC_UserLimits)
        options |= DPO_FixedLimits;
    if (c->word & DC_RefreshDialog)
        RefreshDialogFor(*c);
}

bool DiagPrnWin::FitAxes(bool redraw)
{
    // Without curves there is nothing to fit; this counts as success, but no change is reported
    // even if redraw is set.
    if (diagram.CurveCount() == 0)
        return true;
    const std::string error = diagram.FitAllAxes(FitRounded());
    if (!error.empty()) {
        ShowError(error, kFitErrorCaption);
        // Axes that cannot be fitted stop the drawing, and this function does not start it again.
        drawingStopped = true;
        return false;
    }
    if (options & DPO_DateLabels)
        ApplyDateFormat();
    if (redraw)
        Notify(kAxesChanged);
    return true;
}

void DiagPrnWin::ApplyDateFormat()
{
    if (options & DPO_DateLabels)
        ChooseDateTimeFormat(diagram.GetAxisAt(0, 0));
}

void DiagPrnWin::ToggleAutoLayout()
{
    options ^= DPO_LayoutByHand;
    // Only the return to automatic layout needs a new drawing; switching to hand layout leaves the
    // picture as it is.
    if (!(options & DPO_LayoutByHand))
        window_.DiagramChanged(nullptr);
}

void DiagPrnWin::ToggleExactLimits()
{
    options ^= DPO_ExactLimits;
    FitAxes(true);
}

uint32_t DiagPrnWin::SetOptions(uint32_t bits, bool on)
{
    // The two directions return different things: setting gives the new options, clearing gives
    // the options from before.
    const uint32_t before = options;
    if (on) {
        options |= bits;
        return options;
    }
    options &= ~bits;
    return before;
}

void DiagPrnWin::ChangeType(int type)
{
    // Clear and SetDefaults would lose the user's legend, so it is saved here and put back after
    // the axes are made.
    DiagLegend legend;
    diagram.GetLegend(legend);
    diagram.Clear();
    diagram.SetDefaults(type);
    // The defaults switch the undo copy on again; this window keeps none.
    diagram.KeepUndoCopy(false);
    diagram.s.axisTextCentred = 1;
    // A 2D diagram gets X and Y of group 0, the other types three placed axes.
    if (type == DT_2D) {
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec axisDef;
            axisDef.Init(dir, 0);
            Axis* a = diagram.AddAxis(axisDef);
            if (a && dir == 1)
                a->labelStyle.labelTextDistance = 0.3;
        }
        diagram.s.titleDistance = 0.1;
    } else {
        for (int dir = 0; dir < 3; ++dir) {
            AxisSpec axisDef;
            axisDef.InitPlaced(dir, 0);
            if (type == DT_Contour && dir == 1)
                axisDef.position2 = 0;
            Axis* a = diagram.AddAxisFromTemplate(axisDef);
            if (a && type == DT_Contour && dir == 2)
                a->labelStyle.labelTextDistance = 0.3;
        }
        if (type == DT_Contour)
            diagram.SetSpaceAxisAngle(40);
    }
    diagram.SetLegend(legend);
    diagram.MarkLayoutDirty();
}

Axis* DiagPrnWin::TypeAxis(int direction, int group) const
{
    // A negative group means group 0 with the extra search flag 1: group -1 searches group 0 with
    // flags 9, group 1 searches group 1 with flags 8.
    return diagram.FindAxis(direction, group < 0 ? 0 : group, 8u | (group < 0 ? 1u : 0u));
}

bool DiagPrnWin::SetAxisType(int direction, int group, int code)
{
    Axis* a = TypeAxis(direction, group);
    if (!a)
        return false;
    // Code -3 toggles: an axis whose type lies below AT_Log gets code 3, otherwise code 0.
    if (code == -3)
        code = a->type < AT_Log ? 3 : 0;
    a->SetTypeCode(code);
    // The new type is set before the fit so that the limits are fitted for it. Unlike in FitAxes,
    // a failure here does not stop the drawing.
    const std::string error = diagram.FitAxesFrom(direction, FitRounded());
    if (!error.empty()) {
        ShowError(error, kFitErrorCaption);
        return false;
    }
    Notify(kAxesChanged);
    return true;
}

int DiagPrnWin::GetAxisTypeCode(int direction, int group) const
{
    const Axis* a = TypeAxis(direction, group);
    return a ? a->GetTypeCode() : -2;
}

void DiagPrnWin::ToggleLogAxis(int which)
{
    // Number 3 stands for the value axis, which is Z in a 3D diagram and Y in the others. Group -1
    // leads TypeAxis to its wider search.
    if (which == 3)
        SetAxisType(diagram.Type() == DT_3D ? 2 : 1, -1, -3);
    else if (which == 2 && diagram.Type() == DT_2D)
        SetAxisType(1, 1, -3);   // the right-hand axis of the second group
    else
        SetAxisType(which, -1, -3);
}

DiagPrnWin::ItemState DiagPrnWin::EnableLogAxis(int which) const
{
    ItemState state;
    if (drawingStopped)
        return state;
    if (which == 3)
        which = diagram.Type() == DT_3D ? 2 : 1;
    const Axis* a = diagram.FindAxis(which, 0, 9);
    if (!a)
        return state;
    state.enabled = true;
    state.checked = a->type > AT_Linear;
    return state;
}

bool DiagPrnWin::SetAxisText(const AxisRequest& r, const std::string& text)
{
    Axis* a = diagram.GetAxis(r.axis);
    if (!a)
        return false;
    a->SetText(text);
    Notify(kAxesChanged);
    return true;
}

bool DiagPrnWin::LinkCommand(Axis& a, int axis, int32_t value)
{
    // Value -10 names axis 0, -11 axis 1 and so on.
    const int64_t target = -10 - static_cast<int64_t>(value);
    // An axis can link neither to itself nor to one that does not exist. The caller passes only
    // values of -10 and below, so the target is not negative.
    if (target == axis || target > std::numeric_limits<int>::max() || !diagram.GetAxis(static_cast<int>(target)))
        return false;
    // The link is stored one higher than the axis number, since 0 means not linked: value -12
    // names axis 2 and stores 3. Repeating an existing link succeeds without a notification.
    if (a.link != target + 1) {
        a.link = static_cast<int16_t>(target + 1);
        Notify(kAxesChanged);
    }
    return true;
}

bool DiagPrnWin::SetAxisFromRequest(const AxisRequest& r, AxisValues& v)
{
    if (r.axis < 0) {
        // A negative axis number carries a set of groups as bits: -5 gives the mask 5 and fits
        // groups 0 and 2. Negating as unsigned avoids overflow at the smallest integer.
        const uint32_t mask = 0u - static_cast<uint32_t>(r.axis);
        bool ok = true;
        for (int g = 0; g <= 30; ++g)
            if ((mask >> g) & 1u)
                ok = diagram.FitAxisGroup(g, true).empty() && ok;
        Notify(kAxesChanged);
        return ok;
    }
    Axis* a = diagram.GetAxis(r.axis);
    // Axes are numbered three to a group: axis 7 is direction 1 of group 2.
    const int direction = r.axis % 3, group = r.axis / 3;
    // Values of -3 and below are commands to an existing axis and never create one. Here -3
    // deletes the axis, so the toggle code of SetAxisType is not reached from a request.
    if ((r.flags & ARF_Value) && r.value <= -3) {
        if (!a)
            return false;
        switch (r.value) {
        case -3:
            diagram.DeleteAxis(r.axis);
            Notify(kAxesChanged);
            return true;
        case -4:
        case -5:
            SetOptions(DPO_FixedLimits, r.value == -4);
            Notify(kAxesChanged);
            return true;
        // Listed explicitly because the default branch would take them for links and compute
        // negative axis numbers.
        case -6:
        case -7:
        case -8:
            return false;
        case -9:
            if (a->link == 0)
                return false;
            a->link = 0;
            Notify(kAxesChanged);
            return true;
        default:
            return LinkCommand(*a, r.axis, r.value);
        }
    }
    bool changed = false;
    // A setting for a missing axis creates it first. From here on changed records what has already
    // happened, so that even a later failure is reported to the window.
    if (!a) {
        AxisSpec axisDef;
        if (diagram.Type() == DT_2D) {
            axisDef.Init(direction, group);
            a = diagram.AddAxis(axisDef);
        } else {
            axisDef.InitPlaced(direction, group);
            a = diagram.AddAxisFromTemplate(axisDef);
        }
        if (!a)
            return false;
        changed = true;
    }
    // Values of its own end the axis's link to another one.
    if ((r.flags & (ARF_Value | ARF_Lower | ARF_Upper | ARF_Step)) && a->link != 0) {
        a->link = 0;
        changed = true;
    }
    if (r.flags & ARF_Value) {
        if (!SetAxisType(direction, group, r.value)) {
            if (changed)
                Notify(kAxesChanged);
            return false;
        }
        changed = true;
    }
    const bool stepGiven = (r.flags & ARF_Step) && v.step != 0;
    bool result = true;
    if ((r.flags & ARF_Lower) && (r.flags & ARF_Upper) && v.lower == v.upper) {
        // Equal limits fit the axis to its data.
        diagram.FitAxis(r.axis, true, true);
        if (stepGiven) {
            a->SetLimits(a->scale.lower, a->scale.lower, IntervalCount(a->scale.lower, a->scale.upper, v.step));
            options |= DPO_FixedLimits;
        }
        changed = true;
    } else if (r.flags & (ARF_Lower | ARF_Upper | ARF_Step)) {
        // A limit not given is taken from the current scale. It is written into v, so the caller
        // sees the completed limits.
        if (!(r.flags & ARF_Lower))
            v.lower = a->scale.lower;
        if (!(r.flags & ARF_Upper))
            v.upper = a->scale.upper;
        // Limits 0 and 10 with step 2 give 5 intervals. No step, or a step of 0, passes 0 for
        // automatic division.
        const int n = stepGiven ? IntervalCount(v.lower, v.upper, v.step) : 0;
        // A negative result of SetLimits marks the axis as reversed.
        a->scale.reversed = a->SetLimits(v.lower, v.upper, n) < 0 ? 1 : 0;
        options |= DPO_FixedLimits;
        changed = true;
    }
    if (r.flags & ARF_Format) {
        if (v.format.empty()) {
            a->SetLabelFormat(nullptr);
        } else {
            std::string message;
            // A valid format sends one notification that also covers the changes made above. A bad
            // one makes the result false, but earlier changes stay and are still reported.
            if (a->CheckLabelFormat(v.format.c_str(), message)) {
                a->SetLabelFormat(v.format.c_str());
                Notify(kAxesChanged);
                return true;
            }
            if (!changed)
                return false;
            result = false;
        }
    }
    if (changed)
        Notify(kAxesChanged);
    return result;
}

DiagError DiagPrnWin::DrawPrintedPage()
{
    return DrawDiagram(diagram, &window_.Page(), 0, false);
}

void DiagPrnWin::PrintDiagram(DrawSurface& dc, const DevRect& page, int /*flags*/)
{
    window_.Page().SetDevice(&dc);
    dc.Save();
    if (window_.Page().SetupPage(page, nullptr) && !drawingStopped) {
        // The page is printed from the same diagram the window shows, so its settings and the page
        // font are saved before the layout for paper changes them.
        const DiagSettings saved = diagram.s;
        const PageFont font = window_.Page().GetPageFont(0);
        window_.Page().AutoLayout(diagram, 12, 4 | 8);
        const double W = window_.Page().GetDeviceMetric(&dc, 1), H = window_.Page().GetDeviceMetric(&dc, 9);
        // The margins are fixed lengths divided by the page size. With W = 200 the box starts at
        // 0.14 and is 0.785 wide, which leaves 0.075, or 15 units, at the right. Vertically 20
        // units stay free on both sides.
        diagram.SetPosition(28 / W, 20 / H);
        if (diagram.Type() == DT_2D)
            diagram.SetSize(1 - 43 / W, 1 - 40 / H, 0);
        else
            diagram.SetSize(0.63 - 28 / W, 0.68 - 20 / H, 0.27);
        const DiagError e = DrawPrintedPage();
        if (e.Severity() != 0)
            ShowError(e.GetText(), "Fehler bei der Druckausgabe!");
        // Position, sizes, space length and font return to the window's values even when the
        // drawing reported an error.
        diagram.SetPosition(saved.boxX, saved.boxY);
        diagram.s.boxWidth = saved.boxWidth;
        diagram.s.boxHeight = saved.boxHeight;
        diagram.s.spaceLength = saved.spaceLength;
        window_.Page().SetPageFont(font, 0);
    }
    // Runs also when the page could not be set up or drawing is stopped, so that each Save has its
    // Restore and the page does not keep a device that belongs to the caller.
    window_.Page().Canvas().ReleaseDCObjects();
    dc.Restore();
    window_.Page().SetDevice(nullptr);
}
