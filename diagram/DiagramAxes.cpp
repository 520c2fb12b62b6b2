// Axis access on a diagram: slots, placing and deleting axes and groups,
// links between axes and the search for the axis that scales a curve.
#include <cmath>

#include "diagram/Diagram.h"

namespace {

// Longest chain a link follower walks: every slot of the largest diagram.
constexpr int kMaxChain = 3 * kMaxAxisGroups + 1;

}  // namespace

// Hands over the slot number worked out from the position, group x 3 + direction, not the one
// stored in the axis, so UpdateAxisSlots can renew stale numbers with it. Empty slots are skipped.
template <class F>
void Diagram::ForEachAxis(F f) const
{
    for (int g = 0; g < groups_.Count(); ++g) {
        for (int d = 0; d < 3; ++d) {
            if (Axis* a = groups_.GetGroup(g)->Get(d))
                f(*a, g * 3 + d);
        }
    }
}

// Reads storage alone: index 7 is direction 1 of group 2. Unlike GetAxis it also returns axes in
// directions beyond ValidDirections(), so DeleteAxis and SetAxisLink reach those too.
Axis* Diagram::GetAxisSlot(int index) const
{
    // Division rounds toward zero, so -1 would pass as group 0 with direction -1.
    if (index < 0)
        return nullptr;
    const AxisGroup* g = groups_.GetGroup(index / 3);
    return g ? g->Get(index % 3) : nullptr;
}

Axis* Diagram::GetAxisSlotAt(int direction, int group) const
{
    if (direction < 0 || direction > 2 || group < 0)
        return nullptr;
    return GetAxisSlot(group * 3 + direction);
}

Axis* Diagram::GetAxis(int index) const
{
    // An axis in a direction outside ValidDirections() stays stored but reads as missing here, and
    // a link chain leading to it breaks off.
    if (index < 0 || index % 3 >= ValidDirections())
        return nullptr;
    return GetAxisSlot(index);
}

Axis* Diagram::GetAxisAt(int direction, int group) const
{
    // Without the direction check, direction 3 of group 0 would turn into index 3, which is
    // direction 0 of group 1.
    if (direction < 0 || direction >= ValidDirections() || group < 0)
        return nullptr;
    return GetAxisSlot(group * 3 + direction);
}

int Diagram::CountAxes(bool includeAll) const
{
    int n = 0;
    ForEachAxis([&](Axis&, int index) {
        if (includeAll || index % 3 < ValidDirections())
            ++n;
    });
    return n;
}

void Diagram::UpdateAxisSlots()
{
    ForEachAxis([&](Axis& a, int index) {
        a.owner = this;
        a.placement.axisIndex = index;
        a.placement.diagType = s.type;
    });
}

// Takes ownership of the axis in every case: one that is refused is destroyed on return, and the
// caller gets null.
Axis* Diagram::PutAxis(int direction, int group, std::unique_ptr<Axis> axis)
{
    if (!axis || direction < 0 || direction > 2 || group < 0 || group >= kMaxAxisGroups)
        return nullptr;
    // Fills up with empty groups until the wanted one exists, so placing an axis in group 2 of an
    // empty diagram creates groups 0 to 2.
    while (groups_.Count() <= group)
        groups_.Insert(std::make_unique<AxisGroup>(), -1);
    Axis* a = axis.get();
    a->owner = this;
    a->placement.axisIndex = group * 3 + direction;
    a->placement.diagType = s.type;
    groups_.GetGroup(group)->SetAxis(direction, std::move(axis));
    layoutDirty_ = true;
    return a;
}

Axis* Diagram::AddAxis(const AxisSpec& axisDef)
{
    return PutAxis(static_cast<int>(axisDef.index % 3), static_cast<int>(axisDef.index / 3),
                   std::make_unique<Axis>(this, axisDef, false));
}

Axis* Diagram::AddAxisFromTemplate(const AxisSpec& axisDef)
{
    return PutAxis(static_cast<int>(axisDef.index % 3), static_cast<int>(axisDef.index / 3),
                   std::make_unique<Axis>(this, axisDef, true));
}

Axis* Diagram::NewAxis(int direction, int group, const std::string& name, double position)
{
    return PutAxis(direction, group, std::make_unique<Axis>(this, position, name));
}

