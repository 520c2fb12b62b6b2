// Parser of the bad-pixel and crop text file.
#include "calib/BadPixelFile.h"

#include <cctype>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads an integer the way "%d" does (leading white space, an optional
// sign, at least one digit). Out-of-range values keep their low 32 bits.
bool ScanInt(const std::string& s, size_t& pos, int32_t& out)
{
    // The scan runs on a copy, and pos moves only on success, so a failed call leaves the caller's
    // position where it was.
    size_t p = pos;
    while (p < s.size() && IsBlank(s[p]))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p])))
        return false;
    // Unsigned arithmetic wraps where signed overflow would be undefined: "4294967295" comes out
    // as -1.
    uint32_t v = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        v = v * 10u + static_cast<uint32_t>(s[p] - '0');
        ++p;
    }
    if (negative)
        v = 0u - v;
    out = static_cast<int32_t>(v);
    pos = p;
    return true;
}

} // namespace

void BadPixelFile::ParseLine(const std::string& text)
{
    const std::string line = text.substr(0, text.find('#'));

    size_t pos = 0;
    int32_t x = 0, y = 0;
    if (ScanInt(line, pos, x) && ScanInt(line, pos, y)) {
        BadPixel p;
        p.x = static_cast<int16_t>(static_cast<uint16_t>(x));
        p.y = static_cast<int16_t>(static_cast<uint16_t>(y));
        uint8_t mask = 0;
        // Letters may stand in any order behind the second number and other characters are
        // skipped: "12 -1 rb" gives 1 | 4 = 5. With no letter at all the mask becomes 7, all three
        // channels.
        for (size_t i = pos; i < line.size(); ++i) {
            switch (line[i]) {
            case 'r': case 'R': mask |= 1; break;
            case 'g': case 'G': mask |= 2; break;
            case 'b': case 'B': mask |= 4; break;
            default: break;
            }
        }
        p.mask = mask ? mask : 7;
        pixels.push_back(p);
        return;
    }

    // Back to the start, since the first scan may have moved pos before the second one failed.
    pos = 0;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (line.size() - pos < 4)
        return;
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(line[pos + i])) != "crop"[i])
            return;
    pos += 4;
    // The four margins are collected here first, so a crop line with fewer than four numbers
    // leaves crop and hasCrop unchanged.
    int32_t v[4];
    for (int32_t& m : v)
        if (!ScanInt(line, pos, m))
            return;
    crop.left = v[0];
    crop.right = v[1];
    crop.top = v[2];
    crop.bottom = v[3];
    hasCrop = true;
}

// Appends to pixels and clears neither them nor an earlier crop or warning.
void BadPixelFile::ReadFrom(std::FILE* file)
{
    std::string line;
    int lineNumber = 0;
    for (;;) {
        line.clear();
        int c = 0;
        bool tooLong = false;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            if (c == '\r')
                continue;
            // The 99th character ends the reading. Comment text counts towards the limit, carriage
            // returns do not.
            if (static_cast<int>(line.size()) >= kMaxLineLength) {
                tooLong = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        // A last line without a line end still holds text here; it is parsed below and the loop
        // ends after it.
        if (c == EOF && line.empty())
            return;
        ++lineNumber;
        if (tooLong) {
            warning = "Zeile " + std::to_string(lineNumber) +
                      " der Badpixel-Datei ist länger als 98 Zeichen; die Datei wurde nur bis zur "
                      "Zeile davor gelesen!";
            return;
        }
        ParseLine(line);
        // The limit is checked after parsing, because only ParseLine knows whether the line held a
        // pixel; the surplus one is taken off again.
        if (pixels.size() > kMaxPixels) {
            pixels.pop_back();
            warning = "Die Badpixel-Datei listet mehr als " + std::to_string(kMaxPixels) +
                      " Pixel; die Datei wurde nur bis zur Zeile " + std::to_string(lineNumber - 1) + " gelesen!";
            return;
        }
        if (c == EOF)
            return;
    }
}

// True means only that the file was opened; a reading that ended early shows in warning.
bool BadPixelFile::Read(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    ReadFrom(file);
    std::fclose(file);
    return true;
}
