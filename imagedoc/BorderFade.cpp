// Border fading: zones per side, the fringe walked line by line over both
// passes, the ramp on colour or weight, and the command's two sources (the
// computed image or the raw local image).
#include "imagedoc/BorderFade.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Printf.h"
#include "calib/ImageCompute.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageReports.h"
#include "imagedoc/ImageWeights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The fringe offset n and its direction d, carried from line to line.
struct FringeState {
    int32_t n = 0;
    int32_t d = 0;
    FringeRandom random;

    void Advance(const BorderFadePlan& plan)
    {
        // With d at 0 the fringe is off and n stays 0 for all lines.
        if (d == 0)
            return;
        if (plan.random) {
            // A third of the new random depth is mixed with two thirds of the old offset, so
            // neighbouring lines differ little. At depth 31 and r = 32767 the target is 30, and n
            // goes from 0 to 10 and then to 16.
            const int64_t r = random.Next();
            n = static_cast<int32_t>((r * (plan.depth - 1) / 32767 + 2 * int64_t(n)) / 3);
            return;
        }
        // Without chance n runs up and down between 0 and depth, turning without repeating the end
        // value: depth 3 gives 1, 2, 3, 2, 1, 0, 1.
        n += d;
        if (n < 0) {
            n = -n;
            d = -d;
        } else if (n > plan.depth) {
            n -= 2;
            d = -d;
        }
    }
};

// One side of a line: its black end e and factor step f.
struct SideRamp {
    int32_t e = 0;
    double f = 1.0;
};

// Splits a zone of w pixels into c black ones and a ramp over the rest; the o pixels outside it
// are black as well. A zone narrower than depth gets a proportional fringe: w = 10, depth = 20, n
// = 10 gives c = 5. A depth of 0 or less takes the first branch for any w from 0 up, so there is
// no division by it.
SideRamp RampOf(int32_t w, int32_t o, int32_t n, int32_t depth)
{
    int32_t c = 0;
    if (w >= depth)
        c = n;
    else if (w > 0)
        c = static_cast<int32_t>(std::floor(double(w) / depth * n));
    // The + 1 keeps the ramp off both ends: with w = 10 and c = 0 the factors run from 1/11 to
    // 10/11, so neither a black nor an unchanged pixel is part of it.
    return {c + o, 1.0 / (w - c + 1)};
}

// t is the distance from the image edge on the side being faded. Words 0 to 2 are the colours and
// word 3 is the weight; only one of the two groups is changed.
void FadePixel(uint8_t* pixel, int32_t t, const SideRamp& r, const BorderFadePlan& plan)
{
    uint16_t v[4];
    std::memcpy(v, pixel, sizeof v);
    if (t < r.e) {
        if (plan.weights)
            v[3] = 0;
        else
            v[0] = v[1] = v[2] = 0;
    } else {
        // Bright pixels are spared on the ramp only; in the black part they are cleared like the
        // others. The test uses the colours even when the weight is faded.
        if (plan.limit >= 0 && int32_t(v[0]) + v[1] + v[2] > plan.limit)
            return;
        const double k = (t - r.e + 1) * r.f;
        if (plan.weights)
            v[3] = static_cast<uint16_t>(v[3] * k);
        else
            for (int c = 0; c < 3; ++c)
                v[c] = static_cast<uint16_t>(v[c] * k);
    }
    std::memcpy(pixel, v, sizeof v);
}

} // namespace

BorderZones BorderFadeZones(int32_t b, const SubFieldRange* section, uint32_t w, uint32_t h)
{
    BorderZones z;
    if (!section) {
        std::fill(z.w, z.w + 4, b);
        return z;
    }
    const int64_t size[2] = {w, h};
    for (int k = 0; k < 2; ++k) {
        // The start is clipped before the count, so a section reaching past the image cannot give
        // a negative far zone: start 900 and count 200 on 1000 pixels leave 100 and a far zone of
        // 0.
        const int64_t start = std::min<int64_t>(section[k].start, size[k]);
        const int64_t count = std::min<int64_t>(section[k].count, size[k] - start);
        z.w[2 * k] = static_cast<int32_t>(start);
        z.w[2 * k + 1] = static_cast<int32_t>(size[k] - count - start);
    }
    // The ramp takes at most b pixels next to the section and the rest turns black: 30 pixels
    // outside with b = 10 give o = 20 and w = 10. With b = 0 the whole distance to the section is
    // ramp.
    if (b != 0)
        for (int i = 0; i < 4; ++i) {
            z.o[i] = std::max(z.w[i] - b, 0);
            z.w[i] -= z.o[i];
        }
    return z;
}

