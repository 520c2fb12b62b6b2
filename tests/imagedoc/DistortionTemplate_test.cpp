// The distortion-correction template of an image document: copy and paste
// through the clipboard with the paste test of shape, type and marker, the
// template computed from a star-pair list, taken from an entry's alignment,
// applied to the list and removed from it, and the master's stars corrected
// by it.
#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DocTestSupport.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "imagedoc/AlignSetup.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

namespace ORV_UNITY_ID {

namespace {

// Paste returns this text both when no record passes its test and when the clipboard is empty; on
// success it returns null.
constexpr const char* kNoTemplate = "Die Zwischenablage enthält keine Verzeichnungskorrekturvorlage!";

// A third-order transform with small distortion terms of both axes.
TRANS Distorted()
{
    // A, B, C are the linear part of x and I, J, K that of y; D to H and L to P are the distortion
    // terms. The ten terms all differ, so one that ends up in the wrong place of a template cannot
    // pass for another.
    TRANS t;
    t.order = 3;
    t.A = 12.5, t.B = 0.9999, t.C = 0.0012, t.I = -7.25, t.J = -0.0012, t.K = 0.9999;
    t.D = 1.0e-6, t.E = -2.0e-6, t.F = 5.0e-7, t.G = 3.0e-9, t.H = -1.0e-9;
    t.L = -4.0e-7, t.M = 1.5e-6, t.N = 2.0e-7, t.O = 1.0e-9, t.P = 2.5e-9;
    return t;
}

// Element (i, j) of a template, where i is the axis (0 for x, 1 for y) and j the column. The cast
// reads a double whatever the element type is, so the array must hold doubles.
double At(const Arry& a, uint32_t i, uint32_t j)
{
    const uint32_t index[2] = {i, j};
    return *reinterpret_cast<const double*>(a.ElemAddress(index, 1));
}

// An array of the element type and extents whose element (0, 0) is marker
// and whose other elements count up from 1.
Arry TemplateLike(ArryElemType type, std::vector<int32_t> extents, double marker)
{
    Arry a;
    a.InitN(type, static_cast<int32_t>(extents.size()), extents.data());
    const uint32_t n = a.GetDimSize(0) * a.GetDimSize(1);
    // The values are written through a double copy because the write below casts to double, which
    // would not match the elements of a Float or Int array. The InitCopy after the loop converts
    // them to the asked type.
    Arry d;
    d.InitCopy(a, ArryElemType::Double, 0);
    // Only arrays of rank 2 are filled, as the index has two parts; one of rank 3 keeps what InitN
    // gave it.
    for (uint32_t k = 0; k < n && extents.size() == 2; ++k) {
        // The first index runs fastest: k = 5 goes to (1, 2), so that element holds 5 whatever the
        // width. The paste test reads it back to see that the data came along with the marker.
        const uint32_t index[2] = {k % 2, k / 2};
        *reinterpret_cast<double*>(d.ElemAddress(index, 1)) = k == 0 ? marker : double(k);
    }
    if (extents.size() == 2)
        a.InitCopy(d, type, 0);
    return a;
}

// The asserts need a void return type, and a failing one leaves only this helper: the calling test
// goes on with whatever the clipboard then holds.
void PutArrays(FakeClipboard& clipboard, const std::vector<const Arry*>& arrays)
{
    XtdClipbdFile file;
    // The records go in the order given, which matters where Paste has to pass over one to reach
    // the next.
    for (const Arry* a : arrays)
        ASSERT_EQ(file.WriteArray(*a, 0, 11201), nullptr);
    ASSERT_EQ(file.PutOnClipboard(clipboard, "test", ClipArray), nullptr);
}

// A list of n entries with the given transform order. They do not count as aligned for
// FromAlignment; a test that wants an aligned entry sets its Trans and X itself.
ImageList Frames(int n, int order)
{
    ImageList list;
    for (int p = 0; p < n; ++p) {
        list.SetEntry(p, ("frame" + std::to_string(p) + ".fit").c_str());
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Trans.order = order;
        if (order == 4) {
            e.Trans.D = 1e-6;
            e.Trans.P = 2e-9;
        }
        list.PutEntry(p, e);
    }
    // Entry 0 is the master, which Apply and RemoveFromList treat apart from the other entries.
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// A 4 x n star-pair matrix: master x, y and image x, y in pixels, the image
// position by t in the centred coordinates the pair list uses (image y up,
// master y down).
Arry PairMatrix(const TRANS& t, int n, int cx, int cy, uint32_t seed)
{
    Arry m;
    const int32_t ext[2] = {4, n};
    m.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    // Master positions stay within 95 % of the half size: for cx = 2748 that is 2610.6 px from the
    // centre, so the pixel x is at least 137.4 and keeps well away from zero.
    std::uniform_real_distribution<double> ux(-cx * 0.95, cx * 0.95), uy(-cy * 0.95, cy * 0.95);
    for (int k = 0; k < n; ++k) {
        const double mx = ux(rng), my = uy(rng);
        // MapPoint changes its arguments in place, so it works on copies; the master position is
        // still needed for the first two rows.
        double ix = mx, iy = my;
        t.MapPoint(ix, iy, 3);
        // The origin moves from the centre to a corner, and only the image y is flipped: with cy =
        // 1835, my = 100 becomes 1935 but iy = 100 becomes 1735. The reader of the pairs must use
        // the same centre to find t again.
        const double v[4] = {mx + cx, my + cy, ix + cx, cy - iy};
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t index[2] = {c, static_cast<uint32_t>(k)};
            *reinterpret_cast<double*>(m.ElemAddress(index, 1)) = v[c];
        }
    }
    return m;
}

} // namespace

TEST(DistortionTemplate, CopyThenPasteGivesTheSameTwelveValues)
{
    ScriptedImageQuestions questions;
    ImageDocument from(questions), to(questions);
    from.View().title = "Bild 1";
    from.Distortion().Build(Distorted());
    FakeClipboard clipboard;
    ASSERT_EQ(from.Distortion().Copy(clipboard), nullptr);
    ASSERT_EQ(to.Distortion().Paste(clipboard), nullptr);
    ASSERT_TRUE(to.Distortion().Has());
    // One row per axis. Column 0 carries the marker in row 0, and columns 1 to 5 hold the
    // distortion terms, so P, the last term of y, sits at (1, 5). The linear part is not stored.
    ASSERT_EQ(to.Distortion().Array().GetDimSize(0), 2u);
    ASSERT_EQ(to.Distortion().Array().GetDimSize(1), 6u);
    // The comparison is exact, since the doubles must cross the clipboard without rounding.
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 6; ++j)
            EXPECT_EQ(At(to.Distortion().Array(), i, j), At(from.Distortion().Array(), i, j)) << i << ", " << j;
    EXPECT_EQ(At(to.Distortion().Array(), 0, 0), kDistortionMarker);
    EXPECT_EQ(At(to.Distortion().Array(), 1, 5), Distorted().P);
    // Besides the array, Copy leaves a text on the clipboard that is made from the document's
    // title.
    NewStr name;
    XtdClipbdFile read(clipboard, ClipArray);
    ASSERT_TRUE(read.GetText(name));
    EXPECT_STREQ(name.Text(), "Verzeichnungskorrektur - Bild 1");
}

