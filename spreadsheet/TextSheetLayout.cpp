/*
 * Works out how the office has to import a text table, or why it cannot. Decide fixes the
 * separator and decimal mark from the head; FieldScan then takes the text byte by byte, gathers
 * facts per field and record, and Finish turns them into character set, sizes, refusal, flags and
 * notices. Scan and caller share one TextSheetLayout, so Decide has to run before the first Feed,
 * and Finish comes last. FilterOptions writes the finished layout as the import string.
 */
#include "spreadsheet/TextSheetLayout.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/TextEncoding.h"
#include "spreadsheet/TextSheetReading.h"
#include "spreadsheet/TextSheetSource.h"
#include "spreadsheet/WorkbookSignature.h"

// The placeholders of these texts are tied by order and type to the snprintf calls below: PRIu64
// takes a uint64_t, %s a C string. A reworded text has to keep them in the same order.
const char* const kTextSheetFieldTooLong =
    "Das Feld in Zeile %" PRIu64 " ist mit %" PRIu64 " Zeichen zu lang; eine Zelle nimmt höchstens 65535 Zeichen auf.";
const char* const kTextSheetNumberTooLarge =
    "Die Zahl %s in Zeile %" PRIu64 " liegt außerhalb des Zahlenbereichs.";
const char* const kTextSheetMisplacedPoints =
    "Die Zahl %s in Zeile %" PRIu64 " hat Tausenderpunkte an falscher Stelle.";
const char* const kTextSheetTooManyRows =
    "Die Datei ist mit %" PRIu64 " Zeilen zu lang; ein Arbeitsblatt nimmt höchstens %" PRIu64 " Zeilen auf.";
const char* const kTextSheetTooManyColumns =
    "Die Zeile %" PRIu64 " ist mit %" PRIu64 " Spalten zu breit; ein Arbeitsblatt nimmt höchstens %" PRIu64
    " Spalten auf.";
const char* const kTextSheetCommasSeparate =
    "Die Kommas der Datei trennen die Spalten; als Dezimalkommas gelesen ergäbe die Datei andere Zahlen.";
// Decide passes six arguments: the number, its line, the mark's name as taken, the value taken,
// the mark's name in the other reading, and that reading's value.
const char* const kTextSheetReadTwoWays =
    "Die Zahl %s in Zeile %" PRIu64 " ist mit %s als %s gelesen; mit %s gelesen ergäbe sie %s und die Datei andere "
    "Zahlen.";
const char* const kTextSheetFieldsAsText = "Diese Felder sind wie Zahlen geschrieben, werden aber als Text gelesen: %s.";
const char* const kTextSheetFieldAt = "Zeile %" PRIu64 ", Feld %" PRIu64 " (%s)";
const char* const kTextSheetMoreFields = " und %" PRIu64 " weitere";
const char* const kTextSheetPercentRead =
    "Die Prozentangaben sind als die geschriebenen Zahlen gelesen, nicht durch 100 geteilt: %s in Zeile %" PRIu64
    " als %s.";

namespace {

// The head the separator and the decimal character are told from.
constexpr size_t kHeadBytes = 256 * 1024;
// A field longer than this is no number.
constexpr size_t kNumberBytes = 400;
// The fields read as texts named in the notice, and the characters shown
// of each.
constexpr size_t kTextFieldsNamed = 10;
// Measured in bytes; AddAsText moves the cut back to the start of a UTF-8 character.
constexpr size_t kTextFieldShown = 40;

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// Walks every field of the file once the separator is known: the
// character set, the longest field, the rows of quoted and unquoted
// numbers and the first number beyond the double range.
class FieldScan {
public:
    // Keeps a reference, not a copy: the overload for a path builds the scan before Decide has set
    // separator and decimal, and the scan looks them up as bytes arrive.
    explicit FieldScan(const TextSheetLayout& layout) : layout_(layout) {}

    // Everything remembered between bytes lies in the members, so a field, a CR LF pair or a UTF-8
    // character may be split over two pieces.
    void Feed(const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            Take(static_cast<unsigned char>(data[i]));
    }

