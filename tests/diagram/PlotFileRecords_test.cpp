// The plot records in a stream: golden bytes of a small page's page, diagram
// and curve records written by hand from their layouts, the order of the
// records, the keys that leave out curves and templates, curves of a project
// that refer to its data sets, and a page written, read and written again.
#include "diagram/PlotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fixture::Finished;

// The bytes of the n-th record of a type (its entry's offset on).
std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& file, uint16_t type, int32_t n, size_t size)
{
    // The record is found by its number among entries of the same type, not by its place in the
    // directory. A failed check here is reported but does not stop the caller, which then compares
    // the zeros the buffer was filled with.
    XtdMemFile f;
    EXPECT_EQ(f.AttachForeign(file.data(), file.size()), nullptr);
    EXPECT_EQ(f.SeekEntry(n, type), nullptr);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(f.ReadCode(bytes.data(), static_cast<uint32_t>(size)), 0);
    return bytes;
}

std::vector<uint16_t> EntryTypes(const std::vector<uint8_t>& file)
{
    XtdMemFile f;
    EXPECT_EQ(f.AttachForeign(file.data(), file.size()), nullptr);
    std::vector<uint16_t> types;
    // The list ends at the first free entry. Continuation entries are skipped, so the result has
    // one type per record however many entries the record takes up.
    for (uint32_t i = 0; i <= f.LastEntry() && f.GetEntryType(i) != XdfFree; ++i)
        if (f.GetEntryType(i) != XdfContinuation)
            types.push_back(f.GetEntryType(i));
    return types;
}

// Writes no terminator: the target must already be zeroed and long enough, as nothing is checked
// here.
void Put(std::vector<uint8_t>& b, size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

// A page of one 2D diagram with two axes and one curve of two points.
struct SmallPage {
    DiagWindow window{"Seite"};
    DiagList list;
    SmallPage()
    {
        window.Page().Settings().paperWidth = 297;
        window.Page().Settings().paperHeight = 210;
        window.Page().Settings().paperColor = 0x00C0FFEE;
        auto d = std::make_unique<Diagram>(DT_2D);
        AddPlainAxes(*d, 2);
        // The diagram takes over the released arrays, and the list below takes over the diagram,
        // so nothing here frees them.
        d->AddCurve(ValuesArry({1, 2}).release(), ValuesArry({3, 4}).release(), nullptr, 1, true, false);
        list.Insert(d.release(), true, "Dia", -1);
    }
    std::vector<uint8_t> Bytes() { return plot_fixture::PageBytes(window, list); }
};

}  // namespace

TEST(PlotFileRecords, PageRecordMatchesItsLayout)
{
    SmallPage page;
    const std::vector<uint8_t> file = page.Bytes();
    // The head has 198 bytes and is followed by 16 palette colours of four bytes each, 262 bytes
    // in all.
    const std::vector<uint8_t> got = RecordBytes(file, XdfPlot, 0, 198 + 64);

    // Starting from zeros makes the comparison cover the unlisted bytes too: whatever is not set
    // below must be zero in the written record.
    std::vector<uint8_t> want(198 + 64, 0);
    PutU16LE(&want[0], 0x66B6);
    PutU16LE(&want[2], 16);
    // One diagram, and in the next field its ordinal, 0. Both count records of the diagram type,
    // not directory entries.
    PutU16LE(&want[4], 1);
    PutU16LE(&want[6], 0);
    PutU32LE(&want[8], 0x00C0FFEE);
    // Height comes before width in the record, the reverse of the order in which SmallPage sets
    // them.
    PutF64LE(&want[12], 210);
    PutF64LE(&want[20], 297);
    PutI16LE(&want[28], 120);   // the default page font
    PutI16LE(&want[36], 400);
    want[44] = 2;
    want[45] = 34;
    Put(want, 46, "Arial");
    PutU16LE(&want[78], 100);
    PutU16LE(&want[80], 3);
    PutU16LE(&want[84], 1);
    Put(want, 118, "Seite");
    // SmallPage leaves the palette alone, so a fresh one gives the expected colours. Colour i
    // stands at 198 + 4 x i; the last, 15, starts at 258 and ends the record at 262.
    const ColorPalette palette;
    for (int i = 0; i < 16; ++i)
        PutU32LE(&want[198 + 4 * size_t(i)], palette.GetColor(i));
    EXPECT_EQ(got, want);
}