TEST(DistortionTemplate, PasteTakesTheFirstRecordThatPassesTheTest)
{
    struct Case {
        const char* name;
        std::vector<Arry> records;
        bool taken;
        uint32_t width;  // extent along the second dimension when taken
    };
    // Records are pushed one by one as temporaries; a braced list of arrays would have to copy
    // them.
    std::vector<Case> cases;
    // Widths 6 and 1000 are taken while 5 and 1001, one step outside, are refused. Float passes as
    // well as Double.
    cases.push_back({"float 2 x 6", {}, true, 6});
    cases.back().records.push_back(TemplateLike(ArryElemType::Float, {2, 6}, kDistortionMarker));
    cases.push_back({"double 2 x 1000", {}, true, 1000});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 1000}, kDistortionMarker));
    cases.push_back({"2 x 1001", {}, false, 0});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 1001}, kDistortionMarker));
    cases.push_back({"2 x 5", {}, false, 0});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 5}, kDistortionMarker));
    cases.push_back({"rank 3", {}, false, 0});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 6, 1}, kDistortionMarker));
    // Shape and type fit here, so the marker at (0, 0) alone decides the refusal.
    cases.push_back({"other marker", {}, false, 0});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 6}, -3777.0));
    cases.push_back({"integers", {}, false, 0});
    cases.back().records.push_back(TemplateLike(ArryElemType::Int, {2, 6}, 0));
    // The first record has the right shape but 1.0 in place of the marker. Paste must go on
    // instead of giving up, and the width of 7 shows that the second record was the one taken.
    cases.push_back({"second record", {}, true, 7});
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 6}, 1.0));
    cases.back().records.push_back(TemplateLike(ArryElemType::Double, {2, 7}, kDistortionMarker));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClipboard clipboard;
        std::vector<const Arry*> records;
        for (const Arry& a : c.records)
            records.push_back(&a);
        PutArrays(clipboard, records);
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        const char* message = doc.Distortion().Paste(clipboard);
        if (c.taken) {
            EXPECT_EQ(message, nullptr) << message;
            ASSERT_TRUE(doc.Distortion().Has());
            // A Float record is converted on the way in, so code that reads the template can rely
            // on doubles.
            EXPECT_EQ(doc.Distortion().Array().ElemType(), ArryElemType::Double);
            EXPECT_EQ(doc.Distortion().Array().GetDimSize(1), c.width);
            EXPECT_EQ(At(doc.Distortion().Array(), 1, 2), 5.0);
        } else {
            EXPECT_STREQ(message, kNoTemplate);
            EXPECT_FALSE(doc.Distortion().Has());
        }
    }
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    FakeClipboard empty;
    EXPECT_STREQ(doc.Distortion().Paste(empty), kNoTemplate);
}

