// A quantity of every entry as a data set: values in number order against
// positions or file times, the matrix kinds, and the refused cases.
#include "stack/ImageList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "base/Errors.h"
#include "data/d2DSet.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Three entries whose numbers run backwards, with files written 0, 10 and
// 25 seconds apart (the last file may be left out).
ImageList Series(bool withFiles, bool lastFile = true)
{
    ImageList list;
    const double shifts[] = {256.0, -512.0, 128.0};
    for (int p = 0; p < 3; ++p) {
        const std::string name = TestTempPath("frame" + std::to_string(p) + ".fit");
        if (withFiles && (p < 2 || lastFile)) {
            std::ofstream(name) << "x";
            const timespec times[2] = {{0, UTIME_OMIT}, {1700000000 - 10 * p - (p == 2 ? 5 : 0), 0}};
            utimensat(AT_FDCWD, name.c_str(), times, 0);
        }
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = 2 - p;
        e.X = static_cast<float>(shifts[p]);
        e.Frameindex = static_cast<uint32_t>(p);
        e.Trans.order = 1;
        e.Trans.A = p;
        e.Trans.sy = 0.5;
        e.N = 10 * p;
        e.Drift = 0.25 * p;
        list.PutEntry(p, e);
    }
    return list;
}

}  // namespace

TEST(ImageListExport, SingleValuesInNumberOrderAgainstPositionsOrTimes)
{
    {
        ImageList list = Series(false);
        d2DSet set;
        std::string title;
        ASSERT_EQ(list.ExportColumn(1, set, title), 3);
        EXPECT_EQ(title, "X-Positionskorrektur");
        ASSERT_EQ(set.X.GetSize1D(), 3u);
        // Number 0 is the last entry.
        EXPECT_EQ(set.X.GetDouble1D(0), 2.0);
        EXPECT_EQ(set.X.GetDouble1D(2), 0.0);
        EXPECT_EQ(set.Y.GetDouble1D(0), -0.5);
        EXPECT_EQ(set.Y.GetDouble1D(1), 2.0);
        EXPECT_EQ(set.Y.GetDouble1D(2), -1.0);
    }
    {
        // Times relative to the file of number 0 (the last entry, written
        // first), plus the frame index in microseconds.
        ImageList list = Series(true);
        d2DSet set;
        std::string title;
        ASSERT_EQ(list.ExportColumn(71, set, title), 3);
        EXPECT_EQ(title, "Sterndrift vs. t(s)");
        EXPECT_NEAR(set.X.GetDouble1D(0), 0.0 + 2e-6, 1e-9);
        EXPECT_NEAR(set.X.GetDouble1D(1), 15.0 + 1e-6, 1e-9);
        EXPECT_NEAR(set.X.GetDouble1D(2), 25.0, 1e-9);
        EXPECT_EQ(set.Y.GetDouble1D(0), 0.5);
    }
    {
        // Without the file of number 0 no times are used at all.
        ImageList list = Series(true, false);
        std::remove(list.Name(2).c_str());
        d2DSet set;
        std::string title;
        ASSERT_EQ(list.ExportColumn(65, set, title), 3);
        EXPECT_EQ(title, "Zahl der im Bild identifizierten Sterne");
        EXPECT_EQ(set.X.GetDouble1D(1), 1.0);
        EXPECT_EQ(set.Y.GetDouble1D(0), 20.0);
    }
}

TEST(ImageListExport, MatrixKindsGiveColumnsAndRows)
{
    ImageList list = Series(false);
    struct Case {
        int32_t kind;
        uint32_t columns;
        uint32_t column;  // one checked column, 0-based
        double values[3];  // that column for numbers 0, 1, 2
    };
    for (const Case& c : {Case{32, 23, 1, {2.0, 1.0, 0.0}}, Case{32, 23, 22, {0.5, 0.5, 0.5}},
                          Case{64, 7, 0, {20.0, 10.0, 0.0}}, Case{64, 7, 6, {0.5, 0.25, 0.0}}}) {
        d2DSet set;
        std::string title;
        ASSERT_EQ(list.ExportColumn(c.kind, set, title), 3);
        ASSERT_EQ(set.Y.GetSize1D(), c.columns);
        EXPECT_EQ(set.Y.GetDouble1D(0), 1.0);
        EXPECT_EQ(set.Y.GetDouble1D(c.columns - 1), c.columns);
        ASSERT_EQ(set.Z.Rank(), 2);
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t at[2] = {i, c.column};
            double v = 0.0;
            std::memcpy(&v, set.Z.ElemAddress(at, 1), sizeof v);
            EXPECT_EQ(v, c.values[i]) << c.kind << " column " << c.column << " row " << i;
        }
    }
}

TEST(ImageListExport, UnknownKindsEmptyListsAndMatrixTargets)
{
    ImageList list = Series(false);
    d2DSet set;
    std::string title = "bleibt";
    EXPECT_EQ(list.ExportColumn(3, set, title), 0);
    EXPECT_EQ(title, "bleibt");
    ImageList empty;
    EXPECT_EQ(empty.ExportColumn(1, set, title), 0);
    const int32_t extents[2] = {2, 2};
    set.X.InitN(ArryElemType::Double, 2, extents);
    EXPECT_THROW(list.ExportColumn(1, set, title), ArryError);
}

}  // namespace ORV_UNITY_ID