TEST(PlotFileRecords, DiagramAndCurveHeadsMatchTheirLayouts)
{
    SmallPage page;
    const std::vector<uint8_t> file = page.Bytes();

    std::vector<uint8_t> diagram(126, 0);
    PutU16LE(&diagram[0], 0x6E84);
    // Counts the body only, without the 126 bytes of the head, so the whole record read below has
    // 126 + 1910 = 2036 bytes.
    PutU32LE(&diagram[2], 1910);
    PutU16LE(&diagram[6], 2);   // two axes from ordinal 0
    PutU16LE(&diagram[10], 1);  // one curve from ordinal 0
    Put(diagram, 46, "Dia");
    const std::vector<uint8_t> d = RecordBytes(file, XdfDiagram, 0, 126 + 1910);
    // Only the head is compared byte by byte; of the settings behind it, just the version and the
    // type are checked.
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 126), diagram);
    EXPECT_EQ(GetU16LE(&d[126]), 9);        // settings version
    EXPECT_EQ(GetI16LE(&d[126 + 2]), DT_2D);

    std::vector<uint8_t> curve(124, 0);
    PutU16LE(&curve[0], 0x6A9C);
    PutU32LE(&curve[2], 1718);
    PutU16LE(&curve[6], 0);    // the first data set
    // An ordinal among the array records: X and Y are 0 and 1, so 2 comes next. It is written even
    // though this curve has no extra arrays and the count at offset 8 stays 0.
    PutU16LE(&curve[10], 2);   // extra arrays would follow the set's X and Y
    // The curve's data set number, which SmallPage never sets; ProjectCurvesReferToTheirDataSets
    // finds its 4 in the same place.
    PutI32LE(&curve[16], -1);
    // The curve was given no name of its own; its record carries that of the diagram.
    Put(curve, 44, "Dia");
    const std::vector<uint8_t> c = RecordBytes(file, XdfCurve, 0, 124 + 1718);
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 124), curve);
    EXPECT_EQ(GetI16LE(&c[124 + 1362]), 2);    // dimension
    EXPECT_EQ(GetU16LE(&c[124 + 1656]), 12);   // curve version

    // The axes are blocks keyed by diagram type and index.
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(file.data(), file.size()), nullptr);
    // The upper four bits hold the diagram type and the lower twelve the axis index, so the two
    // axes of a 2D diagram have the keys 8192 and 8193.
    EXPECT_EQ(f.GetEntryKey(0, XdfAxis), 2 * 4096 + 0);
    EXPECT_EQ(f.GetEntryKey(1, XdfAxis), 2 * 4096 + 1);
    EXPECT_EQ(f.GetEntryKey(0, XdfPlot), PlotFile::kPageKey);
    EXPECT_EQ(f.GetEntryKey(0, XdfDiagram), PlotFile::kPageDiagramKey);
    EXPECT_EQ(f.GetEntryKey(0, XdfCurve), PlotFile::kPageDiagramKey);
    EXPECT_EQ(RecordBytes(file, XdfAxis, 0, 4), (std::vector<uint8_t>{0x24, 0x02, 0, 0}));
}

TEST(PlotFileRecords, RecordsStandInPageOrder)
{
    const std::vector<uint16_t> want = {
        XdfPlot,
        // 2D: two axes, the curve with its set, X and Y, two extra arrays
        // and its data labels.
        XdfDiagram, XdfAxis, XdfAxis, XdfCurve, XdfDataSet, XdfArray, XdfArray, XdfArray, XdfArray, XdfDataLabel,
        // 3D grid: three axes, the curve with X, Y and the Z matrix.
        XdfDiagram, XdfAxis, XdfAxis, XdfAxis, XdfCurve, XdfDataSet, XdfArray, XdfArray, XdfArray,
        // Contour: the curve with its contour block, then the template.
        XdfDiagram, XdfAxis, XdfAxis, XdfAxis, XdfCurve, XdfDataSet, XdfArray, XdfArray, XdfArray, XdfContour,
        XdfCurveTemplate, XdfContour};
    // The order matters beyond this list, because heads refer to their parts by first ordinal and
    // count: the records of one diagram or curve have to stand together, in sequence.
    EXPECT_EQ(EntryTypes(plot_fixture::FixturePageBytes()), want);
}