    // Call once, after the last piece. The first refusal that applies returns at once, so a
    // refused layout has its character set and sizes but not plainNumbers or the notices added
    // further down.
    void Finish(TextSheetLayout& layout)
    {
        // A last record without a line break still counts: "1;2\n3;4" gives two rows, and a
        // closing line break leaves nothing pending, so it stays at two.
        if (lineBytes_ > 0 || inField_ || quoted_)
            EndRecord();
        // Bytes still pending here mean a character cut off at the end, which rules out UTF-8 just
        // as an invalid byte does.
        if (layout.charset != TextSheetCharset::Utf16)
            layout.charset = utf8_ && pending_ == 0 ? TextSheetCharset::Utf8 : TextSheetCharset::Windows1252;
        layout.blanksAndTabs = White() && sawTab_;
        // 3 means both bits are set. Where every record starts with blanks, or none does, the
        // columns line up without a copy.
        layout.trimLeadingBlanks = White() && leadKinds_ == 3;
        layout.rows = row_;
        layout.columns = widest_.length;
        // Quoted "2024" in row 0 above the first unquoted number in row 1 gives 0 < 1, so quotes
        // mean text. A quoted number in row 1 or below turns this off, and so does a file without
        // unquoted numbers.
        layout.quotedAsText = firstNumberRow_ != kNone && (lastQuotedNumberRow_ == kNone ||
                                                           lastQuotedNumberRow_ < firstNumberRow_);
        char text[600];
        if (row_ > kTextSheetRowsMax) {
            std::snprintf(text, sizeof text, kTextSheetTooManyRows, row_, kTextSheetRowsMax);
            layout.refusal = text;
            return;
        }
        if (widest_.length > kTextSheetColumnsMax) {
            std::snprintf(text, sizeof text, kTextSheetTooManyColumns, widest_.row + 1, widest_.length,
                          kTextSheetColumnsMax);
            layout.refusal = text;
            return;
        }
        // Which count applies is known only once the character set is: in Windows-1252 each byte
        // is a character, while chars_ passes over the bytes 0x80 to 0xBF.
        const Long& longest = layout.charset == TextSheetCharset::Windows1252 ? longBytes_ : longChars_;
        if (longest.row != kNone) {
            std::snprintf(text, sizeof text, kTextSheetFieldTooLong, longest.row + 1, longest.length);
            layout.refusal = text;
            return;
        }
        // A quoted number out of range matters only when quoted fields are read as numbers. The
        // candidate in the earlier row is reported; in the same row, the unquoted one.
        const Huge& huge = !layout.quotedAsText && quotedHuge_.row != kNone &&
                                   (hugeNumber_.row == kNone || quotedHuge_.row < hugeNumber_.row)
                               ? quotedHuge_
                               : hugeNumber_;
        if (huge.row != kNone) {
            std::snprintf(text, sizeof text, kTextSheetNumberTooLarge, huge.text.c_str(), huge.row + 1);
            layout.refusal = text;
            return;
        }
        if (misplaced_.row != kNone) {
            std::snprintf(text, sizeof text, kTextSheetMisplacedPoints, misplaced_.text.c_str(), misplaced_.row + 1);
            layout.refusal = text;
            return;
        }
        layout.plainNumbers = plainNumbers_;
        if (!percent_.text.empty()) {
            // The field was kept in the file's own bytes, since the character set was still open
            // during the scan.
            const std::string shown = layout.charset == TextSheetCharset::Windows1252 ? Cp1252ToUtf8(percent_.text)
                                                                                       : percent_.text;
            std::snprintf(text, sizeof text, kTextSheetPercentRead, shown.c_str(), percent_.row + 1,
                          percentPlain_.c_str());
            layout.notice += (layout.notice.empty() ? "" : "\n") + std::string(text);
        }
        if (!asText_.empty()) {
            std::string fields;
            for (const std::string& f : asText_)
                fields += (fields.empty() ? "" : "; ") +
                          (layout.charset == TextSheetCharset::Windows1252 ? Cp1252ToUtf8(f) : f);
            // With 13 such fields, ten are named and " und 3 weitere" follows.
            if (asTextCount_ > asText_.size()) {
                std::snprintf(text, sizeof text, kTextSheetMoreFields, asTextCount_ - asText_.size());
                fields += text;
            }
            std::snprintf(text, sizeof text, kTextSheetFieldsAsText, fields.c_str());
            layout.notice += (layout.notice.empty() ? "" : "\n") + std::string(text);
        }
    }

private:
    // Stands for "no row found yet"; 0 would not do, being the first row.
    static constexpr uint64_t kNone = UINT64_MAX;
    struct Long {
        uint64_t row = kNone;
        uint64_t length = 0;
    };
    // Also used for percent_ and misplaced_: row and text of the first field of that kind.
    struct Huge {
        uint64_t row = kNone;
        std::string text;
    };

