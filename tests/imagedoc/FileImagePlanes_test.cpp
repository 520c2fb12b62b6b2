#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "DocTestSupport.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A FITS file of the planes given, 16 bits, a ramp in each.
std::string WritePlanes(const std::string& name, int planes)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), 8, 6, planes, false, false, [](int plane, void* samples) {
        auto* out = static_cast<uint16_t*>(samples);
        for (int i = 0; i < 8 * 6; ++i)
            out[i] = static_cast<uint16_t>(1000 * (plane + 1) + i);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// The image information counts the colours the reader found: a grey FITS
// frame has one, a FITS frame of three planes three.
TEST(FileImagePlanes, TheFrameKeepsTheReadersPlaneCount)
{
    for (int planes : {1, 3}) {
        SCOPED_TRACE(planes);
        const std::string path = WritePlanes("planes" + std::to_string(planes) + ".fits", planes);
        ImageFileIter it;
        ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindFits)) << it.ErrorText();
        FileImageState state;
        state.Take(it, path.c_str(), 0);
        EXPECT_EQ(state.channels, planes);
        EXPECT_EQ(state.bits, 16);

        // Shown as the master of an active list, as the information says it.
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        ImageList list;
        list.SetEntry(0, path.c_str());
        list.SetEntry(1, path.c_str());
        ASSERT_TRUE(list.SetMaster(0));
        list.Is_Active = true;
        doc.LendList(&list);
        ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0));
        const double scale[2] = {1.0, 1.0};
        const std::string info = doc.BuildImageInfo(false, scale, 0);
        EXPECT_NE(info.find("\r\nFarbtiefe:\t" + std::to_string(planes) + " x 16 Bit"), std::string::npos) << info;
    }
}

} // namespace

namespace {

// A file whose content no reader knows, whatever its name promises, is
// reported as an image file that cannot be opened.
TEST(UnknownImageFile, ReportsThatTheImageFileCannotBeOpened)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.fit", ""},
        {"notes.fit", "Beobachtung vom 12. Dezember\nSeeing gut\n"},
        {"notes.png", "kein Bild\n"},
        {"noise.xyz", std::string(4096, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath(c.name);
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            const size_t written = std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            EXPECT_EQ(written, c.bytes.size());
            std::fclose(f);
        }
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        EXPECT_FALSE(doc.LoadImageFile(path.c_str(), 0));
        ASSERT_EQ(questions.errors.size(), 1u);
        EXPECT_EQ(questions.errors[0], "Die Bilddatei konnte nicht geöffnet werden!");
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