TEST(PlotFileRecords, PageWrittenReadAndWrittenAgainGivesTheSameBytes)
{
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    const std::vector<uint8_t> first = plot_fixture::PageBytes(w, list);

    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(first.data(), first.size()), nullptr);
    DiagWindow back;
    DiagList read;
    const PlotLoadResult r = LoadPlotPage(in, back, read, false, 0, false);
    ASSERT_EQ(r.error, nullptr);
    EXPECT_TRUE(r.pageRead);
    // Filling the window from a file must not count as an edit by the user.
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.Page().Settings().Name(), "Seite mit drei Diagrammen");
    EXPECT_EQ(back.Page().Settings().GetPageFontRaw(), w.Page().Settings().GetPageFontRaw());
    EXPECT_FALSE(back.Page().Settings().Palette().Differs(w.Page().Settings().Palette()));
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Node(2)->name, "H\xC3\xB6henlinien");
    // The values below come from optional parts (extra arrays, labels, template). They are checked
    // one by one because bytes that match on rewriting would not show that the parts can be
    // reached in the objects.
    const Curve* c = read.GetDiagram(0)->FirstCurve();
    ASSERT_NE(c->GetExtraData(3), nullptr);
    EXPECT_EQ(c->GetExtraData(3)->GetDouble1D(2), 0.7);
    ASSERT_NE(c->GetDataLabelParams(), nullptr);
    EXPECT_EQ(c->GetDataLabelParams()->format, "%.2f Grad");
    ASSERT_NE(read.GetDiagram(2)->TemplateCurve(), nullptr);
    EXPECT_EQ(read.GetDiagram(2)->TemplateCurve()->style.colorNumber, 5);
    EXPECT_EQ(read.GetDiagram(1)->FirstCurve()->RawArray(2)->GetElemCount(), 6u);

    const std::vector<uint8_t> again = plot_fixture::PageBytes(back, read);
    // Has to stop the test on a difference: std::mismatch below takes its length from the second
    // writing alone and would read past the end of a shorter first one.
    ASSERT_EQ(again.size(), first.size());
    const auto differ = std::mismatch(again.begin(), again.end(), first.begin());
    // Reports the offset of the first differing byte instead of printing two whole files; equal
    // files give the full size.
    EXPECT_EQ(static_cast<size_t>(differ.first - again.begin()), again.size()) << "the first difference";
}

TEST(PlotFileRecords, KeysLeaveOutCurvesAndTemplates)
{
    struct Case {
        uint16_t key;
        uint16_t curveCount, hasTemplate;
        std::vector<uint16_t> types;
    };
    const Case cases[] = {
        {12612, 2, 0, {XdfDiagram, XdfAxis, XdfAxis, XdfCurve, XdfDataSet, XdfArray, XdfArray, XdfCurve,
                       XdfDataSet, XdfArray, XdfArray}},
        // Without curves: the first curve becomes the template, without data.
        {22084, 0, 1, {XdfDiagram, XdfAxis, XdfAxis, XdfCurveTemplate}},
        {22596, 0, 0, {XdfDiagram, XdfAxis, XdfAxis}},
    };
    for (const Case& k : cases) {
        Diagram d(DT_2D);
        AddPlainAxes(d, 2);
        d.AddCurve(ValuesArry({1, 2}).release(), ValuesArry({3, 4}).release(), nullptr, 1, true, false);
        d.AddCurve(ValuesArry({1, 2}).release(), ValuesArry({5, 6}).release(), nullptr, 1, true, false);
        // Marks the first curve, so that the template read back can be told from one made of the
        // second curve or of defaults.
        d.FirstCurve()->style.colorNumber = 7;
        XtdMemFile f;
        f.InitForWriting(0, "");
        ASSERT_EQ(WriteDiagram(f, d, k.key, "K"), nullptr);
        const std::vector<uint8_t> file = Finished(f);
        EXPECT_EQ(EntryTypes(file), k.types) << k.key;
        const std::vector<uint8_t> head = RecordBytes(file, XdfDiagram, 0, 126);
        EXPECT_EQ(GetU16LE(&head[10]), k.curveCount) << k.key;
        EXPECT_EQ(GetU16LE(&head[14]), k.hasTemplate) << k.key;

        XtdMemFile in;
        ASSERT_EQ(in.AttachForeign(file.data(), file.size()), nullptr);
        // Read with the key for everything, so whatever is absent here was already left out when
        // writing.
        Diagram back;
        ASSERT_EQ(ReadDiagram(in, 0, back, PlotFile::kEverything, nullptr, false), nullptr);
        EXPECT_EQ(back.CurveCount(), k.curveCount);
        EXPECT_EQ(back.TemplateCurve() != nullptr, k.hasTemplate == 1);
        if (back.TemplateCurve()) {
            EXPECT_EQ(back.TemplateCurve()->style.colorNumber, 7);
        }
    }
}