    // The order of the tests matters: the inside of quotes is handled before line ends and
    // separators, which are therefore content there. A quoted line break starts no new row, so row
    // numbers count records, not lines of text.
    void Take(unsigned char c)
    {
        CheckUtf8(c);
        if (first_) {
            first_ = false;
            // The mark is certain only at its third byte, so its bytes first pass as ordinary
            // content and are wiped then. If one does not fit, they simply stay in the field.
            bom_ = c == 0xEF ? 1 : 0;
        } else if (bom_ > 0 && bom_ < 3) {
            bom_ = (bom_ == 1 && c == 0xBB) || (bom_ == 2 && c == 0xBF) ? bom_ + 1 : 0;
            if (bom_ == 3) {
                // The byte-order mark is no part of the first field.
                field_.clear();
                chars_ = bytes_ = 0;
                inField_ = false;
                content_ = false;
                lineBytes_ = 0;
                return;
            }
        }
        if (quoted_) {
            // This may be the closing quote or the first half of a doubled one; the next byte
            // decides. In "a""b" the second quote closes, the third reopens and adds one quote,
            // giving a"b.
            if (c == '"') {
                quoted_ = false;
                closedQuote_ = true;
                return;
            }
            Add(c);
            return;
        }
        if (c == '"') {
            if (closedQuote_) {
                // A doubled quote inside a quoted field.
                quoted_ = true;
                closedQuote_ = false;
                Add(c);
                return;
            }
            // A quote opens a quoted field only with nothing but blanks before it, and those are
            // dropped from the text. Later in a field, as in 5"x, it falls through and is an
            // ordinary character.
            if (!inField_ || field_.find_first_not_of(" \t") == std::string::npos) {
                quoted_ = true;
                wasQuoted_ = true;
                inField_ = true;
                content_ = true;
                ++lineBytes_;
                field_.clear();
                return;
            }
        }
        closedQuote_ = false;
        if (c == '\n' || c == '\r') {
            // This line feed belongs to the carriage return before it; counted alone, each CR LF
            // would add an empty row.
            if (c == '\n' && lastWasCr_) {
                lastWasCr_ = false;
                return;
            }
            EndRecord();
            lastWasCr_ = c == '\r';
            return;
        }
        lastWasCr_ = false;
        ++lineBytes_;
        if (White() ? Blank(static_cast<char>(c)) : c == uint8_t(layout_.separator)) {
            // Runs of blanks and tabs are one separator; blanks before the
            // first field make an empty first column.
            sawTab_ = sawTab_ || c == '\t';
            // A tab, semicolon or comma ends a field each time, even an empty one: "a;;b" has
            // three. In a run of blanks the first ends the field and the rest find inField_ false.
            if (!White() || inField_) {
                // EndField has to come before the increment, because AddAsText numbers the field
                // as columns_ + 1.
                EndField();
                ++columns_;
            } else if (columns_ == 0 && !content_) {
                leadingBlank_ = true;
            }
            return;
        }
        inField_ = true;
        content_ = true;
        Add(c);
    }

    // The end of a record: its last field, its columns and the row.
    void EndRecord()
    {
        // Has to be read before EndField clears inField_. "1 2 " has ended its last field already
        // and holds two columns, while "1;2;" holds three.
        const bool last = !White() || inField_;
        EndField();
        // An empty line adds a row but no width. A line of separators alone, ";;", has no content
        // but two bytes, and counts three columns.
        if (content_ || (!White() && lineBytes_ > 0)) {
            // With blanks as separator, " 1 2" gives one ended field, one last field and one empty
            // column for the leading blank: 3.
            const uint64_t columns = columns_ + (last ? 1 : 0) + (leadingBlank_ ? 1 : 0);
            if (columns > widest_.length)
                widest_ = {row_, columns};
            if (White() && content_)
                leadKinds_ |= leadingBlank_ ? 1 : 2;
        }
        ++row_;
        columns_ = 0;
        lineBytes_ = 0;
        content_ = false;
        leadingBlank_ = false;
    }

    void Add(unsigned char c)
    {
        // The text stops growing one byte past kNumberBytes while the counts go on, so a huge
        // field takes little memory and bytes_ still tells EndField that the text is incomplete.
        inField_ = true;
        ++bytes_;
        if ((c & 0xC0) != 0x80)
            ++chars_;
        if (field_.size() <= kNumberBytes)
            field_ += static_cast<char>(c);
    }

