// JPEG files whose metadata an independent library wrote: the report shows
// make, model, date, exposure, aperture, ISO and focal length as that
// library reads them back, and an IPTC caption it wrote.
#include "image/ExifInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "image/ExifFixture.h"
#include "image/ImageFileTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// An empty string means either that the file could not be opened or that ReadSections did not
// return 1, so the caller's single check for an empty report covers both.
std::string ReportOf(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    ExifInfo info;
    std::string report;
    if (info.ReadSections(f) == 1)
        info.WriteReport(report);
    std::fclose(f);
    return report;
}

// The format must hold exactly one floating-point conversion, because value is the only argument
// passed. The result is cut at 127 characters, which the short report lines stay well under.
std::string Line(const char* format, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(ExifAgainstLibrary, SeededFilesReportWhatTheLibraryReads)
{
    // The fixed seed repeats the same number sequence on every run, so a failing n can be run
    // again.
    std::mt19937 random(4711);
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        // Odd n writes big-endian Exif, while every third n is a progressive frame. The two cycles
        // overlap, so n = 0 is progressive and little-endian and n = 3 progressive and big-endian.
        const bool motorola = n % 2 == 1;
        const std::string path = TestTempPath("library" + std::to_string(n) + ".jpg");
        imagetest::WriteBytes(path, exiftest::EncodeJpeg(24, 16, 3, n % 3 == 0));
        const std::string make = "Make" + std::to_string(random() % 1000);
        const std::string model = "Model " + std::to_string(random() % 100000);
        char date[32];
        // Days stop at 28 so that the date exists in every month. The order in which the random()
        // arguments are evaluated is unspecified, which does no harm because the expected date is
        // read back from the file.
        std::snprintf(date, sizeof date, "20%02u:%02u:%02u %02u:%02u:%02u", unsigned(random() % 30),
                      unsigned(1 + random() % 12), unsigned(1 + random() % 28), unsigned(random() % 24),
                      unsigned(random() % 60), unsigned(random() % 60));
        const uint32_t exposureDen = 1 + random() % 4000;
        const uint32_t fNumber = 10 + random() % 200;
        const uint16_t iso = static_cast<uint16_t>(50 + random() % 6400);
        const uint32_t focal = 100 + random() % 6000;
        {
            // The writing image lives in its own scope and is gone before the file is opened
            // again, so the expected values come from the stored bytes and not from this object.
            auto image = Exiv2::ImageFactory::open(path);
            ASSERT_TRUE(image.get() != nullptr);
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = make;
            exif["Exif.Image.Model"] = model;
            exif["Exif.Photo.DateTimeOriginal"] = std::string(date);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, exposureDen);
            exif["Exif.Photo.FNumber"] = Exiv2::URational(fNumber, 10);
            exif["Exif.Photo.ISOSpeedRatings"] = iso;
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(focal, 10);
            image->setByteOrder(motorola ? Exiv2::bigEndian : Exiv2::littleEndian);
            image->setExifData(exif);
            Exiv2::IptcData iptc;
            iptc["Iptc.Application2.Caption"] = std::string("Frame ") + std::to_string(n);
            image->setIptcData(iptc);
            image->writeMetadata();
        }
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        // findKey gives end() for a missing key, so the make is tested against end() before
        // anything is dereferenced.
        const auto value = [&](const char* key) { return exif.findKey(Exiv2::ExifKey(key)); };
        ASSERT_TRUE(value("Exif.Image.Make") != exif.end());
        const std::string report = ReportOf(path);
        ASSERT_FALSE(report.empty());
        // EXPECT lets the remaining lines be checked after one is missing. The search ignores
        // where in the report a line stands.
        const auto has = [&](const std::string& line) {
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
        };
        has("Camera make  : " + value("Exif.Image.Make")->toString() + "\r\n");
        has("Camera model : " + value("Exif.Image.Model")->toString() + "\r\n");
        has("Date/Time  : " + value("Exif.Photo.DateTimeOriginal")->toString() + "\r\n");
        // Times under 0.01 s take four decimals and longer ones three: 1/250 s shows as 0.0040 and
        // 1/50 s as 0.020.
        const double exposure = value("Exif.Photo.ExposureTime")->toFloat();
        has(Line(exposure < 0.01 ? "Exposure time: %6.4f s \r\n" : "Exposure time: %5.3f s \r\n",
                 static_cast<float>(exposure)));
        has(Line("Aperture   : f/%3.1f\r\n", static_cast<float>(value("Exif.Photo.FNumber")->toFloat())));
        const long libraryIso = value("Exif.Photo.ISOSpeedRatings")->toLong();
        has("ISO equiv.   : " + std::to_string(libraryIso < 50 ? libraryIso * 200 : libraryIso) + "\r\n");
        // The line end is left out of the match, so the report may add text after the mm.
        has(Line("Focal length : %4.1fmm", static_cast<float>(value("Exif.Photo.FocalLength")->toFloat())));
        const Exiv2::IptcData& iptc = image->iptcData();
        const auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
        ASSERT_TRUE(caption != iptc.end());
        has("Caption       : " + caption->toString() + "\r\n");
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
