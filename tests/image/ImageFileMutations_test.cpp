/*
 * Damages valid PNG, JPEG, TIFF and FITS files in a repeatable way and checks that reading them
 * ends in a defined result. A table pairs a writer with a reader per format, so one loop serves
 * them all. The loop writes a good file once, then alters copies of its bytes and reads them into
 * a fresh frame. Success must leave a target in the frame, and failure an error text.
 */
#include "image/ImageFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image/FitsFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileTestUtil.h"
#include "image/JpegReader.h"
#include "image/JpegWriter.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "image/TiffReader.h"
#include "image/TiffWriter.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// Seeded damage of valid files: a few bytes changed and, every other time,
// the file cut short. Every reader must answer with a frame or a message,
// never crash (the sanitizer build runs this too).
struct Format {
    const char* extension;
    // Returns null on success, otherwise a message.
    std::function<const char*(const std::string&, const Arry&)> write;
    // True means the frame was filled; on false the reader must have left a text in it.
    std::function<bool(const std::string&, ImageFrame&)> read;
};

std::vector<Format> Formats()
{
    return {
        {"png", [](const std::string& p, const Arry& a) { return WritePngImage(p.c_str(), a, true, true, false); },
         [](const std::string& p, ImageFrame& f) { return ReadPngFrame(p.c_str(), f, true); }},
        {"jpg", [](const std::string& p, const Arry& a) { return WriteJpegImage(p.c_str(), a, 80); },
         [](const std::string& p, ImageFrame& f) { return ReadJpegFrame(p.c_str(), f, false); }},
        {"tif", [](const std::string& p, const Arry& a) { return WriteTiffImage(p.c_str(), a, true, false, false, "x"); },
         [](const std::string& p, ImageFrame& f) { return ReadTiffFrame(p.c_str(), true, f, false); }},
        {"fits", [](const std::string& p, const Arry& a) { return WriteFitsImage(p.c_str(), a, true, false, "x"); },
         [](const std::string& p, ImageFrame& f) {
             FitsFile file;
             const int count = file.Open(p.c_str());
             // Open returns a count, not a text, so the message is put into the frame here to meet
             // the rule the other readers follow.
             if (count <= 0) {
                 f.SetError(kFitsOpenErrorText);
                 return false;
             }
             return file.ReadFrame(0, true, f);
         }},
    };
}

TEST(ImageFileMutations, DamagedFilesGiveAFrameOrAMessage)
{
    Arry image;
    MakeNoiseImage(image, 23, 17, 99, [](int32_t x, int32_t) { return static_cast<uint16_t>(x * 1000); });
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.extension);
        const std::string good = TestTempPath(std::string("seed.") + format.extension);
        // ASSERT is needed: without a good file the byte list could be empty, and the modulo by
        // its size below would divide by zero.
        ASSERT_EQ(format.write(good, image), nullptr);
        const std::vector<uint8_t> bytes = ReadBytes(good);
        // Seeded anew per format, so adding or reordering formats leaves the damage of the others
        // unchanged.
        std::mt19937 random(1234);
        for (int round = 0; round < 120; ++round) {
            std::vector<uint8_t> damaged = bytes;
            // One to four writes; they may hit the same offset or store the old value.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k)
                damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            // The new length runs from 0 to size - 1, so an empty file can occur.
            if (round % 2)
                damaged.resize(random() % damaged.size());
            const std::string path = TestTempPath(std::string("mutated.") + format.extension);
            WriteBytes(path, damaged);
            ImageFrame frame;
            const bool read = format.read(path, frame);
            if (read)
                EXPECT_NE(frame.target, ImageFrame::kNone) << round;
            else
                EXPECT_FALSE(frame.errorText.empty()) << round;
        }
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