TEST(PlotFileRecords, ProjectCurvesReferToTheirDataSets)
{
    Diagram d(DT_2D);
    Curve* c = d.AddCurve(ValuesArry({1, 2, 3}).release(), ValuesArry({4, 5, 6}).release(), nullptr, 1, true, false);
    // The number by which a project curve names its data. The curve still holds its X and Y here,
    // so leaving them out of the project stream is up to the writer.
    c->Data()->dataSetNumber = 4;
    c->PutExtraArray(1, ValuesArry({0.5, 0.5, 0.5}), true);

    // The same diagram goes into both kinds of stream; only the kind passed to InitForWriting
    // tells the writer whether to store the data set or just refer to it.
    for (const uint32_t kind : {plot_fixture::kProject, plot_fixture::kPlotKind}) {
        const bool project = kind == plot_fixture::kProject;
        XtdMemFile f;
        f.InitForWriting(kind, "");
        ASSERT_EQ(WriteDiagram(f, d, PlotFile::kPageDiagramKey, "P"), nullptr);
        const std::vector<uint8_t> file = Finished(f);
        const std::vector<uint8_t> head = RecordBytes(file, XdfCurve, 0, 124);
        // 0xFFFF says that no data set record belongs to the curve; in a plot file the set is the
        // first one, ordinal 0.
        EXPECT_EQ(GetU16LE(&head[6]), project ? 0xFFFF : 0);
        EXPECT_EQ(GetI32LE(&head[16]), 4);
        EXPECT_EQ(GetU16LE(&head[8]), 0x20 | 1);   // slot 1, one array
        // First ordinal of the extra arrays. In the project stream no X and Y are written before
        // them, so they start at 0 instead of 2.
        EXPECT_EQ(GetU16LE(&head[10]), project ? 0 : 2);

        XtdMemFile in;
        ASSERT_EQ(in.AttachForeign(file.data(), file.size()), nullptr);
        EXPECT_EQ(in.CountEntries(XdfDataSet), project ? 0u : 1u);
        Diagram back;
        ASSERT_EQ(ReadDiagram(in, 0, back, PlotFile::kEverything, nullptr, true), nullptr);
        const Curve* b = back.FirstCurve();
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->Data(), nullptr);
        if (project) {
            EXPECT_EQ(b->Data()->dataSetNumber, 4);
            // The curve comes back with its number but without arrays; these have to be fetched
            // from the project's data set afterwards.
            EXPECT_EQ(b->RawArray(0), nullptr);
        } else {
            ASSERT_NE(b->RawArray(1), nullptr);
            EXPECT_EQ(b->RawArray(1)->GetDouble1D(2), 6);
        }
        // Extra arrays belong to the curve and not to its data set, so they are stored and read
        // back in both kinds.
        ASSERT_NE(b->GetExtraData(1), nullptr);
        EXPECT_EQ(b->GetExtraData(1)->GetDouble1D(0), 0.5);
    }
}

TEST(PlotFileRecords, CopiesPlotsDiagramsAndCurvesIntoAnotherStream)
{
    const std::vector<uint8_t> file = plot_fixture::FixturePageBytes();
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(file.data(), file.size()), nullptr);

    XtdMemFile page;
    page.InitForWriting(0, "");
    ASSERT_EQ(CopyPlotRecord(in, XdfPlot, 0, page), nullptr);
    // Copying the page record brings along its diagrams, axes, curves and data in the same order,
    // so the new stream equals the source byte for byte.
    EXPECT_EQ(Finished(page), file);

    XtdMemFile one;
    one.InitForWriting(0, "");
    ASSERT_EQ(CopyPlotRecord(in, XdfDiagram, 2, one), nullptr);
    // This is the curve of the page's first diagram. The contour diagram copied before it has
    // already brought a curve with ordinal 0, so this one gets ordinal 1 in the new stream and is
    // read as such below.
    ASSERT_EQ(CopyPlotRecord(in, XdfCurve, 0, one), nullptr);
    const std::vector<uint8_t> copied = Finished(one);
    XtdMemFile back;
    ASSERT_EQ(back.AttachForeign(copied.data(), copied.size()), nullptr);
    Diagram d;
    std::string name;
    ASSERT_EQ(ReadDiagram(back, 0, d, PlotFile::kEverything, &name, false), nullptr);
    EXPECT_EQ(d.Type(), DT_Contour);
    EXPECT_EQ(name, "H\xC3\xB6henlinien");
    Curve c;
    ASSERT_EQ(ReadCurve(back, 1, c, &name, false, false), nullptr);
    // Extra arrays exist only on the 2D curve of the fixture page, so this value proves that
    // ordinal 1 is the curve copied on its own and not the contour diagram's.
    EXPECT_EQ(c.GetExtraData(2)->GetDouble1D(0), 0.1);
    // An axis cannot be copied on its own; the call must answer with an error text.
    EXPECT_NE(CopyPlotRecord(in, XdfAxis, 0, one), nullptr);
}

}  // namespace ORV_UNITY_ID
