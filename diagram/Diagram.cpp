// Diagram construction, copies, the undo copy, moving content between
// diagrams and the settings operations.
#include "diagram/Diagram.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/TextEncoding.h"

namespace {

// -1 keeps a colour.
void SetColorUnlessKeep(uint32_t& field, int64_t color)
{
    // The 64-bit parameter keeps -1 apart from every 32-bit colour: 0xFFFFFFFF arrives as
    // 4294967295 and is stored, while only a true -1 leaves the field alone.
    if (color != -1)
        field = static_cast<uint32_t>(color);
}

}  // namespace

Diagram::Diagram(int type)
{
    SetDefaults(type);
}

Diagram::Diagram()
{
    InitEmpty();
}

Diagram::Diagram(const Diagram& other, bool shareData)
{
    CopySettings(other);
    CopyCurvesFrom(other, shareData);
}

Diagram::~Diagram()
{
    Clear();
}

void Diagram::InitEmpty()
{
    Clear();
    s = DiagSettings();
    error.Clear();
}

// Resets the settings to those of the given type and drops curves, template and undo copy. The
// axis groups stay, so a caller that wants none must clear them itself.
void Diagram::SetDefaults(int type)
{
    // The page aspect is carried over the reset of the settings block, which would otherwise put
    // it back to its default.
    const double aspect = s.pageAspect;
    s = DiagSettings();
    s.pageAspect = aspect;
    s.type = static_cast<int16_t>(type);
    if (type == DT_3D) {
        s.boxX = 0.13;
        s.boxY = 0.11;
        s.boxWidth = s.boxHeight = 0.6;
    } else if (type == DT_Contour) {
        s.boxWidth = s.boxHeight = 0.6;
        s.spaceLength = 0.35;
    }
    ClearCurves();
    template_.reset();
    undo_.reset();
    undoDisabled_ = false;
    layoutDirty_ = true;
}

void Diagram::ClearCurves()
{
    DeleteCurve(-1);
}

// Empties the content but leaves the settings, the error record and undoDisabled_ as they are;
// InitEmpty resets the first two on top of this.
void Diagram::Clear()
{
    DropUndoCopy();
    groups_.Clear();
    ClearCurves();
    template_.reset();
    layoutDirty_ = true;
}

// Unlike Clear, this also switches undo copies back on, so a diagram that receives another's
// settings starts with no undo state of its own.
void Diagram::ClearOwnedPart()
{
    undo_.reset();
    undoDisabled_ = false;
    groups_.Clear();
    ClearCurves();
    template_.reset();
}

void Diagram::CopySettings(const Diagram& other)
{
    // Copying onto itself must stop here, since ClearOwnedPart below would delete the axes and
    // curves about to be read.
    if (&other == this)
        return;
    s = other.s;
    ClearOwnedPart();
    layoutDirty_ = true;
    for (int g = 0; g < other.groups_.Count(); ++g) {
        for (int d = 0; d < 3; ++d) {
            // Empty slots are skipped but the indices are kept, so an axis lands in the same
            // direction and group as in the source.
            if (const Axis* a = other.GetAxisSlotAt(d, g))
                PutAxis(d, g, std::make_unique<Axis>(*a));
        }
    }
    if (other.template_)
        template_ = std::make_unique<Curve>(*other.template_, true);
}

void Diagram::CopyCurvesFrom(const Diagram& other, bool shareData)
{
    // Appending to the list being walked would never reach its end.
    if (&other == this)
        return;
    for (const Curve* c = other.first_; c; c = c->next)
        AppendCurve(new Curve(*c, shareData));
}

// ---- undo copy

bool Diagram::SaveUndoCopy()
{
    // An existing copy is never overwritten: after two saves with an edit between them, the copy
    // still holds the state before the first. The result tells whether a new copy was made.
    if (undo_ || undoDisabled_)
        return false;
    undo_ = std::make_unique<Diagram>(*this, true);
    return true;
}

void Diagram::RenewUndoCopy()
{
    // The old copy has to go first because SaveUndoCopy refuses while one exists. With undo
    // disabled, the diagram ends up without a copy.
    undo_.reset();
    SaveUndoCopy();
}

void Diagram::KeepUndoCopy(bool on)
{
    // Switching on only permits later copies; it doesn't take one. Switching off also discards the
    // present one.
    if (on) {
        undoDisabled_ = false;
    } else {
        undo_.reset();
        undoDisabled_ = true;
    }
}

std::unique_ptr<Diagram> Diagram::TakeUndoCopy()
{
    // Ownership passes to the caller and undo_ becomes null, so the next SaveUndoCopy can take a
    // fresh copy.
    return std::move(undo_);
}

void Diagram::DropUndoCopy()
{
    undo_.reset();
}

