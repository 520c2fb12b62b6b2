// Masters and their files: saving a master binds it to the written file
// (8-bit formats only after the question; FITS counts as 16 bits), a failed
// write changes neither the old file nor the recorded name, and a master a
// session names only by its file is found at its path, beside the session
// file, or through the user's choice, else removed and switched off.
#include "DocTestSupport.h"
#include "calib/MasterHost.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ORV_UNITY_ID {

namespace {

// The master commands' file choice, scripted.
class ChoosingCommands : public MasterHost {
public:
    std::string choice;
    // Keeps one title for each time a file was asked for, so a test can also check that no
    // question was put.
    std::vector<std::string> titles;
    void MarkModified() override {}
    void RefreshImage(bool) override {}
    bool ScaleImage(const Arry&, double, Arry&) override { return false; }
    bool DecodeBayerDark(int) override { return false; }
    bool SaveMaster(int) override { return false; }
    bool LoadMasterFile(int) override { return false; }
    bool AdaptToCropChange(int, int, int, int) override { return false; }
    std::string ChooseMasterFile(const std::string& title, const std::string&) override
    {
        titles.push_back(title);
        return choice;
    }
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> BytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool SameRgb(const Arry& a, const Arry& b)
{
    // The sizes are compared first, which keeps the loops inside both images.
    if (a.GetDimSize(0) != b.GetDimSize(0) || a.GetDimSize(1) != b.GetDimSize(1))
        return false;
    for (int y = 0; y < static_cast<int>(a.GetDimSize(1)); ++y)
        for (int x = 0; x < static_cast<int>(a.GetDimSize(0)); ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y), q = DocPixel(b, x, y);
            if (p.Red() != q.Red() || p.Green() != q.Green() || p.Blue() != q.Blue())
                return false;
        }
    return true;
}

// Red changes only along x, green only along y and blue with both, so swapped channels or axes
// would show. The whole range of each channel is small, red going from 30000 to 30679, so detail
// would be lost in a format that keeps just the upper 8 bits.
Arry Flat()
{
    return DocImage(8, 5, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(30000 + 97 * x), static_cast<uint16_t>(31000 + 13 * y),
                           static_cast<uint16_t>(29000 + x * y));
    });
}

struct SaveCase {
    const char* label;
    int code;
    const char* ext;
    // 2 means saved with full depth, 1 is returned for an 8-bit format whatever the answer, and a
    // failed write gives 0.
    int result;
    bool asks;
    // Used only when asks is set; the other rows carry a value that is not read.
    MasterQuestions::Answer answer;
    bool bound;   // the master is bound to the written file afterwards
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }

class MasterSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(MasterSave, BindsTheWrittenFileAsTheDepthAllows)
{
    const SaveCase& c = GetParam();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.Masters().flat.image = Flat();
    // The master starts with a different file name, so a refused binding can be recognised by this
    // name being kept.
    doc.Masters().flat.path = "/vorher/flat.fit";
    doc.Masters().flat.description = "Flat";
    // An answer is queued only where a question is expected, and the number of recorded texts then
    // confirms whether one was put.
    if (c.asks)
        q.answers.push_back(c.answer);
    const std::string path = TestTempPath(std::string("master.") + c.ext);
    EXPECT_EQ(MasterFiles(doc).Save(MasterKind::Flat, path, c.code), c.result);
    EXPECT_EQ(q.texts.size(), c.asks ? 1u : 0u);
    if (c.asks) {
        EXPECT_EQ(q.texts[0].rfind("Achtung: Das gewählte Format für die Master-", 0), 0u) << q.texts[0];
        EXPECT_NE(q.texts[0].find("nur 8 Bit Auflösung!"), std::string::npos);
    }
    EXPECT_EQ(doc.Masters().flat.path, c.bound ? path : "/vorher/flat.fit");
    EXPECT_EQ((doc.Masters().flat.flags & MasterFrame::kFileBacked) != 0, c.bound);
    // Only full-depth files are compared, since an 8-bit file cannot return the 16-bit values. A
    // second document does the reading, so the pixels can only come from the file.
    if (c.result == 2) {
        // What was written is what a session reads back.
        ImageDocument other(q);
        ASSERT_TRUE(MasterFiles(other).Load(MasterKind::Flat, path.c_str(), false));
        EXPECT_TRUE(SameRgb(other.Masters().flat.image, doc.Masters().flat.image));
    }
}

