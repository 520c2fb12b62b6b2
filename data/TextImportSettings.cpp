// TextImportSettings: the defaults, the detection of comment lines and of the
// decimal character from the first data line, and the dialog run.
#include "data/TextImportSettings.h"

#include <cstring>
#include <vector>

#include "base/NanInf.h"
#include "base/TextFuncs.h"
#include "data/AsciiFile.h"
#include "data/LineReader.h"
#include "data/XFileData.h"

namespace {

// The line as the number scanner is to see it: without double quotes and
// without a byte-order mark.
std::string CleanLine(const char* line, bool first)
{
    std::string text = line ? line : "";
    if (first && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

bool IsBlankLine(const std::string& text)
{
    // Spaces and control characters count as blank. Without the unsigned cast, bytes from 0x80 on
    // would be negative where char is signed, and a line of umlauts would pass as blank.
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

}  // namespace

const char* TextImportErrorCaption()
{
    return "Fehler beim Textimport";
}

// Starts from the member initialisers alone. The public default constructor copies the default
// record and so cannot be used to build that record.
TextImportSettings::TextImportSettings(DefaultTag) : replacement(NanValue()) {}

TextImportSettings::TextImportSettings()
{
    CopyValues(GetDefaultTextImportOptions());
}

// Unlike the assignment operator, which copies the owner too, construction from another record
// leaves the owner null.
TextImportSettings::TextImportSettings(const TextImportSettings& other)
{
    CopyValues(other);
}

TextImportSettings& GetDefaultTextImportOptions()
{
    // Created on first use and handed out as a changeable reference: a change shows in records
    // constructed afterwards, not in existing ones.
    static TextImportSettings defaults{TextImportSettings::DefaultTag{}};
    return defaults;
}

void TextImportSettings::CopyValues(const TextImportSettings& other)
{
    // The assignment overwrites the owner as well, so it is saved and put back.
    XFileData* keep = owner;
    *this = other;
    owner = keep;
}

void TextImportSettings::SetPlaceholder(const char* text)
{
    StrCopyBounded(placeholder, text ? text : "", kPlaceholderSize);
}

void ApplyTextSettings(AsciiFile& reader, const TextImportSettings& settings)
{
    // The sign only marks a character that detection may not replace: -44 and 44 both set the
    // comma. 0 leaves the reader's own setting.
    if (settings.decimal != 0)
        reader.SetDecimalPoint(static_cast<char>(settings.decimal < 0 ? -settings.decimal : settings.decimal));
    reader.SetInvalidValue(settings.placeholder, settings.replacement);
}

bool TextImportSettings::DetectFromStream(LineReader& lines)
{
    // Filled from the first unparsable line that had trailing separators removed, then passed to
    // the number scan of the lines after it.
    char hint = 0;
    int32_t before = 0;
    bool first = true;
    while (lines.ReadLine()) {
        const std::string text = CleanLine(lines.Line(), first);
        first = false;
        // Blank lines before the data are counted too, since the import skips lines by number.
        if (IsBlankLine(text)) {
            ++before;
            continue;
        }
        LineReader line(text.c_str());
        (void)line.ReadLine();
        const char removed = line.StripTrailingSeparators(0);
        double value = 0;
        if (line.ScanNumber(&value, hint)) {
            // A fixed count gives way only if the data begin later: fixed 2 with 5 lines before
            // the data becomes 5, no longer marked as fixed, while fixed 7 stays.
            if (!CommentsFixed() || CommentCount() < before)
                commentLines = before;
            // A first number without a decimal character, such as 12, tells nothing and keeps the
            // setting; a negative one is fixed.
            if (line.DecimalSeparator() != 0 && decimal >= 0)
                decimal = line.DecimalSeparator();
            return true;
        }
        if (hint == 0)
            hint = removed;
        ++before;
    }
    return false;
}

bool TextImportSettings::DetectFromFile()
{
    if (!owner || !owner->GetName() || !*owner->GetName())
        return false;
    AsciiFile file;
    if (file.Open(owner->GetName(), 0))
        return false;
    LineReader lines(&file);
    return DetectFromStream(lines);
}

int32_t TextImportSettings::FirstLineColumns() const
{
    if (!owner || !owner->GetName() || !*owner->GetName())
        return 0;
    AsciiFile file;
    if (file.Open(owner->GetName(), 0))
        return 0;
    ApplyTextSettings(file, *this);
    if (CommentCount() > 0 && !file.SkipLines(CommentCount()))
        return 0;
    constexpr uint32_t kMost = 4096;
    std::vector<double> values(kMost);
    for (int blank = 0; blank < 1000; ++blank) {
        uint32_t count = 0;
        const int32_t code = file.ReadLineNumbers(kMost, values.data(), &count);
        // Empty lines are passed over, up to 1000 of them. A line that starts with text ends the
        // search with 0.
        if (count > 0 || code >= 2)
            return static_cast<int32_t>(count);
        if (file.AtEnd())
            return 0;
    }
    return 0;
}

void TextImportSettings::ProposeFileOrdinateSets()
{
    if (layout != TextColumns || ordinateSets <= 1 || y < 1)
        return;
    const int32_t columns = FirstLineColumns();
    // The Y columns from y on, the X column among them skipped.
    const int32_t ys = columns - (y - 1) - (x >= y && x <= columns ? 1 : 0);
    // The count is only ever lowered; a file without usable Y columns leaves it alone.
    if (ys >= 1 && ys < ordinateSets)
        ordinateSets = ys;
}

bool TextImportSettings::RunDialog(bool detect, TextImportUi* ui)
{
    if (!owner)
        return false;
    // With both values fixed and no dialog there is nothing to find out, so the file is not
    // opened.
    if (CommentsFixed() && decimal < 0 && (flags & kNoDialog))
        return true;
    if (detect)
        (void)DetectFromFile();
    if ((flags & kNoDialog) || !ui)
        return true;
    // Must follow detection, because counting the columns uses the comment lines and decimal
    // character found there, and precede the dialog, which shows the proposal.
    ProposeFileOrdinateSets();
    return ui->RunDialog(*this);
}