// ---- moving content

void Diagram::MergeFrom(Diagram& source, Diagram& target, uint32_t flags)
{
    // The flag bits select what replaces the target's content: 1 axis groups, 2 curves, 4 the
    // template curve, 0x80 the settings. Settings are copied, the rest is taken out of the source.
    if (&source == &target)
        return;
    if (flags & 1) {
        target.groups_.Clear();
        // Detaching shortens the list, so index 0 is always the next group. Empty groups are not
        // passed on and die with g.
        while (source.groups_.Count() > 0) {
            std::unique_ptr<AxisGroup> g = source.groups_.Detach(0);
            if (!g->IsEmpty())
                target.AddAxisGroup(std::move(g));
        }
        target.layoutDirty_ = true;
    }
    if (flags & 2) {
        target.ClearCurves();
        // The whole list changes owner by its head pointer, without copying a curve. The source
        // must forget it at once, or both diagrams would delete the same curves.
        target.first_ = source.first_;
        target.curveCount_ = source.curveCount_;
        source.first_ = nullptr;
        source.curveCount_ = 0;
        target.layoutDirty_ = true;
    }
    if (flags & 0x80) {
        target.s = source.s;
        target.layoutDirty_ = true;
    }
    if (flags & 4) {
        target.template_ = std::move(source.template_);
        target.layoutDirty_ = true;
    }
}

const char* Diagram::MoveContentTo(Diagram& target, uint32_t flags, int index)
{
    // Only 2D against non-2D is refused, before anything has moved; 3D and contour diagrams may
    // exchange content.
    if ((s.type == DT_2D) != (target.s.type == DT_2D))
        return "Die Plotdimensionen stimmen nicht überein!";
    if (&target == this)
        return nullptr;
    if (flags & 2) {
        // A negative index moves all curves, each taken from the front so that their order is
        // kept. They join the target's own curves, unlike in MergeFrom, which replaces them.
        if (index < 0) {
            while (first_)
                target.AppendCurve(DetachCurve(0));
        } else if (Curve* c = DetachCurve(index)) {
            target.AppendCurve(c);
        }
    }
    if (flags & 1) {
        int g = 0;
        // After a delete or detach the next group slides into position g, so g advances only past
        // a group that stays. With one place free in the target and three filled groups here, the
        // first moves and the other two remain.
        while (g < groups_.Count()) {
            if (groups_.GetGroup(g)->IsEmpty()) {
                groups_.Delete(g);
            } else if (target.groups_.Count() < kMaxAxisGroups) {
                target.AddAxisGroup(groups_.Detach(g));
            } else {
                ++g;   // the target is full: the group stays here
            }
        }
        layoutDirty_ = true;
    }
    target.layoutDirty_ = true;
    return nullptr;
}

// ---- geometry and settings

void Diagram::SetPosition(double x, double y)
{
    s.boxX = x;
    s.boxY = y;
    layoutDirty_ = true;
}

void Diagram::Shift(double dx, double dy)
{
    s.boxX += dx;
    s.boxY += dy;
    layoutDirty_ = true;
}

void Diagram::SetSize(double width, double height, double depth)
{
    // Zero or a negative value leaves that dimension unchanged.
    if (width > 0)
        s.boxWidth = width;
    if (height > 0)
        s.boxHeight = height;
    if (depth > 0)
        s.spaceLength = depth;
    layoutDirty_ = true;
}

void Diagram::ScaleSize(double fw, double fh, double fd)
{
    s.boxWidth *= fw;
    s.boxHeight *= fh;
    s.spaceLength *= fd;
    layoutDirty_ = true;
}

double Diagram::SetSpaceAxisAngle(double degrees)
{
    const double c = std::fabs(std::cos(degrees * std::numbers::pi / 180));
    // At 90 degrees the cosine is about 6e-17, so 90.000000001 is stored, whose cosine of about
    // 1.7e-11 is no longer below the limit. The returned value is still that of the angle passed
    // in.
    s.spaceAngle = c < 1e-11 ? degrees + 1e-9 : degrees;
    layoutDirty_ = true;
    return c;
}

void Diagram::SetType(int type, bool rescale)
{
    const int old = s.type;
    if (old == type)
        return;
    ChangeType(type);
    if (rescale && ((old == DT_3D) != (type == DT_3D))) {
        // The factors are reciprocal: a width of 0.6 becomes 0.48 on changing to 3D and 0.6 again
        // on changing back. Switching between 2D and contour doesn't scale.
        const double f = type == DT_3D ? 0.8 : 1.25;
        s.boxWidth *= f;
        s.boxHeight *= f;
        layoutDirty_ = true;
    }
}