// The extension png appears with codes 1 and 2 and tif with 4 and 5: the code decides the depth,
// not the file name.
INSTANTIATE_TEST_SUITE_P(
    Formats, MasterSave,
    ::testing::Values(SaveCase{"FitsNoWarning", 6, "fits", 2, false, MasterQuestions::Yes, true},
                      SaveCase{"Tiff16", 4, "tif", 2, false, MasterQuestions::Yes, true},
                      SaveCase{"Png16", 1, "png", 2, false, MasterQuestions::Yes, true},
                      SaveCase{"Xdf", 8, "xdf", 2, false, MasterQuestions::Yes, true},
                      SaveCase{"Png8Accepted", 2, "png", 1, true, MasterQuestions::Yes, true},
                      SaveCase{"Tiff8Refused", 5, "tif", 1, true, MasterQuestions::No, false}),
    NamedCaseName());

TEST(MasterSaveFailure, KeepsTheOldFileAndTheRecordedName)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const std::string path = TestTempPath("bound.xdf");
    doc.Masters().dark.image = GreyDocImage(6, 4, 900);
    const auto saveDark = [&](const std::string& to) {
        return MasterFiles(doc).Save(MasterKind::Dark, to, ImageFileType::Xdf);
    };
    ASSERT_EQ(saveDark(path), 2);
    const std::vector<uint8_t> old = BytesOf(path);
    // The new image differs in size and level from the saved one, so a write that reached the old
    // file would change its bytes.
    doc.Masters().dark.image = GreyDocImage(60, 40, 1200);
    const std::string other = TestTempPath("other.xdf");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the first save.
    std::ofstream(other) << "alt";
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(WithWriteFault(n, [&] { return saveDark(other); }), 0) << n;
        EXPECT_EQ(doc.Masters().dark.path, path) << n;
        EXPECT_EQ(BytesOf(other), std::vector<uint8_t>({'a', 'l', 't'})) << n;
        // The harder target is the master's own file: it still has to hold the earlier image after
        // the failure.
        EXPECT_EQ(WithWriteFault(n, [&] { return saveDark(path); }), 0) << n;
        EXPECT_EQ(BytesOf(path), old) << n;
    }
    // Each failed save reports once: three rounds with two targets make six.
    EXPECT_EQ(q.errors.size(), 6u);
}

TEST(MasterSaveRefused, OverwrittenOwnFileUnbindsTheMaster)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const std::string path = TestTempPath("own.png");
    doc.Masters().flat.image = Flat();
    ASSERT_EQ(MasterFiles(doc).Save(MasterKind::Flat, path, ImageFileType::Png16), 2);
    q.answers.push_back(MasterQuestions::No);
    // The 8-bit version goes over the very file the master was bound to. That file no longer holds
    // the full depth, so with the answer No the binding must go, even though the name is the same.
    EXPECT_EQ(MasterFiles(doc).Save(MasterKind::Flat, path, ImageFileType::Png8), 1);
    EXPECT_EQ(doc.Masters().flat.flags & MasterFrame::kFileBacked, 0u);
}

// Puts a document into the state after a session was read: the dark has a file name and flags but
// no pixels. q is declared before doc because doc is built from it.
struct PendingFixture {
    ScriptedImageQuestions q;
    ImageDocument doc{q};
    ChoosingCommands commands;
    std::string file;

    explicit PendingFixture(const std::string& name)
    {
        file = TestTempPath(name);
        // A separate document writes the file, so doc itself never holds the image before it is
        // loaded.
        ImageDocument writer(q);
        writer.Masters().dark.image = GreyDocImage(7, 3, 4000);
        EXPECT_EQ(MasterFiles(writer).Save(MasterKind::Dark, file, ImageFileType::Fits), 2);
        doc.ConnectMasters(&commands, nullptr);
        doc.Masters().dark.flags = MasterFrame::kFileBacked | MasterFrame::kPending;
        doc.Masters().dark.path = file;
        // The dark correction is switched on so that a failed load can be seen to switch it off.
        doc.View().ownParams.correctionFlags |= MasterSet::kDarkOn;
    }
};