const char* Diagram::PlaceAxis(std::unique_ptr<Axis> axis, int group)
{
    if (!axis)
        return nullptr;
    // The direction has to be read before the move hands the axis away.
    const int direction = axis->Direction();
    PutAxis(direction, group, std::move(axis));
    // The text is only a notice; PutAxis has already been called for the axis.
    if (direction == 2 && s.type == DT_2D)
        return "Die Achse kann in diesem Diagramm-Typ nicht angezeigt werden!";
    return nullptr;
}

bool Diagram::AddAxisGroup(std::unique_ptr<AxisGroup> group)
{
    if (!group || groups_.Count() >= kMaxAxisGroups)
        return false;
    groups_.Insert(std::move(group), -1);
    // Renumbers all axes, as those in the new group may carry the owner and index of another
    // place.
    UpdateAxisSlots();
    layoutDirty_ = true;
    return true;
}

void Diagram::DeleteAxis(int index)
{
    Axis* gone = GetAxisSlot(index);
    if (!gone)
        return;
    // Axes linked to the deleted one inherit its own link, so chains close over the gap. If it was
    // linked to itself there is nothing to inherit and they become unlinked.
    const int16_t inherited = gone->link == index + 1 ? int16_t{0} : gone->link;
    ForEachAxis([&](Axis& a, int) {
        if (&a != gone && a.link == index + 1)
            a.link = inherited;
    });
    groups_.GetGroup(index / 3)->DeleteAxis(index % 3);
    layoutDirty_ = true;
}

// Takes group g out of each curve's mask, the template's included: bits below g stay, bits above
// it move down one, and bit 15 is kept apart. With g = 1, groups 1 and 2 (binary 110) become 10,
// so the old group 2 is now group 1.
void Diagram::RemapCurveMasks(int g)
{
    const auto remap = [g](Curve& c) {
        const uint32_t m = static_cast<uint16_t>(c.form.groupMask);
        const uint32_t below = (1u << g) - 1;
        const uint32_t moved = ((m & 0x7FFF) >> 1) & ~below & 0x7FFF;
        c.form.groupMask = static_cast<int16_t>((m & below) | moved | (m & 0x8000));
    };
    for (Curve* c = first_; c; c = c->next)
        remap(*c);
    if (template_)
        remap(*template_);
}

void Diagram::DeleteAxisGroup(int g)
{
    if (!groups_.HasGroup(g))
        return;
    // Axes go one by one before the group itself, so that DeleteAxis can hand on the links
    // pointing to them while the indices still hold.
    for (int d = 0; d < 3; ++d)
        DeleteAxis(g * 3 + d);
    if (g < 14)
        RemapCurveMasks(g);
    groups_.Delete(g);
    ForEachAxis([&](Axis& a, int) {
        // Links store index + 1. After group 1 is deleted, a link of 7 (index 6, group 2) becomes
        // 4 (index 3, now group 1).
        if (a.link - 1 >= 3 * (g + 1))
            a.link = static_cast<int16_t>(a.link - 3);
    });
    UpdateAxisSlots();
    layoutDirty_ = true;
}

// Moves links from one slot to another without moving axes; a target of -1 stores 0 and so unlinks
// them.
void Diagram::RelinkAxes(int from, int to)
{
    ForEachAxis([&](Axis& a, int) {
        if (a.link == from + 1)
            a.link = static_cast<int16_t>(to + 1);
    });
}

void Diagram::SetAxisLink(int index, int target)
{
    // Zero means unlinked. It results from linking an axis to itself and also from target -1.
    if (Axis* a = GetAxisSlot(index))
        a->link = target == index ? int16_t{0} : static_cast<int16_t>(target + 1);
}

// Walks the links to the root axis and returns the start itself when it has no link. Null means a
// missing axis on the way, a cycle that is not accepted, or, with sameDirection, a root of another
// direction.
Axis* Diagram::ResolveAxisLink(int index, bool sameDirection, bool acceptCycle) const
{
    Axis* start = GetAxis(index);
    if (!start)
        return nullptr;
    Axis* a = start;
    for (int steps = 0; a->link != 0; ++steps) {
        Axis* next = GetAxis(a->link - 1);
        if (!next)
            return nullptr;
        // Must come before the test against the start, or a self-linked start would count as a
        // cycle.
        if (next == a)
            break;   // linked to itself: the root
        if (next == start)
            return acceptCycle ? start : nullptr;
        if (steps > kMaxChain)
            return nullptr;   // a cycle that does not pass the start
        a = next;
    }
    if (sameDirection && a->Direction() != start->Direction())
        return nullptr;
    return a;
}

