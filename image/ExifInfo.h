// The metadata of a JPEG file as the program reports it: the marker
// sections up to the image data, the Exif directories (either byte order,
// with the Exif, GPS and interoperability sub-directories and one maker's
// maker note), IPTC captions, the raw XMP lines and the comment. Every
// offset and count read from the file is checked against the section
// before it is used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Value of an Exif entry by format code (1..12; any other gives 0) in the
// byte order given (Motorola when bigEndian).
double ConvertExifValue(const uint8_t* value, int format, bool bigEndian);

class ExifInfo {
public:
    // Marker value of a section taken for XMP.
    static constexpr int32_t kXmpMarker = 4321;
    // The sections kept in memory together hold at most this many bytes; a
    // file with more gives no report (the image itself still opens).
    static constexpr size_t kMaxSectionBytes = size_t(16) << 20;

    struct Section {
        int32_t marker = 0;
        std::vector<uint8_t> data; // from the two length bytes on
    };


    void Clear();
    // Reads the marker sections from the file's position on: 1 when the
    // start of the scan was reached, 0 otherwise (no JPEG, a damaged
    // marker sequence, a short read, or more than kMaxSectionBytes).
    int ReadSections(FILE* file);
    // Appends the report to text.
    void WriteReport(std::string& text) const;

    // The directory walk: dir and base are offsets into data (the TIFF
    // header of the Exif section), length the bytes from base on.
    void ProcessDirectory(const uint8_t* data, size_t dir, size_t length, int nesting);
    void ProcessGps(const uint8_t* data, size_t dir, size_t length);
    void ProcessCanonMakerNote(const uint8_t* data, size_t dir, size_t length);
    // The IPTC datasets of an APP13 section (data from its length bytes on).
    void ShowIptc(const uint8_t* section, size_t size, std::string& text) const;
    // A 32-bit value in the walk's byte order.
    uint32_t ExifGet32u(const uint8_t* value) const;

    std::string make;
    std::string model;
    std::string dateTime;
    int32_t height = 0;
    int32_t width = 0;
    bool colour = false;
    int32_t process = 0;
    int32_t orientation = 0;
    int32_t flash = -1;
    float focalLength = 0;
    float exposureTime = 0;
    float aperture = 0;
    float distance = 0;
    float ccdWidth = 0;
    float exposureBias = 0;
    float digitalZoom = 0;
    int32_t focalLength35 = 0;
    int32_t whiteBalance = -1;
    int32_t meteringMode = -1;
    int32_t exposureProgram = 0;
    int32_t exposureMode = 0;
    int32_t isoEquivalent = 0;
    int32_t lightSource = 0;
    int32_t distanceRange = 0;
    float xResolution = 0;
    float yResolution = 0;
    int32_t resolutionUnit = 0;
    std::string comment;
    int32_t commentWidth = 0; // non-zero: a 16-bit comment
    uint32_t thumbnailOffset = 0;
    uint32_t thumbnailSize = 0;
    uint32_t largestOffset = 0;
    std::vector<uint32_t> dateTimeOffsets; // at most 10
    bool gps = false;
    std::string latitude;
    std::string longitude;
    std::string altitude;
    bool jfif = false;
    int32_t resolutionUnits = 1;
    int32_t xDensity = 300;
    int32_t yDensity = 300;
    std::vector<Section> sections;

private:
    // One directory entry and where its value lies.
    struct Entry {
        int tag = 0;
        int format = 0;
        uint32_t components = 0;
        size_t bytes = 0;
        const uint8_t* value = nullptr;
    };
    // The entries of the directory at dir, 0 when they do not fit.
    size_t EntryCount(const uint8_t* data, size_t dir, size_t length) const;
    // False for a format or count out of range or a value past length;
    // elementBytes: the bytes each component needs at least.
    bool ReadEntry(const uint8_t* data, const uint8_t* entry, size_t length, size_t elementBytes, Entry& e) const;
    void ProcessExifSection(const std::vector<uint8_t>& s);
    void ProcessComment(const std::vector<uint8_t>& s);
    uint16_t Get16u(const uint8_t* p) const;
    double Value(const uint8_t* p, int format) const { return ConvertExifValue(p, format, motorola_); }
    void WriteXmp(const Section& s, std::string& text) const;

    // State of one walk.
    bool motorola_ = false;
    int orientationsSeen_ = 0;
    double focalPlaneXRes_ = 0;
    double focalPlaneUnits_ = 0;
    uint32_t exifImageWidth_ = 0;
    int directoriesLeft_ = 0;
};