void Diagram::SetTextFactors(double size, double sub, double raise)
{
    if (size > 0)
        s.textSize = size;
    if (sub > 0)
        s.subFactor = sub;
    if (raise > 0)
        s.raiseFactor = raise;
}

bool Diagram::SetTextColor(int64_t color)
{
    // -1 selects the curve colours and leaves textColor as it was; any other value is stored and
    // ends that mode.
    if (color == -1) {
        s.textsInCurveColor = 1;
        return true;
    }
    s.textsInCurveColor = 0;
    s.textColor = static_cast<uint32_t>(color);
    return false;
}

void Diagram::SetAreaColors(int64_t background, int64_t dataArea)
{
    SetColorUnlessKeep(s.backgroundColor, background);
    SetColorUnlessKeep(s.dataAreaColor, dataArea);
}

void Diagram::SetAxisColors(int64_t axis, int64_t label, int64_t grid, int64_t caption)
{
    SetColorUnlessKeep(s.axisColor, axis);
    SetColorUnlessKeep(s.labelColor, label);
    SetColorUnlessKeep(s.gridColor, grid);
    SetColorUnlessKeep(s.captionColor, caption);
}

void Diagram::ResetLights()
{
    s.ResetLights();
    s.lightingMode = 0;
}

bool Diagram::ShowLegend(int n)
{
    const bool previous = s.legendShown != 0;
    // A negative n only asks for the state, 2 toggles it, 0 hides and other values show the
    // legend. The result is the state before the call.
    if (n < 0)
        return previous;
    if (n == 2)
        s.legendShown = previous ? 0 : 1;
    else
        s.legendShown = n != 0 ? 1 : 0;
    return previous;
}

void Diagram::SetLegendPos(double x, double y, uint16_t anchor)
{
    s.legendX = x;
    s.legendY = y;
    // Only bits 4 to 7 come from anchor; flags 0x13 with anchor 0x25 give 0x23.
    s.legendFlags = static_cast<uint16_t>((s.legendFlags & ~0xF0u) | (anchor & 0xF0u));
}

void Diagram::SetLegendOptions(int symbolWidth, int frame, int textInCurveColor, int transparent,
                               uint32_t background)
{
    s.legendSymbolWidth = static_cast<int16_t>(symbolWidth);
    s.legendFrame = static_cast<int16_t>(frame);
    s.legendTextInCurveColor = static_cast<int16_t>(textInCurveColor);
    s.legendTransparent = static_cast<int16_t>(transparent);
    s.legendBackground = background;
}

namespace {

// The eleven legend settings paired with the fields of the legend record.
template <class S, class L, class F>
void LegendFields(S& s, L& l, F f)
{
    // Both directions run through this one list, the settings field always first, so a pair added
    // here is both read and written.
    f(s.legendX, l.x);
    f(s.legendY, l.y);
    f(s.legendShown, l.shown);
    f(s.legendSymbolWidth, l.symbolWidth);
    f(s.legendTextInCurveColor, l.textInCurveColor);
    f(s.legendFrame, l.frame);
    f(s.legendBackground, l.background);
    f(s.legendTransparent, l.transparent);
    f(s.legendTitle, l.title);
    f(s.legendFlags, l.flags);
    f(s.legendFontSize, l.fontSize);
}

}  // namespace

void Diagram::GetLegend(DiagLegend& out) const
{
    LegendFields(s, out, [](const auto& mine, auto& theirs) { theirs = mine; });
}

void Diagram::SetLegend(const DiagLegend& in)
{
    LegendFields(s, in, [](auto& mine, const auto& theirs) { mine = theirs; });
    s.legendTitle = FitStoredText(s.legendTitle, DiagSettings::kTextSize - 1);
}

void Diagram::SetTitle(const std::string& t)
{
    s.title = FitStoredText(t, DiagSettings::kTextSize - 1);
    layoutDirty_ = true;
}

void Diagram::SetCaption(const std::string& t)
{
    s.caption = FitStoredText(t, DiagSettings::kTextSize - 1);
    layoutDirty_ = true;
}

void ApplyDecimalChar(const Diagram& d, std::string& text)
{
    // Every point in the text is replaced, not just one between digits, so the text should hold
    // numbers only: "1.5" becomes "1,5" with a decimal comma.
    if (d.pageChars.decimal != '.')
        std::replace(text.begin(), text.end(), '.', d.pageChars.decimal);
}

void ApplyMultiplyChar(const Diagram& d, std::string& text)
{
    static const std::string kTimes = "\u00D7";
    const std::string sign = GetMultiplySign(d);
    if (sign == kTimes)
        return;
    // The search resumes behind the inserted sign, so replaced text isn't scanned again.
    for (size_t at = text.find(kTimes); at != std::string::npos; at = text.find(kTimes, at + sign.size()))
        text.replace(at, kTimes.size(), sign);
}
