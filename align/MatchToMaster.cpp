// Alignment of one image to the master: the two-step match (linear, then a
// distortion fit on the stars brought into master coordinates), detection of
// the image's stars against the master's section, and the rating line.
#include "align/MatchToMaster.h"

#include "align/MatchFrontEnd.h"
#include "align/MatchMessage.h"
#include "align/StarList.h"
#include "align/StarReports.h"
#include "base/ArryDim.h"

namespace {

// The linear part of outer(inner(p)). The distortion fit works on master
// coordinates, so its transform acts first and the linear match after it.
void ComposeLinear(TRANS& out, const TRANS& outer, const TRANS& inner)
{
    const TRANS& o = outer;
    const TRANS& i = inner;
    out.A = o.A + o.B * i.A + o.C * i.I;
    out.B = o.B * i.B + o.C * i.J;
    out.C = o.B * i.C + o.C * i.K;
    out.I = o.I + o.J * i.A + o.K * i.I;
    out.J = o.J * i.B + o.K * i.J;
    out.K = o.J * i.C + o.K * i.K;
}

// The distortion step after a linear match T1: the image stars, mapped into
// master coordinates by the inverse of T1, are matched at third order; the
// result combines both. On failure the result keeps T1.
void FitDistortion(StarList& image, const StarList& master, MatchSettings& settings)
{
    TRANS t1 = settings.result.trans;
    t1.order = 1;
    TRANS start = t1;
    std::string message;
    const uint32_t flags = settings.flags;
    settings.flags &= ~MatchFlagDistortionStep;
    const bool found = start.Invert() && reset_A_coords(master, image, settings, &start, message) == 0;
    settings.flags = flags;
    if (!found) {
        settings.result.trans = t1;
        settings.result.TakeLinearPart(t1);
        return;
    }
    const TRANS t2 = settings.result.trans;
    TRANS combined = t2;
    ComposeLinear(combined, t1, t2);
    combined.CopyDistortion(t2, false);
    settings.result.StoreTrans(combined);
}

} // namespace

int StarList::MatchToMaster(const StarList& master, MatchSettings& settings, std::string& message)
{
    const uint32_t flags = settings.flags;
    const int16_t scalingMode = settings.scalingMode;
    const bool twoStep = (flags & MatchFlagDistortionStep) && (flags & MatchFlagThirdOrder);
    if (twoStep)
        settings.flags &= ~MatchFlagThirdOrder;
    else if (!(flags & MatchFlagThirdOrder))
        ApplyDistortion(settings.result.trans);
    const int rc = reset_A_coords(master, *this, settings, nullptr, message);
    settings.flags = flags;
    if (rc == 0) {
        if (twoStep)
            FitDistortion(*this, master, settings);
        int32_t position = master.Count(), inside = 0;
        while (master.NextStar(position))
            ++inside;
        settings.result.trans.id = inside;
    }
    settings.scalingMode = scalingMode;
    return rc;
}

int32_t UseMasterSection(const MatchSettings& settings, StarList& master, std::string& message)
{
    const bool withSection = static_cast<int32_t>(settings.section[0].start) >= 0;
    const int32_t masterStars = master.SetSectionFilter(withSection ? settings.section : nullptr);
    if (masterStars > 0)
        return masterStars;
    SetMatchMessage(message, "%s",
                    withSection ? "Im gewählten Ausschnitt des Masters wurden keine Sterne identifiziert!"
                                : "Im Master wurden keine Sterne identifiziert!");
    return 0;
}

void SetNoStarsMessage(std::string& message)
{
    SetMatchMessage(message, "%s", "Keine Sterne identifiziert!");
}

int AlignImageToMaster(const PlaneSource& image, int32_t formatWord, MatchSettings& settings,
                       StarList& master, StarList& imageStars, std::string& message)
{
    if (UseMasterSection(settings, master, message) <= 0)
        return 1;
    imageStars.settings = settings.detection;
    if (imageStars.DetectInImage(image, formatWord, nullptr, false) <= 0) {
        SetNoStarsMessage(message);
        return 1;
    }
    return imageStars.MatchToMaster(master, settings, message);
}

bool AppendMatchReport(std::string& text, MatchSettings& settings, const char* message)
{
    ++settings.imagesDone;
    MatchOutcome outcome;
    outcome.message = message;
    outcome.masterStars = settings.result.trans.id;
    outcome.pairs = settings.result.trans.nm;
    outcome.minStars = settings.minStars;
    outcome.sigma = settings.result.trans.sig;
    return AppendMatchRating(text, outcome);
}