TEST(DistortionTemplate, StarPairsGiveTheDistortionOfTheirTransform)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    const TRANS truth = Distorted();
    // Without an image the pairs are centred at (2748, 1835).
    const Arry pairs = PairMatrix(truth, 200, 2748, 1835, 7);
    // None does not mean failure: it says that the list is not to be changed, and here no list was
    // lent. Has() tells whether a template was built. As no answer is scripted, a question would
    // fail the test.
    EXPECT_EQ(doc.Distortion().FromStarPairs(&pairs), DistortionTemplate::Use::None);
    // The streamed part is evaluated only when the assertion fails, so front() is never called on
    // an empty vector.
    ASSERT_TRUE(questions.errors.empty()) << questions.errors.front();
    ASSERT_FALSE(questions.texts.empty());
    EXPECT_EQ(questions.texts.back(), "200 Stern-Übereinstimmungen (von 200) gefunden!");
    EXPECT_EQ(questions.captions.back(), "Verzeichnungskorrektur");
    ASSERT_TRUE(doc.Distortion().Has());
    const double want[2][5] = {{truth.D, truth.E, truth.F, truth.G, truth.H},
                               {truth.L, truth.M, truth.N, truth.O, truth.P}};
    // Column 0 is left out because it holds no distortion term. The tolerance is relative, 1e-15
    // for D = 1e-6, as the terms span several powers of ten and the pairs carry no noise.
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 1; j <= 5; ++j)
            EXPECT_NEAR(At(doc.Distortion().Array(), i, j), want[i][j - 1], std::fabs(want[i][j - 1]) * 1e-9)
                << i << ", " << j;
}

