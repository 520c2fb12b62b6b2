// The image-list commands without a window (see ListCommands.h).
#include "imagedoc/ListCommands.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "base/NewStr.h"
#include "stack/ImageList.h"

namespace {

// format with the count, its singular and plural alternatives resolved.
std::string Counted(const char* format, int32_t n)
{
    // Between the bars stand first the singular, then the plural: "Eintr|ag|äge|" gives "Eintrag"
    // for 1 and "Einträge" for 2. A null text becomes an empty string, since std::string must not
    // be built from a null pointer.
    NewStr s = NewStr::InitFormatCount(format, n, '|');
    return s.Text() ? s.Text() : "";
}

std::string ListFormat(const char* format, int32_t n)
{
    // snprintf cuts at 63 characters. The longest format used here, the master line of
    // RemoveRangeText, has 48 bytes besides its number, and an int32_t adds at most 11, so a
    // longer format needs a larger buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// The entry's file name, with its frame when that is not the first.
std::string EntryName(const ImageList& list, int32_t number)
{
    // The number is looked up to get a position, as Name and GetEntry take positions; an unknown
    // number gives an empty name.
    const int32_t p = list.FindByNumber(number);
    if (p < 0)
        return {};
    std::string text = list.Name(p);
    const uint32_t frame = list.GetEntry(p).Frameindex;
    if (frame != 0)
        text += ListFormat(", Frame %d", static_cast<int32_t>(frame));
    return text;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

char Lower(char c)
{
    // Only A to Z are folded, independent of the locale; other bytes, such as those of umlauts,
    // must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first place of needle in hay, compared without (ASCII) case.
size_t FindNoCase(const std::string& hay, const std::string& needle)
{
    // Keeps the search from starting when the needle is longer than the text. An empty needle
    // would match at 0, which CheckRenameTexts rules out beforehand.
    if (needle.size() > hay.size())
        return std::string::npos;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && Lower(hay[i + k]) == Lower(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string::npos;
}

} // namespace

void BlockRangeFields::Init(const ImageList& list, bool enable)
{
    count = enable ? list.Count() : 0;
    use = list.IsBlockActive() ? 1 : 0;
    first = list.RangeFirst;
    last = list.RangeLast;
    // A last of 0 means that no range is stored, and one beyond the count is outdated: 3 to 12 in
    // a list of 8 becomes 1 to 8. With enable false the count is 0, which gives 1 to 0 and leaves
    // the fields disabled.
    if (last == 0 || last > count) {
        first = 1;
        last = count;
    }
    if (last < first)
        first = 1;
}

void BlockRangeFields::Apply(ImageList& list) const
{
    // Disabled fields write nothing, so a block already set in the list survives; only enabled
    // fields with use at 0 clear it.
    if (!Enabled())
        return;
    if (use)
        list.SetBlock(first, last);
    else
        list.SetBlock(0, 0);
}

double MaxShiftLimit()
{
    // 32767 / 256 is about 127.996, which times the root of 2 gives about 181.01 pixels.
    return std::sqrt(2.0) * 32767.0 / 256.0;
}

std::string RemoveRangeText(const ImageList& list, int32_t first, int32_t last)
{
    // The 1-based limits become the 0-based numbers EntryName expects: 3 to 5 names the entries
    // numbered 2 and 4.
    std::string text = "Damit werden alle Einträge\n\nvon: " + EntryName(list, first - 1);
    text += "\n  bis: " + EntryName(list, last - 1);
    text += "\n\nin der momentanen Reihenfolge entfernt.";
    if (list.HasMaster()) {
        // The master's number is 0-based too, so it is raised by one before it is compared with
        // the limits and shown.
        const int32_t position = list.GetMasterNumber() + 1;
        if (position >= first && position <= last)
            text += ListFormat("\nDer Master-Eintrag (Position %d) bleibt erhalten!", position);
    }
    return text;
}

std::string UnalignedQuestionText(int32_t n)
{
    // The %d stands inside a plural alternative, so one image reads "des nicht ausgerichteten
    // Bildes" and three read "der 3 nicht ausgerichteten Bilder".
    return Counted("Soll||en| die Datei||en| de|s|r %d| nicht ausgerichteten Bilde|s|r| in den Papierkorb "
                   "verschoben werden, wenn |sein|ihre| Eintr|ag|äge| gelöscht w|ird|erden|?",
                   n);
}

std::string UnalignedFailureText(int32_t k)
{
    return Counted("|Eine|%d| Bilddatei||en| konnte||n| nicht gelöscht werden und |der Eintrag wurde|die Einträge "
                   "wurden| in der Bilderliste belassen!",
                   k);
}

std::string RatingReportText(const int32_t counts[], bool deselect, bool inBlock, int32_t first, int32_t last)
{
    // Elements 0 to 2 are always read, 3 and 4 only with deselect. Counts of 0, 2 and 1 without
    // deselect or block give "2 Einträge wurden neu markiert, 1 bestätigt."
    std::string text = Counted("%d Eintr|ag|äge| wurde||n| neu markiert", counts[1]);
    if (counts[2] > 0)
        text += ListFormat(", %d bestätigt", counts[2]);
    if (deselect) {
        text += Counted(",\n%d Eintr|ag|äge| wurde||n| abgewählt", counts[3]);
        if (counts[4] > 0)
            text += Counted(", %d |Eintrag ||bleib|t|en| unmarkiert", counts[4]);
    }
    if (inBlock) {
        text += ListFormat("\n  (im Bilderblock von %d", first);
        text += ListFormat(" bis %d)", last);
    }
    if (counts[0] > 0)
        text += Counted(".\n%d Eintr|ag|äge| konnte||n| nicht bewertet werden.", counts[0]);
    text += ".";
    return text;
}

void SelectByShift(ImageList& list, double d, bool mark)
{
    // The limit is handed over squared, 3 pixels as 9, whereas SelectByRotation passes its degrees
    // unchanged.
    list.MarkEntries(mark ? MarkByShift : UnmarkByShift, d * d, false);
}

void SelectByRotation(ImageList& list, double degrees, bool mark)
{
    list.MarkEntries(mark ? MarkByRotation : UnmarkByRotation, degrees, false);
}

std::string RenameNotFoundText(const std::string& part)
{
    return "Der Name <" + part + "> enthält den zu ersetzenden Teil nicht!\nWas nun?";
}

std::string RenameMissingText(const std::string& newName)
{
    return "Die Datei " + newName + "\nexistiert nicht!";
}

const char* CheckRenameTexts(const std::string& find, const std::string& replace)
{
    // An empty search text would be found at the start of every part, and the replacement would be
    // inserted there.
    if (find.empty())
        return "Mindestens ein Zeichen muss ersetzt werden!";
    for (const char c : replace) {
        // Where char is signed, bytes from 128 up are negative; without the cast they would fall
        // below 32 and umlauts would be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '<' || c == '>' || c == '|' || c == ':' || c == '/' || c == '\\' || c == '"')
            return "Die Ersetzung enthält ein für Dateinamen nicht erlaubtes Zeichen!\n     Nicht erlaubt sind: < > "
                   ": \" / \\ | und Steuerzeichen.";
    }
    return nullptr;
}

RenameResult RenameListFiles(ImageList& list, const RenameRequest& request, RenameQuestions& questions)
{
    RenameResult result;
    bool ignoreAlways = false;
    bool neverChange = false;
    const int32_t master = list.HasMaster() ? list.Master_Index : -1;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const std::string name = list.Name(p);
        // Both kinds of slash end the directory part. A dot before start belongs to a directory,
        // so "a.b/file" has no extension.
        const size_t slash = name.find_last_of("/\\");
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = name.rfind('.');
        const bool hasDot = dot != std::string::npos && dot >= start;
        // The searched part: the name up to and including its last '.', or
        // the extension behind it.
        size_t partStart = start;
        // In "dir/M31.old.fit" the name part is "M31.old." and the extension "fit". Without a dot
        // the name part is the whole file name and the extension is empty, so any search in it
        // ends in AskNotFound.
        size_t partEnd = hasDot ? dot + 1 : name.size();
        if (request.inExtension) {
            partStart = hasDot ? dot + 1 : name.size();
            partEnd = name.size();
        }
        const std::string part = name.substr(partStart, partEnd - partStart);
        const size_t at = FindNoCase(part, request.find);
        if (at == std::string::npos) {
            if (ignoreAlways)
                continue;
            const RenameQuestions::NotFound answer = questions.AskNotFound(part);
            // Silences this question for the remaining entries of this call only; the next call
            // asks again.
            if (answer == RenameQuestions::IgnoreAlways)
                ignoreAlways = true;
            else if (answer != RenameQuestions::Ignore) {
                result.stopped = true;
                return result;
            }
            continue;
        }
        std::string newName = name;
        // The place found counts from the start of the part, hence partStart is added. Replacing
        // "old" by "new" in "dir/M31.old.fit" finds 4 in the part, thus 8 in the name, and gives
        // "dir/M31.new.fit".
        newName.replace(partStart + at, request.find.size(), request.replace);
        if (request.checkFiles && !FileExists(newName)) {
            // Entries whose new file is missing are now skipped silently, but those whose new file
            // exists are still changed.
            if (neverChange)
                continue;
            const RenameQuestions::Missing answer = questions.AskMissing(newName);
            if (answer == RenameQuestions::KeepName)
                continue;
            if (answer == RenameQuestions::NeverChange) {
                neverChange = true;
                continue;
            }
            if (answer != RenameQuestions::ChangeAnyway) {
                result.stopped = true;
                return result;
            }
        }
        // Only the list entry gets the new name; nothing is renamed on disk here, which is why
        // checkFiles looks for a file that already bears it.
        list.SetEntry(p, newName);
        ++result.changed;
        if (p == master)
            result.masterRenamed = true;
    }
    return result;
}