int32_t FadeBrightnessLimit(double brightness)
{
    // The result is compared with the sum of three 16-bit channels, hence 3 · 256 per brightness
    // step: 100 gives 76800. A limit of -1 spares no pixel.
    return brightness >= 255.0 ? -1 : static_cast<int32_t>(brightness * 768.0);
}

void FadeBorderPixels(Arr2DIter& cursor, const BorderFadePlan& plan)
{
    if (cursor.Done())
        return;
    const int64_t count[2] = {cursor.Lane(0).count, std::max<int64_t>(cursor.Lane(1).count, 1)};
    const int64_t step[2] = {cursor.Lane(0).byteStep, cursor.Lane(1).byteStep};
    uint8_t* base = cursor.SetPos(0, 0);
    FringeState fringe;
    fringe.d = plan.fringe && plan.depth > 0 ? 1 : 0;
    const BorderZones& z = plan.zones;

    // Bottom and top along each column first, then left and right along each row.
    for (int k : {1, 0}) {
        // k is the axis that crosses the border, and lines run along the other one. Corner pixels
        // lie in both passes and are faded twice, so two factors of 1/2 leave a quarter.
        const int64_t n = count[k], lines = count[1 - k];
        const int near = 2 * k, far = 2 * k + 1;
        for (int64_t line = 0; line < lines; ++line) {
            // One step per line serves both of its ends, and the state carries over from the first
            // pass into the second.
            fringe.Advance(plan);
            const SideRamp a = RampOf(z.w[near], z.o[near], fringe.n, plan.depth);
            const SideRamp b = RampOf(z.w[far], z.o[far], fringe.n, plan.depth);
            const int64_t nearEnd = std::min<int64_t>(int64_t(z.o[near]) + z.w[near], n);
            // The far zone starts no earlier than the near one ends, so a pixel is faded once at
            // most in a pass. With 10 pixels and two zones of 6, the near side takes 0 to 5 and
            // the far side 6 to 9.
            const int64_t farStart = std::max(n - (int64_t(z.o[far]) + z.w[far]), nearEnd);
            uint8_t* start = base + line * step[1 - k];
            for (int64_t p = 0; p < nearEnd; ++p)
                FadePixel(start + p * step[k], static_cast<int32_t>(p), a, plan);
            for (int64_t p = farStart; p < n; ++p)
                FadePixel(start + p * step[k], static_cast<int32_t>(n - 1 - p), b, plan);
        }
    }
    cursor.Rewind();
}

std::string BorderFadeText(const FadeBorderSettings& s, const BorderZones& zones, bool weights, bool outside,
                           const std::string& sectionText)
{
    std::string text = weights ? "\r\nRandabblendung der Gewichtung" : "\r\nRandabblendung";
    const int32_t* w = zones.w;
    if (w[0] == w[1] && w[1] == w[2] && w[2] == w[3])
        text += Printf(" %d Pixel", s.width);
    else
        text += Printf(" %d, %d, %d, %d Pixel (L,R,U,O)", w[0], w[1], w[2], w[3]);
    if (outside)
        text += " um " + sectionText + ", Außenbereich ausgeblendet";
    // Uses the same bound as FadeBrightnessLimit, so a limit is mentioned exactly when one is in
    // force.
    if (s.brightness < 255.0)
        text += s.brightness >= 10.0 ? Printf(" (Grenzhelligkeit %.0f)", s.brightness)
                                     : Printf(" (Grenzhelligkeit %.2f)", s.brightness);
    if (s.fringePercent > 0) {
        text += Printf(", Fransentiefe %d%%", s.fringePercent);
        if (s.randomFringe)
            text += " (Zufall)";
    }
    return text;
}

