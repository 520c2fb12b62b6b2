// Reading the image-list text file: the header keys (case-insensitive, a key
// not continued by a letter or digit where it ends in one), then one entry
// per line: a name, quoted or up to the first comma, and up to eleven
// numbers. Every number is brought into its field's range first, so absurd
// values cannot overflow a conversion or index past a table.
#include "stack/ImageListFile.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include "base/TextEncoding.h"
#include "data/UnknownFile.h"
#include "stack/ImageList.h"

namespace {

constexpr double kReaderDegree = 0.017453292519943295;
// More entries than any series holds; a larger file is read up to here.
constexpr int32_t kMaxEntries = 1 << 20;
// The largest file read (a list of that many entries with long names).
constexpr std::streamoff kMaxFileBytes = std::streamoff(1) << 30;

constexpr int kKeyCount = 30;
constexpr int64_t kAbsent = INT64_MIN;
constexpr double kAbsentReal = -12345678.0;

// The lines of the text, split at CR LF, LF CR, CR and LF.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == other)
                ++i;
            continue;
        }
        line += c;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

size_t SkipBlanks(const std::string& s, size_t at)
{
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    return at;
}

bool IsAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The length of the key when the line (from at) starts with it.
size_t MatchKey(const std::string& line, size_t at, const char* key)
{
    size_t n = 0;
    for (; key[n]; ++n) {
        if (at + n >= line.size() ||
            std::tolower(static_cast<unsigned char>(line[at + n])) != std::tolower(static_cast<unsigned char>(key[n])))
            return 0;
    }
    if (IsAlnum(key[n - 1]) && at + n < line.size() && IsAlnum(line[at + n]))
        return 0;
    return n;
}

// A whole number at the start of s (after blanks), brought into the int64
// range; false when there is none.
bool ParseInt(const char*& s, int64_t& value)
{
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s)
        return false;
    value = v;
    s = end;
    return true;
}

double Clamp(double v, double lo, double hi)
{
    if (std::isnan(v))
        return 0.0;
    return v < lo ? lo : (v > hi ? hi : v);
}

// A float field: values beyond the float range become its largest value.
// A value into a float field: beyond the float range (infinities
// included) the largest float of its sign.
float ToFloat(double v)
{
    return static_cast<float>(Clamp(v, -FLT_MAX, FLT_MAX));
}

struct Header {
    int version = 11;
    int64_t ints[kKeyCount];
    double reals[kKeyCount];
    // Sections 0 .. 2, X then Y: start, count, step and how many were given.
    int64_t axis[3][2][3];
    int given[3][2] = {};

    Header()
    {
        for (int i = 0; i < kKeyCount; ++i) {
            ints[i] = kAbsent;
            reals[i] = kAbsentReal;
        }
    }
};

void ReadHeaderLine(const std::string& line, size_t at, Header& h, ImageListFileSettings& settings)
{
    for (int id = 0; id < kKeyCount; ++id) {
        size_t n = MatchKey(line, at, ImageListFileKeys[id].text);
        if (n == 0)
            continue;
        const char* value = line.c_str() + at + n;
        if (id <= 1) {
            h.version = id == 0 ? 10 : 11;
        } else if (id == 2) {
            if (!settings.Description.empty())
                settings.Description += "\r\n";
            settings.Description += line.substr(at + n);
        } else if (id >= 19 && id <= 21) {
            char* end = nullptr;
            double v = std::strtod(value, &end);
            if (end != value)
                h.reals[id] = v;
        } else if (id >= 22 && id <= 27) {
            const int s = (id - 22) / 2;
            const int a = (id - 22) % 2;
            int64_t numbers[3] = {0, 0, 1};
            int count = 0;
            const char* p = value;
            while (count < 3 && ParseInt(p, numbers[count])) {
                ++count;
                while (*p == ' ' || *p == '\t')
                    ++p;
                if (*p != ',')
                    break;
                ++p;
            }
            if (count >= 2) {
                for (int k = 0; k < 3; ++k)
                    h.axis[s][a][k] = k < count ? numbers[k] : 1;
                h.given[s][a] = count;
            }
        } else {
            const char* p = value;
            int64_t v = 0;
            if (ParseInt(p, v))
                h.ints[id] = v;
        }
        return;
    }
}