    void CheckUtf8(unsigned char c)
    {
        // One invalid byte settles the matter for the whole file. Until then pending_ holds the
        // continuation bytes still due, and low_ and high_ bound the next one.
        if (!utf8_)
            return;
        if (pending_ > 0) {
            const bool ok = (c & 0xC0) == 0x80 && c >= low_ && c <= high_;
            // The narrowed bounds apply to the second byte of a character alone, so the full range
            // is restored for those after it.
            low_ = 0x80;
            high_ = 0xBF;
            if (!ok)
                utf8_ = false;
            --pending_;
            return;
        }
        if (c < 0x80)
            return;
        low_ = 0x80;
        high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            pending_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            pending_ = 2;
            // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F
            // would encode a surrogate.
            low_ = c == 0xE0 ? 0xA0 : 0x80;
            high_ = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            pending_ = 3;
            // Likewise F0 needs 90 or more, and F4 at most 8F to stay within U+10FFFF.
            low_ = c == 0xF0 ? 0x90 : 0x80;
            high_ = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            utf8_ = false;
        }
    }

    // The field's text as a number, or false when it is none.
    bool Number(const std::string& field, double& value) const
    {
        // Looser than TextSheetNumberWritten: under a decimal comma, points before the comma are
        // dropped wherever they stand, so "12.34,5" yields 1234.5. EndField relies on this to
        // recognise numbers with misplaced points.
        const size_t b = field.find_first_not_of(" \t");
        if (b == std::string::npos)
            return false;
        const size_t e = field.find_last_not_of(" \t");
        std::string t;
        size_t i = b;
        if (field[i] == '+' || field[i] == '-')
            t += field[i++];
        bool digits = false;
        bool point = false;
        for (; i <= e; ++i) {
            const char c = field[i];
            if (c >= '0' && c <= '9') {
                digits = true;
                t += c;
            } else if (c == layout_.decimal && !point) {
                point = true;
                t += '.';
            } else if (c == '.' && layout_.decimal == ',' && !point) {
                // a thousands point of a German number
            } else {
                break;
            }
        }
        if (!digits)
            return false;
        if (i <= e && (field[i] == 'e' || field[i] == 'E')) {
            t += 'e';
            ++i;
            if (i <= e && (field[i] == '+' || field[i] == '-'))
                t += field[i++];
            bool exponent = false;
            for (; i <= e && field[i] >= '0' && field[i] <= '9'; ++i) {
                exponent = true;
                t += field[i];
            }
            if (!exponent)
                return false;
        }
        if (i <= e)
            return false;
        // A value beyond the double range, such as 1e400, comes back infinite, which EndField
        // tests for.
        value = std::strtod(t.c_str(), nullptr);
        return true;
    }