int32_t MaxFadeBorderWidth(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    if (!image || image->Rank() != 2)
        return -1;
    // Half the smaller side is the most at which opposite borders do not overlap.
    return static_cast<int32_t>(std::min(image->GetDimSize(0), image->GetDimSize(1)) / 2);
}

ImageDocument* FadeBorders(ImageDocument& doc, int mode, const FadeBorderSettings& s)
{
    const int32_t maxWidth = MaxFadeBorderWidth(doc);
    if (maxWidth < 0)
        return nullptr;
    FadeBorderSettings set = s;
    set.width = std::clamp(set.width, 0, maxWidth);
    set.fringePercent = std::clamp(set.fringePercent, 0, 100);
    // The upper bound lies above 255 so that "no limit" can still be chosen.
    set.brightness = std::clamp(set.brightness, 0.01, 255.9961);

    BorderFadePlan plan;
    plan.weights = HasWeightFlag(doc) && ((mode & kFadeWeightsMode) || set.fadeWeights);
    const bool outside = set.outside && doc.Sections().HasActiveSubField();
    plan.limit = FadeBrightnessLimit(set.brightness);
    // Even at 100 percent one pixel of a full-width zone stays on the ramp: width 21 gives depth
    // 20. A width of 0 or 1 gives no positive depth, which turns the fringe off in
    // FadeBorderPixels.
    plan.depth = (set.width - 1) * set.fringePercent / 100;
    plan.fringe = set.fringePercent > 0;
    plan.random = set.randomFringe;

    ImageDocument* target = set.newWindow ? doc.OpenCopyDocument() : &doc;
    if (!target)
        return nullptr;

    // Everything from here on refers to target, which is the copy when a new window was asked for.
    const Arry* shown = target->GetImageArray();
    const uint32_t size[2] = {shown->GetDimSize(0), shown->GetDimSize(1)};
    SubFieldRange section[2] = {};
    if (const SubFieldRange* active = target->Sections().GetActiveSubField())
        std::copy(active, active + 2, section);
    plan.zones = BorderFadeZones(set.width, outside ? section : nullptr, size[0], size[1]);
    std::string sectionText;
    AppendSectionText(*target, sectionText, 0);
    const std::string text = BorderFadeText(set, plan.zones, plan.weights, outside, sectionText);

    if (set.rawData) {
        ImageDocument::LocalEditState state;
        if (!BeginColourEdit(*target, state))
            return nullptr;
        Arr2DIter cursor;
        // When fading around a section the cursor must cover the whole image, since the zones lie
        // outside the section and are measured from the image edges. Otherwise it is confined to
        // the section and the zones count from its edges.
        cursor.InitSection(&target->LocalImageForEdit(), outside ? nullptr : target->Sections().GetActiveSubField());
        FadeBorderPixels(cursor, plan);
        std::string line = text;
        if (!outside && target->Sections().HasActiveSubField())
            line += " innerhalb" + sectionText;
        std::string description;
        target->AppendImageDescription(description, line.c_str(), 1);
        target->SetDescription(description);
        if (!state.hadLocal && !set.newWindow)
            target->DeactivateList();
        // Closes the edit begun by BeginColourEdit, after pixels and description are both final.
        target->EndLocalEdit(state, false);
        return target;
    }

    Arry computed;
    // The fade works on a separate computed array, so target's own pixels stay untouched until
    // ShowResult takes the array over.
    if (!target->ComputeImage(&computed, outside ? uint32_t(kComputeWholeImage) : 0u))
        return nullptr;
    Arr2DIter cursor;
    cursor.Init(&computed);
    FadeBorderPixels(cursor, plan);
    std::string description;
    target->AppendImageDescription(description, text.c_str(), outside ? 13 : 15);
    return target->ShowResult(std::move(computed), description, false, false, !outside);
}