TEST(PendingMaster, ReadFromItsRecordedPath)
{
    PendingFixture f("pending.fits");
    // The third argument becomes the master's description once the file is read.
    EXPECT_TRUE(MasterFiles(f.doc).LoadPending(MasterKind::Dark, "/sitzung/s.qim", "Dunkel 10"));
    EXPECT_TRUE(SameRgb(f.doc.Masters().dark.image, GreyDocImage(7, 3, 4000)));
    EXPECT_EQ(f.doc.Masters().dark.description, "Dunkel 10");
    EXPECT_EQ(f.doc.Masters().dark.flags & (MasterFrame::kPending | MasterFrame::kReading), 0u);
    EXPECT_TRUE(f.q.errors.empty());
}

TEST(PendingMaster, FoundBesideTheSessionFile)
{
    PendingFixture f("beside.fits");
    const std::string dir = TestTempPath("sessiondir");
    std::filesystem::create_directories(dir);
    const std::string moved = dir + "/" + std::filesystem::path(f.file).filename().string();
    // Moving the file leaves nothing at the recorded path. It can be found only by joining the
    // session file's directory with the recorded file name, and the master's path is then changed
    // to that place.
    std::filesystem::rename(f.file, moved);
    EXPECT_TRUE(MasterFiles(f.doc).LoadPending(MasterKind::Dark, (dir + "/s.qim").c_str(), nullptr));
    EXPECT_EQ(f.doc.Masters().dark.path, moved);
    EXPECT_TRUE(f.q.errors.empty());
    EXPECT_TRUE(f.commands.titles.empty());
}

TEST(PendingMaster, MissingFileIsReportedThenChosen)
{
    PendingFixture f("chosen.fits");
    const std::string chosen = TestTempPath("anders.fits");
    // The file gets a new name as well, so searching beside the session file cannot find it
    // either.
    std::filesystem::rename(f.file, chosen);
    f.commands.choice = chosen;
    EXPECT_TRUE(MasterFiles(f.doc).LoadPending(MasterKind::Dark, "/sitzung/s.qim", "Dunkel"));
    // The missing file is reported once although the load succeeds in the end through the user's
    // choice.
    ASSERT_EQ(f.q.errors.size(), 1u);
    EXPECT_NE(f.q.errors[0].find("Die eingetragene Master-Dark Datei konnte nicht gefunden werden!"),
              std::string::npos);
    EXPECT_EQ(f.doc.Masters().dark.path, chosen);
    EXPECT_TRUE(f.doc.Masters().dark.HasImage());
}

TEST(PendingMaster, NothingChosenRemovesAndSwitchesOff)
{
    PendingFixture f("gone.fits");
    std::filesystem::remove(f.file);
    // Without a session path there is no directory to search, so after the recorded path only the
    // user's choice is left.
    EXPECT_FALSE(MasterFiles(f.doc).LoadPending(MasterKind::Dark, nullptr, nullptr));
    EXPECT_FALSE(f.doc.Masters().dark.HasImage());
    // The flags are cleared completely, the pending bit included, so the record does not remain
    // waiting for a file.
    EXPECT_EQ(f.doc.Masters().dark.flags, 0u);
    EXPECT_EQ(f.doc.View().ownParams.correctionFlags & MasterSet::kDarkOn, 0);
    EXPECT_EQ(f.commands.titles.size(), 1u);
}

TEST(PendingMaster, EmbeddedRecordIsNotRestored)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.Masters().flat.flags = 2;
    doc.Masters().flat.path = "/x.fit";
    // The record names a path but is refused all the same, and its flags are reset. No commands
    // are connected here, so a file choice is not available.
    EXPECT_FALSE(MasterFiles(doc).LoadPending(MasterKind::Flat, nullptr, nullptr));
    EXPECT_EQ(doc.Masters().flat.flags, 0u);
}

} // namespace

}  // namespace ORV_UNITY_ID