TEST(DistortionTemplate, StarPairListsThatCannotGiveATemplate)
{
    const TRANS truth = Distorted();
    Arry eight = PairMatrix(truth, 8, 2748, 1835, 3);
    // Row 2 is the image x. Setting it to 0 makes pair 4 drop out, which leaves seven of the eight
    // pairs, one fewer than the minimum.
    const uint32_t skipped[2] = {2, 4};
    *reinterpret_cast<double*>(eight.ElemAddress(skipped, 1)) = 0.0;
    // Twenty columns would be enough pairs, so it is the missing fourth row that is refused. The
    // elements are never filled.
    Arry threeRows;
    const int32_t ext[2] = {3, 20};
    threeRows.InitN(ArryElemType::Double, 2, ext);
    struct Case {
        const char* name;
        const Arry* pairs;
        const char* error;
    };
    const Case cases[] = {
        {"no data", nullptr, "Die Zwischenablage liefert keine Daten!"},
        {"three rows", &threeRows, "Die Zwischenablage enthält keine geeigneten Korrekturdaten!"},
        {"seven pairs", &eight, "Die Korrekturdaten in der Zwischenablage enthalten zu wenige (weniger als 8) Sternpaare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        EXPECT_EQ(doc.Distortion().FromStarPairs(c.pairs), DistortionTemplate::Use::None);
        ASSERT_EQ(questions.errors.size(), 1u);
        EXPECT_EQ(questions.errors[0], c.error);
        // The script keeps the captions of questions, notices and errors in one vector, so index 0
        // also shows that nothing was asked or reported before the error.
        EXPECT_EQ(questions.captions[0], "Fehler:");
        EXPECT_FALSE(doc.Distortion().Has());
    }
}

TEST(DistortionTemplate, TakenFromAnAlignmentOfThirdOrderOrMore)
{
    struct Case {
        int order;
        const char* error;  // null: the template is built and the question asked
    };
    const Case cases[] = {
        {1, "Verzeichnungskorrekturvorlagen können nur aus Ausrichtungen 3. Ordnung erzeugt werden!"},
        {2, "Verzeichnungskorrekturvorlagen können nur aus Ausrichtungen 3. Ordnung erzeugt werden!"},
        {3, nullptr},
        {4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // Only entry 2 is made an aligned one. The script has no integer, which would cancel a
        // prompt for the entry, so a template can be built only if the entry is found without
        // asking.
        ImageList list = Frames(3, 1);
        ImageListEntry e = list.GetEntry(2);
        e.Trans = Distorted();
        e.Trans.order = c.order;
        e.X = 12.5f;
        list.PutEntry(2, e);
        ScriptedImageQuestions questions;
        // No stands for WithoutAlignment. For orders 1 and 2 the answer stays unused, because the
        // error comes before the question.
        questions.answers = {MasterQuestions::No};
        ImageDocument doc(questions);
        doc.LendList(&list);
        const DistortionTemplate::Use use = doc.Distortion().FromAlignment();
        if (c.error) {
            EXPECT_EQ(use, DistortionTemplate::Use::None);
            ASSERT_EQ(questions.errors.size(), 1u);
            EXPECT_EQ(questions.errors[0], c.error);
            EXPECT_FALSE(doc.Distortion().Has());
            continue;
        }
        EXPECT_EQ(use, DistortionTemplate::Use::WithoutAlignment);
        EXPECT_TRUE(questions.errors.empty());
        ASSERT_TRUE(doc.Distortion().Has());
        EXPECT_EQ(At(doc.Distortion().Array(), 0, 1), Distorted().D);
        EXPECT_EQ(At(doc.Distortion().Array(), 1, 5), Distorted().P);
        EXPECT_EQ(questions.captions.back(), "Verzeichnungskorrektur");
        // rfind with position 0 tests whether the text starts with this string; the rest of the
        // question is left open.
        EXPECT_EQ(questions.texts.back().rfind("Die extrahierten Korrekturdaten werden jetzt in die Bilderliste "
                                               "eingearbeitet.\nSoll dazu",
                                               0),
                  0u);
    }
    // Several aligned entries: the user names one; none aligned: an error.
    ImageList list = Frames(3, 1);
    // Each aligned entry gets its own D, 1e-6 for entry 1 and 2e-6 for entry 2, so the template
    // shows which one it came from.
    for (int p = 1; p < 3; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.Trans = Distorted();
        e.Trans.D = p * 1e-6;
        e.X = 1.0f;
        list.PutEntry(p, e);
    }
    ScriptedImageQuestions questions;
    // The user counts entries from 1, so 3 means position 2 and D must come out as 2e-6.
    questions.integers = {3};
    questions.answers = {MasterQuestions::Cancel};
    ImageDocument doc(questions);
    doc.LendList(&list);
    EXPECT_EQ(doc.Distortion().FromAlignment(), DistortionTemplate::Use::None);
    EXPECT_EQ(questions.texts[0], "Welcher Eintrag der Bilderliste enthält die Ausrichtungsdaten?");
    ASSERT_TRUE(doc.Distortion().Has()) << "a cancelled question keeps the template built";
    EXPECT_EQ(At(doc.Distortion().Array(), 0, 1), 2e-6);
    ImageList plain = Frames(3, 1);
    ScriptedImageQuestions none;
    ImageDocument empty(none);
    empty.LendList(&plain);
    EXPECT_EQ(empty.Distortion().FromAlignment(), DistortionTemplate::Use::None);
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(none.errors[0], "Die Bilderliste enthält keine ausgerichteten Bilder");
}

TEST(DistortionTemplate, AppliedToEveryEntryAndRemovedAgain)
{
    ImageList list = Frames(4, 1);
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&list);
    // Two allocated stars are enough for HasStars to be true, so that dropping them can be seen.
    doc.Alignment().masterStars.Allocate(2);
    doc.Distortion().Build(Distorted());
    doc.Distortion().Apply(false);
    EXPECT_EQ(list.GetEntry(0).Trans.order, 1) << "the master stays without";
    EXPECT_TRUE(doc.Alignment().masterStars.HasStars());
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(list.GetEntry(p).Trans.order, 4);
        EXPECT_EQ(list.GetEntry(p).Trans.G, Distorted().G);
    }
    // With true the master is corrected too. Its stored stars no longer fit the new correction, so
    // they are discarded.
    doc.Distortion().Apply(true);
    EXPECT_EQ(list.GetEntry(0).Trans.order, 4);
    EXPECT_FALSE(doc.Alignment().masterStars.HasStars()) << "the master's stars are detected again";

    // "Nein": the master keeps its correction, the two others are counted.
    ImageListEntry plain = list.GetEntry(3);
    plain.Trans.ClearDistortion();
    list.PutEntry(3, plain);
    questions.answers = {MasterQuestions::No};
    // Entry 3 has just lost its distortion and the master is spared, so entries 1 and 2 are
    // counted: 2 of 4.
    doc.Distortion().RemoveFromList();
    EXPECT_EQ(questions.texts.back(), "Die Verzeichnungskorrektur wurde aus 2 der 4 Einträge der Bilderliste entfernt.");
    EXPECT_EQ(questions.captions.back(), "Verzeichnungskorrektur");
    EXPECT_EQ(list.GetEntry(0).Trans.order, 4);
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(list.GetEntry(p).Trans.order, 1);
        EXPECT_EQ(list.GetEntry(p).Trans.G, 0.0);
    }
    // Yes includes the master, by now the only entry with a distortion, hence 1 of 4. The same
    // answer once more finds nothing to remove.
    questions.answers = {MasterQuestions::Yes};
    doc.Distortion().RemoveFromList();
    EXPECT_EQ(questions.texts.back(), "Die Verzeichnungskorrektur wurde aus 1 der 4 Einträge der Bilderliste entfernt.");
    questions.answers = {MasterQuestions::Yes};
    doc.Distortion().RemoveFromList();
    EXPECT_EQ(questions.texts.back(), "Kein Eintrag der Bilderliste hatte eine Verzeichnungskorrektur!");
    questions.answers = {MasterQuestions::Cancel};
    // The question itself is recorded in texts, so a cancelled run adds exactly one; a second
    // would be a report.
    const size_t asked = questions.texts.size();
    doc.Distortion().RemoveFromList();
    EXPECT_EQ(questions.texts.size(), asked + 1) << "only the question";
}