// Reads one entry line into a new entry at the end of the list.
void ReadEntryLine(const std::string& line, size_t at, ImageList& list)
{
    std::string name;
    if (line[at] == '"') {
        // A quoted name ends only at its closing quote, so it may hold commas;
        // without one it ends at the first comma, so the numbers stay its own.
        size_t end = line.find('"', at + 1);
        const bool closed = end != std::string::npos;
        if (!closed)
            end = std::min(line.find(',', at + 1), line.size());
        name = line.substr(at + 1, end - at - 1);
        at = closed ? end + 1 : end;
    } else {
        size_t end = line.find_first_of("\",", at);
        if (end == std::string::npos)
            end = line.size();
        name = line.substr(at, end - at);
        at = end;
        if (at < line.size() && line[at] == '"')
            ++at;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    if (name.empty())
        return;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',' || line[at] == ';'))
        ++at;
    double v[11] = {};
    int m = 0;
    const char* p = line.c_str() + at;
    while (m < 11) {
        char* end = nullptr;
        double x = std::strtod(p, &end);
        if (end == p)
            break;
        v[m++] = x;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ',')
            break;
        ++p;
    }
    // A number that is no number leaves its field at the default; an entry
    // whose scale, angle or shift lies outside what a list holds (a scale
    // of 0 or below, more than a turn, more than ten frames) is damaged and
    // not taken.
    bool given[11] = {};
    for (int k = 0; k < m; ++k)
        given[k] = !std::isnan(v[k]);
    ImageListEntry e = GetDefaultEntry();
    if (given[4] && !ImageListEntry::ScaleInRange(static_cast<double>(ToFloat(v[4]))))
        return;
    if (given[3] && !ImageListEntry::AngleInRange(v[3] * kReaderDegree))
        return;
    if (given[2] && !e.ShiftInRange(given[1] ? v[1] * 256.0 : 0.0, v[2] * 256.0))
        return;
    const int32_t pos = list.Count();
    list.SetEntry(pos, name);
    e.Number = pos;
    if (given[0])
        e.Frameindex = static_cast<uint32_t>(Clamp(v[0], 0.0, 4294967295.0));
    // Rounded, not truncated: the writer's six digits of a 1/256 value lie
    // a little below it as often as above, and a truncation would lose 1/256
    // at each save and load.
    if (given[9])
        e.Mismatch = static_cast<uint16_t>(std::lround(Clamp(v[9] * 256.0, 0.0, 65535.0)));
    if (given[8])
        e.Select = static_cast<uint16_t>(static_cast<int32_t>(Clamp(v[8], -32768.0, 65535.0)));
    if (given[7])
        e.Format = static_cast<int32_t>(Clamp(v[7], INT32_MIN, INT32_MAX));
    if (given[6])
        e.Preamp = ToFloat(v[6]);
    if (given[5])
        e.Aspect = ToFloat(v[5]);
    if (given[4])
        e.SetScale(ToFloat(v[4]));
    if (given[3])
        e.SetRotation(ToFloat(-v[3] * kReaderDegree));
    // The shift is read as a pair.
    if (given[2])
        e.Y = ToFloat(-v[2] * 256.0);
    if (given[2] && given[1])
        e.X = ToFloat(-v[1] * 256.0);
    e.UpdateTrans();
    list.PutEntry(pos, e);
}

// A header value of 0 or more into a field of the given range (larger
// values become the largest the field holds).
template <class T>
void Store(int64_t v, T& field, int64_t max = std::numeric_limits<T>::max())
{
    if (v >= 0)
        field = static_cast<T>(v > max ? max : v);
}

void StoreHeader(const Header& h, ImageList& list, ImageListFileSettings& settings)
{
    const int64_t* ints = h.ints;
    if (ints[6] >= 0)
        settings.PixelResolution = static_cast<int16_t>(static_cast<uint16_t>(std::min<int64_t>(ints[6], 0xFFFF)));
    const int shift = h.version == 10 ? 8 : 0;
    if (ints[7] >= 0)
        list.Dark_Intensity_Limit = static_cast<uint16_t>(std::min<int64_t>(std::min<int64_t>(ints[7], 0xFFFF) << shift, 0xFFFF));
    if (ints[8] >= 0)
        list.Dark_Difference_Limit = static_cast<uint16_t>(std::min<int64_t>(std::min<int64_t>(ints[8], 0xFFFF) << shift, 0xFFFF));
    if (ints[9] >= 0)
        settings.FormatWord = static_cast<uint32_t>(ints[9] & 0xFF);
    Store(ints[10], list.StackOptions);
    // An index outside the scale table is not taken.
    if (ints[11] >= 0 && ints[11] < kStackScalingCount)
        list.StackScaling = static_cast<int16_t>(ints[11]);
    Store(ints[12], list.ZeroOffset);
    Store(ints[13], list.RangeFirst);
    Store(ints[14], list.RangeLast);
    if (ints[15] >= 0) {
        uint16_t v = static_cast<uint16_t>(std::min<int64_t>(ints[15], 0xFFFF));
        list.VarianceClipHigh = static_cast<int16_t>(v);
        list.SigmaKappa = v;
    }
    Store(ints[16], list.VarianceClipLow);
    Store(ints[17], list.MixLimitLow);
    Store(ints[18], list.MixLimitHigh);
    if (h.reals[19] >= 0)
        list.MixWeight = h.reals[19];
    if (h.reals[20] >= 0)
        list.NormalGain = ToFloat(h.reals[20]);
    if (h.reals[21] >= 0)
        list.SelectLimit = ToFloat(h.reals[21]);
    Store(ints[28], list.SigmaKappa);
    if (ints[29] != kAbsent)
        list.VarianceClipHigh = static_cast<int16_t>(std::clamp<int64_t>(ints[29], INT16_MIN, INT16_MAX));
}

