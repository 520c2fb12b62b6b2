// Damaged plot files: a real page cut at every 64th byte and seeded bit flips
// of it load or fail with one of the container's error texts, never crash
// (the sanitizer build turns a memory fault into a failure); records whose
// type, axis index, dimension or counts cannot be right are refused before
// anything is read from them.
#include "fuzz/PlotFileReadAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<uint8_t> RealPage()
{
    return plot_fixture::FixturePageBytes();
}

// The texts a damaged plot file may give: the plot records' own, those of
// the container when a record or the directory runs past the end (nothing
// left to open), and those of its array records.
const std::set<std::string>& AllowedTexts()
{
    static const std::set<std::string> texts = [] {
        std::set<std::string> t;
        for (int32_t code : {DFE_UnknownDiagram, DFE_BadObjectSize, DFE_UnknownCurve, DFE_UnknownPlot,
                             DFE_UnknownObject, DFE_UnexpectedEof, DFE_UnknownFileFormat, DFE_ArrayHasNoData,
                             DFE_TooManyValues, DFE_TooManyDimensions, DFE_ArrayTooLarge, DFE_InflateFailed,
                             DFE_NotOpenForRead, DFE_UnknownDataType})
            t.insert(DataFileErrorText(code));
        t.insert(ArryErrorText(ArryErrorCode::BadSize));
        return t;
    }();
    return texts;
}

void ExpectKnownFailures(const std::vector<uint8_t>& bytes, const std::string& what)
{
    for (const std::string& error : plotfile_fuzz::PlotFileReadAll(bytes.data(), bytes.size()))
        EXPECT_TRUE(AllowedTexts().count(error)) << what << ": " << error;
}

// The offset of the n-th record of a type in the bytes.
uint32_t RecordOffset(const std::vector<uint8_t>& bytes, uint16_t type, int32_t n)
{
    XtdMemFile f;
    EXPECT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);
    const int32_t entry = f.FindEntry(n, type);
    EXPECT_GE(entry, 0);
    return f.GetEntry(static_cast<uint32_t>(entry)).offset;
}

const char* LoadPage(const std::vector<uint8_t>& bytes, DiagWindow& w, DiagList& list, PlotLoadResult* out = nullptr)
{
    XtdMemFile f;
    if (const char* error = f.AttachForeign(bytes.data(), bytes.size()))
        return error;
    const PlotLoadResult r = LoadPlotPage(f, w, list, false, 0, false);
    if (out)
        *out = r;
    return r.error;
}

}  // namespace

TEST(PlotFileDamaged, CorpusSamplesLoadWhole)
{
    // The fuzz target's seeds are pages as this program wrote them: they
    // load without a failure.
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestSourcePath(__FILE__, "corpus_plot"))) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(plotfile_fuzz::PlotFileReadAll(bytes.data(), bytes.size()).empty()) << entry.path();
        ++samples;
    }
    EXPECT_GE(samples, 1);
}

TEST(PlotFileDamaged, PageCutAtEvery64thByteLoadsOrFails)
{
    const std::vector<uint8_t> page = RealPage();
    ASSERT_GT(page.size(), 4000u);
    for (size_t cut = 0; cut < page.size(); cut += 64)
        ExpectKnownFailures(std::vector<uint8_t>(page.begin(), page.begin() + cut), "cut at " + std::to_string(cut));
}

TEST(PlotFileDamaged, SeededBitFlipsLoadOrFail)
{
    const std::vector<uint8_t> page = RealPage();
    std::mt19937 rng(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = page;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // Mostly inside the records, now and then in the directory.
            const size_t at = rng() % 8 ? 1024 + rng() % (bytes.size() - 1024) : rng() % 1024;
            bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        ExpectKnownFailures(bytes, "round " + std::to_string(round));
    }
}