TEST(DistortionTemplate, TransformTakesAndDropsIt)
{
    Arry tmpl;
    TransDistortionToArray(Distorted(), tmpl);
    TRANS t;
    t.A = 3.0;
    t.FromDistortionTemplate(tmpl);
    // Order 4 marks a linear part that carries a template's distortion, while a fitted third-order
    // transform has order 3. ClearDistortion goes by this difference.
    EXPECT_EQ(t.order, 4);
    EXPECT_EQ(t.A, 3.0) << "the linear part stays";
    EXPECT_EQ(t.E, Distorted().E);
    EXPECT_EQ(t.O, Distorted().O);
    t.ClearDistortion();
    EXPECT_EQ(t.order, 1);
    EXPECT_EQ(t.E, 0.0);
    EXPECT_EQ(t.O, 0.0);
    TRANS none = ImageListEntry::ZeroTrans();
    none.FromDistortionTemplate(tmpl);
    EXPECT_EQ(none.order, 4);
    EXPECT_EQ(none.B, 1.0) << "no alignment held: an identity linear part";
    EXPECT_EQ(none.K, 1.0);
    // These terms belong to the transform itself and were not added from a template, so clearing
    // must leave both them and the order alone.
    TRANS third = Distorted();
    third.ClearDistortion();
    EXPECT_EQ(third.order, 3) << "only a distortion of order 4 is removed";
    EXPECT_EQ(third.D, Distorted().D);
}