void StoreSections(const Header& h, ImageList& list, ImageListFileSettings& settings)
{
    for (int s = 0; s < 3; ++s)
        for (int a = 0; a < 2; ++a) {
            if (!h.given[s][a] || h.axis[s][a][2] <= 0)
                continue;
            SubFieldRange r;
            r.start = static_cast<uint32_t>(static_cast<int32_t>(Clamp(double(h.axis[s][a][0]), INT32_MIN, INT32_MAX)));
            r.count = static_cast<uint32_t>(static_cast<int32_t>(Clamp(double(h.axis[s][a][1]), INT32_MIN, INT32_MAX)));
            r.step = static_cast<uint32_t>(std::min<int64_t>(h.axis[s][a][2], INT32_MAX));
            if (s < 2) {
                list.Sections[s][a] = r;
            } else {
                settings.Section2[a] = r;
                settings.HasSection2 = true;
            }
        }
}

}  // namespace

int32_t ParseImageListText(const std::string& text, bool append, ImageList& list, ImageListFileSettings& settings,
                           ImageListFileQuestions& questions)
{
    if (!append) {
        list.Clear();
        settings.Description.clear();
    }
    const std::vector<std::string> lines = SplitLines(text);
    Header h;
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        size_t at = SkipBlanks(lines[i], 0);
        if (at == lines[i].size())
            continue;
        if (lines[i][at] != '#')
            break;
        ReadHeaderLine(lines[i], at, h, settings);
    }
    const int32_t before = list.Count();
    for (; i < lines.size() && list.Count() - before < kMaxEntries; ++i) {
        size_t at = SkipBlanks(lines[i], 0);
        if (at < lines[i].size())
            ReadEntryLine(lines[i], at, list);
    }
    const int32_t read = list.Count() - before;
    if (read == 0)
        return 0;
    if (append) {
        list.Is_Active = true;
        return read;
    }
    StoreSections(h, list, settings);
    int64_t p = h.ints[5];
    if (p < 0 || p >= list.Count()) {
        questions.Notify(p < 0 ? "In der importierten Liste ist kein Master spezifiziert! Das erste Bild wurde als "
                                 "Master ausgewählt."
                               : "Der in der importierten Liste als Master spezifizierte Eintrag existiert nicht!\n"
                                 "Das erste Bild wurde als Master ausgewählt.",
                         kImageListImportCaption);
        p = 0;
    }
    const int32_t master = static_cast<int32_t>(p);
    list.Master_Index = master;
    list.Is_Active = true;
    ImageListEntry m = list.GetEntry(master);
    if (!m.IsIdentity()) {
        if (list.Count() > 1 &&
            questions.AskYesNo("Für das Master-Bild ist eine Positionskorrektur angegeben! Diese Korrektur muss "
                               "gelöscht werden.\nSoll die Position der anderen Bilder ebenfalls um diese Korrektur "
                               "des Masters verschoben werden?",
                               kImageListImportCaption)) {
            if (!list.MakeMaster(master)) {
                m.ResetAlignment();
                list.PutEntry(master, m);
            }
        } else {
            m.ResetAlignment();
            list.PutEntry(master, m);
        }
    }
    StoreHeader(h, list, settings);
    return read;
}

int32_t ImportImageList(const std::string& path, bool append, ImageList& list, ImageListFileSettings& settings,
                        ImageListFileQuestions& questions, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "Datei nicht gefunden";
        return 0;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(std::clamp<std::streamoff>(length, 0, kMaxFileBytes)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    UnknownFile sniffer;
    const uint32_t head = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UnknownFile::kHeadSize));
    const uint16_t kind =
        sniffer.ClassifyBytes(reinterpret_cast<const uint8_t*>(bytes.data()), head, length, path.c_str());
    if (kind < FileKindText &&
        !questions.AskYesNo("Bei der Datei scheint es sich nicht um eine Textdatei zu handeln! Trotzdem importieren?",
                            kImageListImportCaption))
        return 0;
    return ParseImageListText(DecodeFileText(bytes), append, list, settings, questions);
}