TEST(PlotFileDamaged, ImpossibleFieldsAreRefusedWithTheRecordsError)
{
    const std::vector<uint8_t> page = RealPage();
    const uint32_t pageAt = RecordOffset(page, XdfPlot, 0);
    const uint32_t diagramAt = RecordOffset(page, XdfDiagram, 0);
    const uint32_t curveAt = RecordOffset(page, XdfCurve, 0);
    struct Case {
        const char* what;
        uint32_t at;
        uint16_t value;
        int32_t code;
    };
    const Case cases[] = {
        {"page tag", pageAt, 0x1234, DFE_UnknownPlot},
        {"diagrams beyond the directory", pageAt + 4, 9, DFE_UnknownObject},
        {"first diagram beyond the directory", pageAt + 6, 2, DFE_UnknownObject},
        {"diagram tag", diagramAt, 0x1234, DFE_UnknownDiagram},
        {"diagram body size", diagramAt + 4, 1, DFE_UnknownDiagram},
        {"diagram type 5", diagramAt + 126 + 2, 5, DFE_UnknownDiagram},
        {"diagram type 1", diagramAt + 126 + 2, 1, DFE_UnknownDiagram},
        {"axes beyond the directory", diagramAt + 6, 60, DFE_UnknownObject},
        {"curves beyond the directory", diagramAt + 10, 4, DFE_UnknownObject},
        {"curve tag", curveAt, 0x1234, DFE_UnknownCurve},
        {"curve dimension 4", curveAt + 124 + 1362, 4, DFE_UnknownCurve},
        {"curve dimension 0", curveAt + 124 + 1362, 0, DFE_UnknownCurve},
        {"curve of 2D data as 3D", curveAt + 124 + 1362, 3, DFE_UnknownCurve},
        {"data set beyond the directory", curveAt + 6, 40, DFE_UnknownObject},
        {"labels beyond the directory", curveAt + 14, 9, DFE_UnknownObject},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = page;
        PutU16LE(&bytes[k.at], k.value);
        DiagWindow w;
        DiagList list;
        EXPECT_STREQ(LoadPage(bytes, w, list), DataFileErrorText(k.code)) << k.what;
    }
}

TEST(PlotFileDamaged, AxisIndexBeyondFifteenGroupsIsRefused)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    XtdMemFile f;
    f.InitForWriting(0, "");
    ASSERT_EQ(WriteDiagram(f, d, PlotFile::kPageDiagramKey, "A"), nullptr);
    std::vector<uint8_t> bytes = plot_fixture::Finished(f);
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    const int32_t entry = in.FindEntry(1, XdfAxis);
    // Group 15 is one beyond the last (key: type x 4096 + index 46).
    PutU16LE(&bytes[xdfile::kFirstEntryOffset + 8 * size_t(entry) + 2], 2 * 4096 + 46);
    XtdMemFile bad;
    ASSERT_EQ(bad.AttachForeign(bytes.data(), bytes.size()), nullptr);
    Diagram back;
    EXPECT_STREQ(ReadDiagram(bad, 0, back, PlotFile::kEverything, nullptr, false),
                 DataFileErrorText(DFE_BadObjectSize));
    EXPECT_EQ(back.CountAxes(true), 1);
}

TEST(PlotFileDamaged, FailedDiagramLeavesThePageModifiedAndUnbound)
{
    // The third diagram's curve is damaged: the page keeps the first two,
    // marked modified, and tells its window not to keep the file's name.
    const std::vector<uint8_t> page = RealPage();
    std::vector<uint8_t> bytes = page;
    PutU16LE(&bytes[RecordOffset(page, XdfCurve, 2)], 0x1234);
    DiagWindow w;
    DiagList list;
    PlotLoadResult r;
    EXPECT_STREQ(LoadPage(bytes, w, list, &r), DataFileErrorText(DFE_UnknownCurve));
    EXPECT_TRUE(r.pageRead);
    EXPECT_TRUE(r.damaged);
    EXPECT_TRUE(w.Modified());
    EXPECT_EQ(list.Count(), 2);

    DiagWindow whole;
    DiagList all;
    EXPECT_EQ(LoadPage(page, whole, all, &r), nullptr);
    EXPECT_FALSE(r.damaged);
    EXPECT_FALSE(whole.Modified());
    EXPECT_EQ(all.Count(), 3);
}

TEST(PlotFileDamaged, UnterminatedTextsEndInsideTheirFields)
{
    const std::vector<uint8_t> page = RealPage();
    std::vector<uint8_t> bytes = page;
    const uint32_t pageAt = RecordOffset(page, XdfPlot, 0);
    const uint32_t diagramAt = RecordOffset(page, XdfDiagram, 0);
    std::fill(bytes.begin() + pageAt + 46, bytes.begin() + pageAt + 78, 'F');     // face name
    std::fill(bytes.begin() + pageAt + 118, bytes.begin() + pageAt + 198, 'P');   // page name
    std::fill(bytes.begin() + diagramAt + 46, bytes.begin() + diagramAt + 126, 'D');
    DiagWindow w;
    DiagList list;
    ASSERT_EQ(LoadPage(bytes, w, list), nullptr);
    EXPECT_EQ(w.Page().Settings().GetPageFontRaw().face, std::string(31, 'F'));
    EXPECT_EQ(w.Page().Settings().Name(), std::string(79, 'P'));
    EXPECT_EQ(list.Node(0)->name, std::string(79, 'D'));
}

}  // namespace ORV_UNITY_ID