    // A field meant as a number that the office reads as a text, named in
    // the notice.
    void AddAsText(const std::string& shown)
    {
        // Counting goes on past the limit so that Finish can tell how many fields were left
        // unnamed.
        if (asTextCount_++ >= kTextFieldsNamed)
            return;
        size_t cut = std::min(shown.size(), kTextFieldShown);
        while (cut < shown.size() && cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        char text[200];
        std::snprintf(text, sizeof text, kTextSheetFieldAt, row_ + 1, columns_ + 1,
                      (shown.substr(0, cut) + (cut < shown.size() ? "..." : "")).c_str());
        asText_.push_back(text);
    }

    // The field as a number with thousands marks and a minus sign: its
    // value, and whether the office reads it only from a copy written
    // plainly (it reads the thousands points of a decimal comma and the
    // thousands commas of a decimal point itself).
    bool MarkedNumber(const std::string& shown, double& value)
    {
        std::string plain;
        TextSheetUnit unit = TextSheetUnit::None;
        // Accepts a plain "12" as well, so a true result does not mean that the field carried any
        // marks.
        if (!TextSheetNumberWritten(shown.data(), shown.size(), layout_.decimal, &plain, &unit))
            return false;
        if (unit == TextSheetUnit::Percent && percent_.row == kNone) {
            percent_ = {row_, shown};
            percentPlain_ = plain;
        }
        if (!plainNumbers_) {
            // The text without the marks the office reads is the plain one.
            const char own = layout_.decimal == ',' ? '.' : ',';
            // Walks both texts side by side, skipping the office's own thousands mark. With a
            // decimal comma, "1.234,5" matches "1234,5" and needs no copy; "1 234,5" differs at
            // the blank and "50%" at the percent sign, and either sets the flag for good.
            size_t k = 0;
            for (const char c : shown)
                if (c != own && (k >= plain.size() || plain[k++] != c))
                    plainNumbers_ = true;
            plainNumbers_ = plainNumbers_ || k != plain.size();
        }
        // The thousands marks are already gone, so a comma left here is the decimal one, which
        // strtod is given as a point.
        std::replace(plain.begin(), plain.end(), ',', '.');
        value = std::strtod(plain.c_str(), nullptr);
        return true;
    }

    void EndField()
    {
        if (chars_ > kTextSheetFieldMax && longChars_.row == kNone)
            longChars_ = {row_, chars_};
        if (bytes_ > kTextSheetFieldMax && longBytes_.row == kNone)
            longBytes_ = {row_, bytes_};
        double value = 0;
        const size_t b = field_.find_first_not_of(" \t");
        const std::string shown =
            b == std::string::npos ? std::string() : field_.substr(b, field_.find_last_not_of(" \t") - b + 1);
        // A field over kNumberBytes is held incomplete and is not parsed. MarkedNumber also
        // records the first percentage and the need for a copy, so it has to run for quoted fields
        // too.
        const bool marked = bytes_ <= kNumberBytes && !shown.empty() && MarkedNumber(shown, value);
        // "5 2" is such a field: digits and a blank, but no group of three after the blank.
        if (!marked && bytes_ <= kNumberBytes && !shown.empty() && TextSheetLooksNumeric(shown.data(), shown.size()))
            AddAsText(shown);
        if (bytes_ <= kNumberBytes && (marked || Number(field_, value))) {
            Huge& huge = wasQuoted_ ? quotedHuge_ : hugeNumber_;
            if (std::isinf(value) && huge.row == kNone)
                huge = {row_, shown};
            // "12.34,5": points that stand between no groups of three,
            // which the office would read as a text.
            if (layout_.decimal == ',' && misplaced_.row == kNone && shown.find(',') != std::string::npos &&
                shown.find('.') != std::string::npos &&
                !TextSheetNumberWritten(shown.data(), shown.size(), ',', nullptr, nullptr))
                misplaced_ = {row_, shown};
            // Finish compares the last quoted with the first unquoted number, so one side moves on
            // with each find and the other stays.
            if (wasQuoted_)
                lastQuotedNumberRow_ = lastQuotedNumberRow_ == kNone ? row_ : std::max(lastQuotedNumberRow_, row_);
            else if (firstNumberRow_ == kNone)
                firstNumberRow_ = row_;
        }
        // Resets the state of the field alone; columns_ and row_ are moved on by the callers.
        field_.clear();
        chars_ = bytes_ = 0;
        inField_ = false;
        quoted_ = false;
        wasQuoted_ = false;
        closedQuote_ = false;
    }

    // Runs of blanks and tabs separate the fields (the layout is decided
    // when the first piece arrives).
    bool White() const { return layout_.separator == ' '; }

    const TextSheetLayout& layout_;
    std::string field_;
    uint64_t columns_ = 0;     // fields ended in the record so far
    uint64_t lineBytes_ = 0;   // bytes of the record so far
    bool content_ = false;     // the record holds a character that is no separator
    bool leadingBlank_ = false;
    bool sawTab_ = false;
    int leadKinds_ = 0;        // 1 a record starts with blanks, 2 one does not
    // The first of equally wide records is kept.
    Long widest_{kNone, 0};
    uint64_t chars_ = 0;
    uint64_t bytes_ = 0;
    uint64_t row_ = 0;
    bool inField_ = false;
    bool quoted_ = false;
    bool wasQuoted_ = false;
    bool closedQuote_ = false;
    bool lastWasCr_ = false;
    bool first_ = true;
    // Bytes of the mark matched so far; 3 once it is complete, 0 when it is absent or broken off.
    int bom_ = 0;
    bool utf8_ = true;
    int pending_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    uint64_t firstNumberRow_ = kNone;
    bool plainNumbers_ = false;
    std::vector<std::string> asText_;
    uint64_t asTextCount_ = 0;
    Huge percent_;
    std::string percentPlain_;
    uint64_t lastQuotedNumberRow_ = kNone;
    Long longChars_;
    Long longBytes_;
    Huge hugeNumber_;
    Huge quotedHuge_;
    Huge misplaced_;
};

}  // namespace

