// The master of the image list: which entry it is (also while a local image
// is shown, when its position is kept complemented), choosing another one,
// and re-expressing every other entry's alignment relative to a new master.
#include "stack/ImageList.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Whether a float field can hold v: finite and within the float range.
bool FitsFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX;
}

} // namespace

int32_t ImageList::CheckMasterChange(int32_t p) const
{
    if (p < 0 || p >= Count())
        return -4;
    if (Master_Index < 0)
        return -3;
    if (p == Master_Index)
        return -2;
    if (GetEntry(p).IsAligned())
        return -1;
    for (int32_t q = 0; q < Count(); ++q)
        if (GetEntry(q).IsAligned())
            return 0;
    return 1;
}

bool ImageList::SetMaster(int32_t p)
{
    int32_t position = p < 0 ? ~p : p;
    if (position >= Count())
        return false;
    Master_Index = p;
    return true;
}

void ImageList::SetMasterActive(bool active)
{
    if ((Master_Index < 0) == active)
        Master_Index = ~Master_Index;
}

bool ImageList::MakeMaster(int32_t p)
{
    if (p < 0 || p >= Count())
        return false;
    const int32_t oldMaster = HasMaster() && Master_Index != p ? Master_Index : -1;
    ImageListEntry m = GetEntry(p);
    // The master's own correction, which every other entry is re-expressed against.
    const double d = m.Angle;
    const double g = m.Scaling;
    // A scale, angle or shift outside what an entry holds (a scale not
    // positive, tiny or huge, more than a turn, more than ten frames) is
    // damaged and cannot be divided out.
    if (!ImageListEntry::ScaleInRange(g) || !ImageListEntry::AngleInRange(d) || !m.ShiftInRange(m.X, m.Y))
        return false;
    double x0 = m.X;
    double y0 = m.Y;
    if (d != 0.0) {
        const double s = m.SinAngle();
        const double c = m.CosAngle();
        x0 = m.X * c + m.Y * s;
        y0 = m.Y * c - m.X * s;
    }
    if (g != 1.0) {
        x0 *= g;
        y0 *= g;
    }
    // Every entry is re-expressed first; a result a float cannot hold (a
    // tiny master scale) leaves the list as it was.
    std::vector<std::pair<int32_t, ImageListEntry>> rebased;
    for (int32_t q = 0; q < Count(); ++q) {
        ImageListEntry e = GetEntry(q);
        if (e.IsIdentity() && !e.IsMarked())
            continue;
        const double t = e.Angle;
        const double w = e.Scaling;
        const double st = e.SinAngle();
        const double ct = e.CosAngle();
        double x = e.X;
        double y = e.Y;
        if (t != 0.0) {
            x = e.X * ct + e.Y * st;
            y = e.Y * ct - e.X * st;
        }
        if (w != 1.0) {
            x *= w;
            y *= w;
        }
        if (!FitsFloat(t - d) || !ImageListEntry::ScaleInRange(w / g))
            return false;
        e.Angle = static_cast<float>(t - d);
        if (g != 1.0)
            e.SetScale(w / g);
        x -= x0;
        y -= y0;
        if (t != 0.0) {
            const double rx = ct * x - st * y;
            const double ry = ct * y + st * x;
            x = rx;
            y = ry;
        }
        if (w != 1.0) {
            x /= w;
            y /= w;
        }
        if (!FitsFloat(x) || !FitsFloat(y))
            return false;
        e.X = static_cast<float>(x);
        e.Y = static_cast<float>(y);
        rebased.emplace_back(q, e);
    }
    Master_Index = p;
    for (const auto& [q, e] : rebased)
        PutEntry(q, e);
    // Polynomial transforms are not rebased: the new master's record is kept
    // with the old master (as a plain copy) and both are switched off.
    m = GetEntry(p);
    if (m.Trans.order != 0 && m.Trans.order != 4) {
        if (oldMaster >= 0) {
            ImageListEntry old = GetEntry(oldMaster);
            if (m.Trans.order >= 1 && m.Trans.nr > 2)
                old.Trans = m.Trans;
            old.Trans.order = 0;
            PutEntry(oldMaster, old);
        }
        m.Trans.order = 0;
        PutEntry(p, m);
    }
    return true;
}

bool ImageList::SwitchMaster(int32_t p, ImageListEntry* oldAlignment)
{
    if (p < 0 || p >= Count())
        return false;
    const int32_t current = Master_Index < 0 ? ~Master_Index : Master_Index;
    if (!oldAlignment) {
        Master_Index = p;
        return true;
    }
    if (p == current) {
        oldAlignment->ResetAlignment();
        Master_Index = p;
        return true;
    }
    ImageListEntry chosen = GetEntry(p);
    // The 200-byte alignment part: X .. Trans and the reserved word.
    ImageListEntry alignment = *oldAlignment;
    alignment.X = chosen.X;
    alignment.Y = chosen.Y;
    alignment.Angle = chosen.Angle;
    alignment.Scaling = chosen.Scaling;
    alignment.Aspect = chosen.Aspect;
    alignment.Preamp = chosen.Preamp;
    alignment.Format = chosen.Format;
    alignment.Trans = chosen.Trans;
    alignment.Reserved = chosen.Reserved;
    *oldAlignment = alignment;
    if (HasMaster()) {
        ImageListEntry master = GetEntry(Master_Index);
        master.Select |= ImageListEntry::kMarked;
        master.Mismatch = chosen.Mismatch;
        PutEntry(Master_Index, master);
    }
    return MakeMaster(p);
}