TEST(DistortionTemplate, MasterStarsAreCorrectedByTheWindowsTemplateInModeOne)
{
    // One bright star away from the centre of a 200 x 160 image.
    Arry image = DocImage(200, 160, [](int x, int y) {
        // The star is a Gaussian with its peak at (150, 120), about 50 px right of the centre. The
        // peak value of 41000 still fits 16 bits.
        const double r2 = (x - 150.0) * (x - 150.0) + (y - 120.0) * (y - 120.0);
        const uint16_t v = static_cast<uint16_t>(1000 + 40000 * std::exp(-r2 / 4.0));
        return dRGB16Pixel(v, v, v);
    });
    // D alone is set, so x gets an extra 1e-3 * x * x and y is not changed.
    TRANS strong;
    strong.order = 3;
    strong.D = 1e-3;
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(std::move(image), false);
    StarDetectSettings settings;
    // Mode 2 gives the uncorrected position for reference.
    const int32_t n = DetectMasterStars(doc, &settings, nullptr, true, 2);
    ASSERT_GE(n, 1);
    // Both are copied, because the next detection replaces the star list.
    const double x = doc.Alignment().masterStars.Star(0).x, y = doc.Alignment().masterStars.Star(0).y;
    doc.Distortion().Build(strong);
    ASSERT_EQ(DetectMasterStars(doc, &settings, nullptr, true, 1), n);
    // The star moves to the point the template's distortion maps onto it.
    const double u = doc.Alignment().masterStars.Star(0).x;
    EXPECT_NEAR(u + 1e-3 * u * u, x, 1e-9);
    // For x near 50, solving u + 1e-3 * u * u = x gives about 47.7, a shift of some 2.3 px. The
    // bound rules out a run in which no correction took place.
    EXPECT_GT(std::fabs(u - x), 0.5);
    EXPECT_NEAR(doc.Alignment().masterStars.Star(0).y, y, 1e-9);
    // Detection starts again from the image, so the earlier correction does not linger in the
    // positions although the document still has its template.
    ASSERT_EQ(DetectMasterStars(doc, &settings, nullptr, true, 2), n);
    EXPECT_NEAR(doc.Alignment().masterStars.Star(0).x, x, 1e-9) << "mode 2 applies none";
}

}  // namespace ORV_UNITY_ID
