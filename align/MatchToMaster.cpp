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

// The linear part of `second` applied after the one of `first`.
void ComposeLinear(TRANS& out, const TRANS& second, const TRANS& first)
{
    const TRANS& t2 = second;
    const TRANS& t1 = first;
    out.A = t2.A + t2.B * t1.A + t2.C * t1.I;
    out.B = t2.B * t1.B + t2.C * t1.J;
    out.C = t2.B * t1.C + t2.C * t1.K;
    out.I = t2.I + t2.J * t1.A + t2.K * t1.I;
    out.J = t2.J * t1.B + t2.K * t1.J;
    out.K = t2.J * t1.C + t2.K * t1.K;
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
    ComposeLinear(combined, t2, t1);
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

int AlignImageToMaster(const Arry& image, int32_t formatWord, MatchSettings& settings,
                       StarList& master, StarList& imageStars, std::string& message)
{
    const bool withSection = static_cast<int32_t>(settings.section[0].start) >= 0;
    const int32_t masterStars = master.SetSectionFilter(withSection ? settings.section : nullptr);
    if (masterStars <= 0) {
        SetMatchMessage(message, "%s",
                        withSection ? "Im gewählten Ausschnitt des Masters wurden keine Sterne identifiziert!"
                                    : "Im Master wurden keine Sterne identifiziert!");
        return 1;
    }
    imageStars.settings = settings.detection;
    if (imageStars.DetectInImage(image, formatWord, nullptr, false) <= 0) {
        SetMatchMessage(message, "%s", "Keine Sterne identifiziert!");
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
