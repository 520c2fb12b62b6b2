// Whether an entry's file may be deleted with it: files are compared by
// identity, so other frames of one video anywhere in the list and the
// master's file under another name (a link) are recognised.
#include "stack/ImageListRows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "data/FileIdentity.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string MakeFile(const std::string& name)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path) << name;
    return path;
}

// 14 entries: the master m.fit at 0; the five frames of video.avi at 2, 6,
// 7, 9 and 12; a symbolic link to m.fit at 4 and a hard link to it at 5;
// a missing file at 10 and 11 (the same name twice) and at 13; every other
// position a file of its own.
ImageList Series(int32_t master)
{
    const std::string m = MakeFile("del-m.fit");
    const std::string video = MakeFile("del-video.avi");
    const std::string soft = TestTempPath("del-soft.fit");
    const std::string hard = TestTempPath("del-hard.fit");
    EXPECT_EQ(::symlink(m.c_str(), soft.c_str()), 0);
    EXPECT_EQ(::link(m.c_str(), hard.c_str()), 0);
    const std::string missing = TestTempPath("del-missing.fit");
    ImageList list;
    for (int32_t p = 0; p < 14; ++p) {
        std::string name;
        switch (p) {
        case 0: name = m; break;
        case 2: case 6: case 7: case 9: case 12: name = video; break;
        case 4: name = soft; break;
        case 5: name = hard; break;
        case 10: case 11: name = missing; break;
        case 13: name = TestTempPath("del-gone.fit"); break;
        default: name = MakeFile("del-" + std::to_string(p) + ".fit"); break;
        }
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        list.PutEntry(p, e);
    }
    list.Master_Index = master;
    return list;
}

struct DeletionCase {
    int32_t master;  // Master_Index
    int32_t position;
    FileDeletionCheck answer;
};

}  // namespace

class FileDeletionTest : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(FileDeletionTest, AnswersByFileIdentity)
{
    const DeletionCase& c = GetParam();
    const ImageList list = Series(c.master);
    EXPECT_EQ(list.CheckFileDeletion(c.position), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileDeletionTest,
    ::testing::Values(
        // The video's first frame: its neighbours name other files, but
        // four more frames are further down.
        DeletionCase{0, 2, FileDeletionCheck::OtherFrames},
        DeletionCase{0, 12, FileDeletionCheck::OtherFrames},
        DeletionCase{0, 3, FileDeletionCheck::Alone},
        DeletionCase{0, 0, FileDeletionCheck::MasterFile},
        DeletionCase{0, 4, FileDeletionCheck::MasterFile},
        DeletionCase{0, 5, FileDeletionCheck::MasterFile},
        // The master remembered while a local image shows.
        DeletionCase{~1, 1, FileDeletionCheck::MasterFile}, DeletionCase{~4, 0, FileDeletionCheck::MasterFile},
        // The master among the video's frames protects all of them.
        DeletionCase{7, 2, FileDeletionCheck::MasterFile},
        // No master: the links are just other entries of one file.
        DeletionCase{-1, 0, FileDeletionCheck::OtherFrames},
        DeletionCase{-1, 4, FileDeletionCheck::OtherFrames},
        // Missing files: equal names still belong together.
        DeletionCase{0, 10, FileDeletionCheck::OtherFrames},
        DeletionCase{0, 13, FileDeletionCheck::Alone},
        DeletionCase{0, 14, FileDeletionCheck::NoEntry},
        DeletionCase{0, -1, FileDeletionCheck::NoEntry}));

TEST(SameFile, LinksAndSpellingsAreOneFile)
{
    const std::string a = MakeFile("same-a.fit");
    const std::string b = MakeFile("same-b.fit");
    const size_t slash = a.rfind('/');
    EXPECT_TRUE(SameFile(a, a));
    EXPECT_FALSE(SameFile(a, b));
    // Another spelling of the same path.
    EXPECT_TRUE(SameFile(a, a.substr(0, slash) + "/./" + a.substr(slash + 1)));
    const std::string none = TestTempPath("same-none.fit");
    EXPECT_FALSE(SameFile(a, none));
    EXPECT_TRUE(SameFile(none, none));
}

}  // namespace ORV_UNITY_ID
