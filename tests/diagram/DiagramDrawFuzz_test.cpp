// The drawing fuzz target run as a test: the checked-in diagram records and
// seeded mutations of them are drawn, and so are diagrams built from hostile
// values (NaN, infinities, 1e308, huge and negative sizes, every style) on a
// recording window, without a crash or a hang (the sanitizer build turns a
// memory fault into a failure).
#include "fuzz/DiagramDrawAll.h"
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/RecordingWindow.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The extremes strain arithmetic as well as comparisons: 1e308 minus -1e308 overflows to infinity,
// and 1e-308 lies below the smallest normal double. NaN makes ordered comparisons false.
const double kValues[] = {0, 1, -1, 0.5, 2, 1e308, -1e308, 1e-308, 1e9, kInf, -kInf, std::nan(""), 7, 1e-9};

double Pick(std::mt19937& rng)
{
    return kValues[rng() % std::size(kValues)];
}

// Mixes about one third of values from kValues with ordinary ones from 0 to 0.999, so a curve can
// have plain points between the extreme ones.
std::unique_ptr<Arry> Hostile(std::mt19937& rng, uint32_t n)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i) {
        const double v = rng() % 3 == 0 ? Pick(rng) : static_cast<double>(rng() % 1000) / 1000;
        std::memcpy(a->Elem1D(i), &v, sizeof v);
    }
    return a;
}

}  // namespace

TEST(DiagramDrawFuzz, DrawsCorpusAndMutations)
{
    const auto corpus = fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus"));
    ASSERT_FALSE(corpus.empty());
    for (const auto& sample : corpus)
        diagram_fuzz::DiagramDrawAll(sample.data(), sample.size());
    diagram_fuzz::DiagramDrawAll(nullptr, 0);
    // A fixed seed repeats the same mutations on each run, so a failing round can be found again.
    std::mt19937 rng(6512);
    for (int round = 0; round < 300; ++round) {
        // Works on a copy, so changes do not pile up from round to round; the remainder walks
        // through the samples in turn.
        std::vector<uint8_t> bytes = corpus[static_cast<size_t>(round) % corpus.size()];
        // The limit is drawn anew before each pass, so between 1 and 16 positions are overwritten,
        // and one may be hit twice. An empty sample ends the loop before a remainder by a size of
        // zero is taken.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 16) && !bytes.empty(); ++k)
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        diagram_fuzz::DiagramDrawAll(bytes.data(), bytes.size());
    }
}

TEST(DiagramDrawFuzz, HostileValuesOnARecordingWindow)
{
    std::mt19937 rng(1406);
    for (int round = 0; round < 100; ++round) {
        Diagram d(static_cast<int>(DT_2D + rng() % 3));
        for (int dir = 0; dir < 3; ++dir) {
            AxisSpec s;
            s.Init(dir, 0);
            Axis* a = d.AddAxis(s);
            if (!a)
                continue;
            // Two separate picks, so the limits can be equal, reversed, infinite or NaN.
            a->scale.lower = Pick(rng), a->scale.upper = Pick(rng);
            a->SetType(static_cast<int>(rng() % 5), static_cast<int>(rng() % 2));
            a->sides[0].grid = rng() % 8 ? Pick(rng) : -0.01;   // dotted grids cost 10^5 calls an axis
            a->lineFlags = static_cast<uint16_t>(rng() % 16);
            a->scale.endDistance = Pick(rng);
            a->SetText("\\ga\\^2 Achse");
        }
        // About three rounds in four keep an ordinary width, and likewise the height, so the other
        // extreme values also meet a box of normal proportions.
        d.s.boxWidth = rng() % 4 ? 0.75 : Pick(rng);
        d.s.boxHeight = rng() % 4 ? 0.75 : Pick(rng);
        d.s.textSize = rng() % 4 ? 1 : Pick(rng);
        d.s.arrowSize = static_cast<uint16_t>(rng() % 200);
        d.s.frameDrawn = static_cast<int16_t>(rng() % 2);
        d.s.backgroundColor = rng() % 2 ? 0xFFEEDD : kDiagNoColor;
        d.s.legendShown = 1;
        d.s.legendFontSize = static_cast<int16_t>(rng() % 400);
        d.s.maxPoints = rng() % 2 ? 0 : 3;
        d.SetTitle("Titel \\b fett");
        for (int k = 0; k < 3; ++k) {
            // One length serves both arrays, from a single point up to 40.
            const uint32_t n = 1 + rng() % 40;
            Curve* c = d.AddCurve(Hostile(rng, n).release(), Hostile(rng, n).release(), nullptr, 1, true, false);
            if (!c)
                continue;
            // The remainder is unsigned, so 3 - 5 wraps round and the cast to 16 bits brings it
            // back as -2; the range is -5 to 64. Pattern and density below work the same way.
            c->style.symbol = static_cast<int16_t>(rng() % 70 - 5);
            c->style.symbolSize = static_cast<int16_t>(rng() % 400);
            c->line.connection = static_cast<int16_t>(rng() % 8);
            c->line.pattern = static_cast<int16_t>(rng() % 20000 - 2000);
            c->line.density = static_cast<int16_t>(rng() % 100 - 20);
            c->style.maxSlope = static_cast<int16_t>(rng() % 10000);
            c->bars.on = static_cast<int16_t>(rng() % 2);
            c->bars.width = Pick(rng);
            c->bars.base = Pick(rng);
            c->colors.scaleUse = static_cast<uint16_t>(rng() % 16);
            c->colors.colorSource = static_cast<int16_t>(rng() % 13);
            c->legend.text = "Kurve \\gb";
            DataLabelParams p;
            p.interval = static_cast<int32_t>(rng() % 4);
            p.angle = static_cast<int16_t>(rng() % 200 - 100);
            p.SetFormat(rng() % 2 ? "%y.2f%|%x.1f" : "%(");
            c->SetDataLabelParams(p);
            c->SetText(0, Pick(rng), 0.5, "frei");
        }
        // A new window for each round starts the call count at zero, so the limit below covers
        // three draws: the whole diagram (0), one without curves (-1) and a numbered place-holder
        // (2).
        RecordingWindow window;
        for (const int number : {0, -1, 2})
            DrawDiagram(d, &window.Page(), number, true);
        // At most 1001 ticks with 1000 dots each per grid: the output is bounded.
        EXPECT_LT(window.surface.calls.size(), 13000000u);

    }
}

}  // namespace ORV_UNITY_ID
