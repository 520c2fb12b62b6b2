// A processing file whose image is not two-dimensional, written by the
// program's own writer, opens with the damaged-record text instead of
// ending the program, and the window keeps working.
#include "DocTestSupport.h"
#include "base/Arry.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ProcessingRecord.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

TEST(ProcessingOneDimImage, OpensWithTheDamagedRecordText)
{
    struct Case {
        const char* name;
        int32_t length;
    };
    for (const Case c : {Case{"eindim", 5}, Case{"einzeln", 1}}) {
        ScriptedImageQuestions q;
        ImageDocument writer(q);
        Arry image;
        image.Init1D(ArryElemType::Double, uint32_t(c.length));
        writer.SetLocalImage(std::move(image), false);
        const std::string path = TestTempPath(std::string(c.name) + ".qim");
        ASSERT_EQ(writer.SaveProcessingFile(path), nullptr) << c.name;

        ImageDocument reader(q);
        const char* error = reader.OpenProcessingFile(path, -1);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_STREQ(error, ProcessingDamagedText()) << c.name;
        EXPECT_FALSE(reader.Source().processingFileNamed) << c.name;
        // The window still takes an image afterwards.
        reader.SetLocalImage(GreyDocImage(3, 3, 500), false);
        EXPECT_EQ(DocPixel(reader.LocalImage(), 2, 2).Red(), 500) << c.name;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