std::string TextSheetLayout::FilterOptions() const
{
    const char* fields = separator == '\t' ? "9"
                         : separator == ';' ? "59"
                         : separator == ' ' ? (blanksAndTabs ? "9/32/MRG" : "32/MRG")
                                            : "44";
    // The office's numbers of the character sets: UTF-8, UTF-16 (by its
    // byte-order mark), Windows-1252.
    const char* set = charset == TextSheetCharset::Utf8 ? "76" : charset == TextSheetCharset::Utf16 ? "65535" : "1";
    // A semicolon file in UTF-8 with decimal commas and quoted texts gives
    // "59,34,76,1,,1031,true,false".
    return std::string(fields) + ",34," + set + ",1,," + (decimal == ',' ? "1031" : "1033") + "," +
           (quotedAsText ? "true" : "false") + ",false";
}

namespace {

void Decide(TextSheetLayout& layout, const std::string& head, bool cut)
{
    // When the head ends before the file does, its last record may be incomplete; the flag makes
    // the reading leave it out instead of counting it as one with too few columns.
    const TextSheetReading reading = DecideTextSheetReading(head.data(), std::min(head.size(), kHeadBytes),
                                                            cut || head.size() > kHeadBytes);
    layout.separator = reading.separator;
    layout.decimal = reading.decimal;
    if (reading.commaAmbiguous)
        layout.notice = kTextSheetCommasSeparate;
    const TextSheetReading::TwoWays& two = reading.twoWays;
    if (!two.text.empty()) {
        // The mark the two readings take differently, named as each takes it.
        const bool comma = two.text.find(',') != std::string::npos;
        const char* decimalMark = comma ? "Dezimalkomma" : "Dezimalpunkt";
        const char* thousandsMark = comma ? "Tausenderkomma" : "Tausenderpunkt";
        // "1,234" taken with a decimal comma is reported as 1,234 under "Dezimalkomma" against
        // 1234 under "Tausenderkomma"; taken with a decimal point, the two names change places.
        const bool takenDecimal = (comma ? ',' : '.') == reading.decimal;
        char text[600];
        // This line number already counts from 1, unlike row_ in FieldScan, so nothing is added.
        std::snprintf(text, sizeof text, kTextSheetReadTwoWays, two.text.c_str(), uint64_t(two.line),
                      takenDecimal ? decimalMark : thousandsMark, two.taken.c_str(),
                      takenDecimal ? thousandsMark : decimalMark, two.other.c_str());
        layout.notice += (layout.notice.empty() ? "" : "\n") + std::string(text);
    }
}

}  // namespace

TextSheetLayout DetectTextSheetLayout(const char* data, size_t size)
{
    TextSheetLayout layout;
    std::string text;
    if (const int mark = Utf16MarkAt(data, size)) {
        Utf16Decoder decoder(mark == 2);
        // The decoder is fed from behind the two bytes of the mark.
        decoder.Feed(data + 2, size - 2, text);
        decoder.Finish(text);
        layout.charset = TextSheetCharset::Utf16;
    } else {
        text.assign(data, size);
    }
    Decide(layout, text, false);
    FieldScan scan(layout);
    scan.Feed(text.data(), text.size());
    scan.Finish(layout);
    return layout;
}

TextSheetLayout DetectTextSheetLayout(const std::string& path)
{
    TextSheetLayout layout;
    TextSheetSource source(path);
    // A file that does not open gives the default layout with an empty refusal, so the caller
    // cannot tell it from a readable one by the result.
    if (!source.IsOpen())
        return layout;
    // Tested before any piece is read, so an oversized file costs no scan.
    if (source.Size() > kWorkbookInflatedMax) {
        char text[200];
        std::snprintf(text, sizeof text, kWorkbookTooLarge, source.Size(), kWorkbookInflatedMax);
        layout.refusal = text;
        return layout;
    }
    bool decided = false;
    FieldScan scan(layout);
    std::string piece;
    while (source.Next(piece)) {
        if (!decided) {
            if (source.Utf16())
                layout.charset = TextSheetCharset::Utf16;
            // The first piece alone decides, before any of it is scanned; bytes still unread mean
            // that its last record may be cut.
            Decide(layout, piece, source.BytesRead() < source.Size());
            decided = true;
        }
        scan.Feed(piece.data(), piece.size());
    }
    scan.Finish(layout);
    return layout;
}
