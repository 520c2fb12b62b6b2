// The window's settings in the image list's text file: the pixel resolution
// written from the window and taken back, and the image-format word, whose
// upper byte the file's value clears; keys absent from the file leave the
// window's values.
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"
#include "image/FitsWriter.h"
#include "imagedoc/ListFileImport.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ORV_UNITY_ID {

namespace {

class NoListQuestions : public ImageListFileQuestions {
public:
    std::vector<std::string> asked;
    bool AskYesNo(const std::string& text, const std::string&) override
    {
        asked.push_back(text);
        return false;
    }
    void Notify(const std::string& text, const std::string&) override { asked.push_back(text); }
};

struct Window {
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    ImageList list;
    Window() { doc.LendList(&list); }
};

std::string Frame(const char* name)
{
    const std::string path = TestTempPath(name);
    EXPECT_EQ(WriteFitsImage(path.c_str(), GreyDocImage(4, 3, 500), false, true, ""), nullptr);
    return path;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ListFileSettings, PixelResolutionAndFormatTravelWithTheList)
{
    Window a;
    for (int i = 0; i < 2; ++i) {
        a.list.SetEntry(i, Frame(i ? "listset_b.fit" : "listset_a.fit"));
        ImageListEntry e = GetDefaultEntry();
        e.Number = i;
        a.list.PutEntry(i, e);
    }
    a.list.Master_Index = 0;
    a.doc.Alignment().manualAlignState[AlignmentState::kPixelResolutionWord] = 7;
    a.doc.View().ownParams.format = 0x1234;
    const std::string path = TestTempPath("listset.txt");
    ASSERT_EQ(ExportImageList(path, a.list, ListFileImport(a.doc).Settings()), nullptr);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("#PixelResolution=7\r\n"), std::string::npos);
    EXPECT_NE(text.find("#Image_Format=52\r\n"), std::string::npos);

    Window b;
    b.doc.View().ownParams.format = 0xAB12;
    NoListQuestions q;
    std::string error;
    ASSERT_EQ(ListFileImport(b.doc).Import(path, q, error, 0), 2) << error;
    EXPECT_EQ(b.doc.Alignment().manualAlignState[AlignmentState::kPixelResolutionWord], 7);
    // The upper byte is cleared; the low byte is the file's, as far as
    // showing the master leaves it.
    EXPECT_EQ(b.doc.View().ownParams.format & 0xFF00, 0);
    EXPECT_TRUE(q.asked.empty());
}

TEST(ListFileSettings, AbsentKeysLeaveTheWindowsValues)
{
    const std::string path = TestTempPath("listset_plain.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "##Tavrin_Image_List_Version_1_1\r\n#Master_Index=0\r\n\"" << Frame("listset_c.fit") << "\"\r\n";
    }
    Window b;
    b.doc.View().ownParams.format = 0xAB12;
    b.doc.Alignment().manualAlignState[AlignmentState::kPixelResolutionWord] = 9;
    NoListQuestions q;
    std::string error;
    ASSERT_EQ(ListFileImport(b.doc).Import(path, q, error, 0), 1) << error;
    EXPECT_EQ(b.doc.Alignment().manualAlignState[AlignmentState::kPixelResolutionWord], 9);
    EXPECT_EQ(b.doc.View().ownParams.format & 0xFF00, 0xAB00);
}

}  // namespace ORV_UNITY_ID