// Copies the scale of each chain's root to the axes linked to it, directly or through others. Only
// roots serve as source and they are not changed here, so the order of the visits does not matter.
// Broken and cyclic chains keep their scales.
void Diagram::SyncLinkedAxes()
{
    ForEachAxis([&](Axis& start, int index) {
        if (index % 3 >= ValidDirections() || start.link == 0)
            return;
        Axis* a = &start;
        for (int steps = 0; steps <= kMaxChain; ++steps) {
            Axis* next = GetAxis(a->link - 1);
            if (!next || next == &start)
                return;
            if (next->link == 0 || GetAxis(next->link - 1) == next) {
                start.CopyScale(*next);
                return;
            }
            a = next;
        }
    });
}

namespace {

// The end of an axis's link chain (stopping at a missing axis, a self link,
// or the start again).
Axis* FollowChain(const Diagram& d, Axis* start)
{
    // Null if the start or a link's target is missing. A cycle that bypasses the start ends at the
    // step limit, on whichever axis is reached then.
    Axis* a = start;
    for (int steps = 0; a && a->link != 0 && steps <= kMaxChain; ++steps) {
        Axis* next = d.GetAxis(a->link - 1);
        if (!next || next == a)
            return next;
        if (next == start)
            return start;
        a = next;
    }
    return a;
}

}  // namespace

// Flag 8 follows links, flag 1 accepts only types from AT_Linear up, and flag 2 goes on to other
// groups when the first does not fit.
Axis* Diagram::FindAxis(int direction, int group, uint32_t flags) const
{
    if (direction < 0 || direction > 2 || group < 0)
        return nullptr;
    int index = direction + 3 * group;
    bool firstRound = true;
    while (groups_.HasGroup(index / 3)) {
        Axis* a = GetAxis(index);
        if (a && (flags & 8))
            a = FollowChain(*this, a);
        if (a && (!(flags & 1) || a->type >= AT_Linear))
            return a;
        if (!(flags & 2))
            return nullptr;
        // After the wanted group the search restarts at group 0 and runs upward: from group 2 the
        // order is 2, 0, 1, 2, 3 until a group is missing.
        index = (firstRound && group > 0) ? direction : index + 3;
        firstRound = false;
    }
    return nullptr;
}

// The first pass looks only at groups in the curve's mask, the second at all of them, both from
// the group of index upward. Without a curve the mask admits all 16 bits.
Axis* Diagram::FindAxisForCurve(int index, const Curve* curve) const
{
    if (index < 0)
        return nullptr;
    const int direction = index % 3;
    const uint32_t mask = curve ? static_cast<uint16_t>(curve->form.groupMask) : 0xFFFFu;
    for (int pass = 0; pass < 2; ++pass) {
        Axis* remembered = nullptr;
        for (int g = index / 3; groups_.HasGroup(g); ++g) {
            if (pass == 0 && !(g < 16 && (mask >> g) & 1))
                continue;
            Axis* a = FollowChain(*this, GetAxisAt(direction, g));
            if (!a)
                continue;
            if (a->type >= AT_Linear)
                return a;
            // An axis of a type below AT_Linear is kept as second choice. It still wins over a
            // better one outside the curve's groups, because it is returned before the second
            // pass.
            if (!remembered)
                remembered = a;
        }
        if (remembered)
            return remembered;
    }
    return nullptr;
}

Axis* Diagram::ReferenceAxis(int index, const Curve* curve)
{
    Axis* a = FindAxisForCurve(index, curve);
    if (!a)
        error.Set(330, 2, DA_DrawCurve, curve ? IndexOfCurve(curve) : 0, "Bezugsachse fehlt", 0);
    return a;
}

bool Diagram::ReferenceLimits(int index, const Curve* curve, double out[2])
{
    const Axis* a = ReferenceAxis(index, curve);
    if (!a)
        return false;
    out[0] = a->scale.lower;
    out[1] = a->scale.upper;
    // Log axes hold exponents as limits: 2 comes out as 100.
    if (a->IsLogScaled()) {
        out[0] = std::pow(10.0, out[0]);
        out[1] = std::pow(10.0, out[1]);
    }
    return true;
}
