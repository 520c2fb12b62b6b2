#include "spreadsheet/SheetExport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/FileReplacement.h"
#include "data/d2DSet.h"
#include "spreadsheet/OdsDigits.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetStoreFailure.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/WorkbookSignature.h"

const char* const kSheetTextFileOneSet =
    "Excel/Calc kann nur immer ein Arbeitsblatt (bzw. Datensatz) in eine Textdatei exportieren!\n"
    "Bitte für mehrere Datensätze pro Textdatei den Export als Textformat wählen.";
const char* const kSheetTargetNotReplaced =
    "Die vorhandene Zieldatei konnte nicht gelöscht werden!\n"
    "Bitte in der Tabellenkalkulation einen neuen Namen wählen.";
const char* const kSheetFieldTooLarge = "Die installierte Tabellenkalkulation kann kein Feld der Größe %u x %u aufnehmen!";
const char* const kSheetFolderNotWritable = "In das Verzeichnis der Zieldatei kann nicht geschrieben werden!";
const char* const kSheetTargetIsFolder = "Die Zieldatei ist ein Verzeichnis und kann nicht ersetzt werden!";
const char* const kSheetTextTooLong =
    "Ein Text von %u Zeichen passt nicht in eine Zelle im Format %s;\n"
    "eine Zelle nimmt höchstens 32767 Zeichen auf!";
const char* const kSheetTextNotWritten = "Die Textdatei konnte nicht geschrieben werden!";
const char* const kSheetTargetHeld = "Das Dokument ist schreibgeschützt.";
const char* const kSheetStructureProtected = "Die Arbeitsmappe ist geschützt.";
const char* const kSheetNoWorkbookToAppend =
    "Die Zieldatei ist keine Arbeitsmappe im Format %s;\n"
    "die Datensätze können nicht angehängt werden!";

namespace {

// The export's message room holds 199 bytes of an application's text.
constexpr size_t kErrorRoom = 199;

std::string CutMessage(const char* text)
{
    const std::string s = text ? text : "";
    if (s.size() <= kErrorRoom)
        return s;
    return s.substr(0, Utf8PrefixLength(s.data(), kErrorRoom));
}

std::string Entry(const SheetImport& item, size_t n)
{
    std::string out;
    item.GetText(n, out);
    return out;
}

// The entries written down the first column above the values: all but
// empty ones at the end (an empty comment), and the sheet's name also when
// it is the only one, so that no row of empty cells lies between the texts
// and the values, where a reader would take it for values.
size_t WrittenEntries(const SheetImport& item)
{
    size_t t = item.Count();
    while (t > 1 && Entry(item, t - 1).empty())
        --t;
    return t;
}

// The set's values from row t: a grid as X across, Y down and Z beside Y;
// anything else as its arrays side by side, lines as columns. Writer is the
// application, or SheetArea measuring what would be written.
template <class Writer>
void WriteSetValues(Writer& app, const d3DSet& set, int t)
{
    const Arry* z = set.Is2D() ? nullptr : &set.Z;
    const uint32_t shape = GetSetShape(&set.X, &set.Y, z);
    if (shape & DSS_Grid) {
        app.WriteLine(set.X, 1, t, false);
        app.WriteLine(set.Y, 0, t + 1, true);
        app.WriteMatrix(set.Z, 1, t + 1);
        return;
    }
    int c = 0;
    if (shape & DSS_X1D) {
        app.WriteLine(set.X, c, t, true);
        c = 1;
    } else if (shape & DSS_X) {
        c = app.WriteMatrix(set.X, 0, t);
    }
    if (shape & DSS_Y1D) {
        app.WriteLine(set.Y, c, t, true);
        c += 1;
    } else if (shape & DSS_Y) {
        c += app.WriteMatrix(set.Y, c, t);
    }
    if (shape & DSS_Z1D)
        app.WriteLine(set.Z, c, t, true);
    else if (shape & DSS_Z2D)
        app.WriteMatrix(set.Z, c, t);
}

// The cells the values of a set take: the columns and rows from A1 up to
// the last cell written, measured by the calls the export makes.
struct SheetArea {
    uint64_t columns = 0;
    uint64_t rows = 0;

    void Take(uint64_t column, uint64_t row)
    {
        columns = std::max(columns, column);
        rows = std::max(rows, row);
    }
    void WriteLine(const Arry& values, int column, int row, bool asColumn)
    {
        const uint64_t n = values.Rank() == 1 ? values.GetSize1D() : 0;
        if (n > 0)
            Take(uint64_t(column) + (asColumn ? 1 : n), uint64_t(row) + (asColumn ? n : 1));
    }
    int WriteMatrix(const Arry& values, int column, int row)
    {
        if (values.Rank() != 2)
            return 0;
        const uint64_t d0 = values.GetDimSize(0);
        const uint64_t d1 = values.GetDimSize(1);
        if (d0 > 0 && d1 > 0)
            Take(uint64_t(column) + d0, uint64_t(row) + d1);
        return static_cast<int>(d0);
    }
};

// The sheet size of a workbook format: the binary format's 65536 rows of
// 256 columns, every other one the office's sheet of 1048576 rows of 16384
// columns.
SheetArea FormatLimit(int code)
{
    return code == 39 ? SheetArea{256, 65536} : SheetArea{16384, 1048576};
}

// The message for the first item whose texts and values do not fit a sheet
// of the format: its columns and rows; empty when all fit.
std::string FieldTooLarge(const SheetImport* items, size_t count, int code)
{
    const SheetArea limit = FormatLimit(code);
    for (size_t i = 0; i < count; ++i) {
        const size_t t = WrittenEntries(items[i]);
        SheetArea area;
        if (t > 0)
            area.Take(1, t);
        if (items[i].target)
            WriteSetValues(area, *items[i].target, static_cast<int>(t));
        if (area.columns > limit.columns || area.rows > limit.rows) {
            char text[160];
            std::snprintf(text, sizeof text, kSheetFieldTooLarge, unsigned(std::min<uint64_t>(area.columns, UINT32_MAX)),
                          unsigned(std::min<uint64_t>(area.rows, UINT32_MAX)));
            return text;
        }
    }
    return std::string();
}

const char* FormatName(int code)
{
    switch (code) {
    case 51:
        return "Excel-Arbeitsmappe (*.xlsx)";
    case 60:
        return "OpenDocument-Tabelle (*.ods)";
    case 44:
        return "HTML (*.html)";
    default:
        return "Excel 97-2003 (*.xls)";
    }
}

// The characters of a UTF-8 text as the workbook formats count them (UTF-16
// units).
uint64_t Utf16Length(const std::string& text)
{
    uint64_t n = 0;
    for (const unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    return n;
}

// The message for the first text written into a cell that is longer than a
// cell of the format holds (xls and xlsx: 32767 characters); empty when
// all fit. The office would cut such a text and report success.
std::string TextTooLong(const SheetImport* items, size_t count, int code)
{
    if (code != 39 && code != 51)
        return std::string();
    constexpr uint64_t kMostCharacters = 32767;
    for (size_t i = 0; i < count; ++i) {
        const size_t t = WrittenEntries(items[i]);
        for (size_t n = 0; n < t; ++n) {
            const uint64_t length = Utf16Length(Entry(items[i], n));
            if (length > kMostCharacters) {
                char text[200];
                std::snprintf(text, sizeof text, kSheetTextTooLong, unsigned(std::min<uint64_t>(length, UINT32_MAX)),
                              FormatName(code));
                return text;
            }
        }
    }
    return std::string();
}

// A sheet laid out for a text file: the texts down the first column and
// the values where the export places them, written row by row as the office
// writes a sheet into a text file (from A1 to the last cell used, fields
// separated by commas, texts quoted where they hold a comma, a quote or a
// line break, UTF-8, one line each), every number as the shortest text that
// reads back to the same double.
class TextSheet {
public:
    void SetCellText(int column, int row, const std::string& text)
    {
        texts_.push_back({column, row, text});
        Take(uint64_t(column) + 1, uint64_t(row) + 1);
    }
    void WriteLine(const Arry& values, int column, int row, bool asColumn)
    {
        if (values.Rank() == 1 && values.GetSize1D() > 0)
            Place(values, column, row, asColumn ? kDown : kAcross);
    }
    int WriteMatrix(const Arry& values, int column, int row)
    {
        if (values.Rank() != 2)
            return 0;
        if (values.GetDimSize(0) > 0 && values.GetDimSize(1) > 0)
            Place(values, column, row, kBlock);
        return static_cast<int>(values.GetDimSize(0));
    }

    // The sheet into the open file; 0 or the write's error code.
    int32_t Write(int fd) const
    {
        std::string out;
        std::vector<std::string> line(columns_);
        for (uint64_t r = 0; r < rows_; ++r) {
            for (std::string& cell : line)
                cell.clear();
            for (const Text& t : texts_)
                if (uint64_t(t.row) == r)
                    line[size_t(t.column)] = Quoted(t.text);
            for (const Block& b : blocks_)
                Fill(b, r, line);
            for (size_t c = 0; c < line.size(); ++c) {
                if (c > 0)
                    out += ',';
                out += line[c];
            }
            out += '\n';
            if (out.size() >= (1u << 20) || r + 1 == rows_) {
                if (const int32_t code = WriteHandleCode(fd, out.data(), static_cast<uint32_t>(out.size())))
                    return code;
                out.clear();
            }
        }
        return 0;
    }

private:
    enum Shape { kDown, kAcross, kBlock };
    struct Text {
        int column;
        int row;
        std::string text;
    };
    struct Block {
        Arry values;  // doubles
        int column;
        int row;
        Shape shape;
    };

    void Take(uint64_t columns, uint64_t rows)
    {
        columns_ = std::max(columns_, columns);
        rows_ = std::max(rows_, rows);
    }
    void Place(const Arry& values, int column, int row, Shape shape)
    {
        Block b{Arry(), column, row, shape};
        b.values.InitCopy(values, ArryElemType::Double, 0);
        const uint64_t e0 = b.values.GetDimSize(0);
        const uint64_t e1 = shape == kBlock ? b.values.GetDimSize(1) : 1;
        Take(uint64_t(column) + (shape == kDown ? 1 : e0), uint64_t(row) + (shape == kDown ? e0 : e1));
        blocks_.push_back(std::move(b));
    }
    // The cells of row r that the block covers.
    static void Fill(const Block& b, uint64_t r, std::vector<std::string>& line)
    {
        if (r < uint64_t(b.row))
            return;
        const uint64_t j = r - uint64_t(b.row);
        const uint64_t e0 = b.values.GetDimSize(0);
        if (b.shape == kDown) {
            if (j < e0)
                line[size_t(b.column)] = Number(b.values.GetDouble1D(static_cast<uint32_t>(j)));
            return;
        }
        if (b.shape == kAcross) {
            for (uint64_t i = 0; j == 0 && i < e0; ++i)
                line[size_t(b.column) + i] = Number(b.values.GetDouble1D(static_cast<uint32_t>(i)));
            return;
        }
        if (j >= b.values.GetDimSize(1))
            return;
        for (uint64_t i = 0; i < e0; ++i) {
            const uint32_t at[2] = {static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
            line[size_t(b.column) + i] = Number(*reinterpret_cast<const double*>(b.values.ElemAddress(at, 1)));
        }
    }
    // A value as the workbook exchange writes it: NaN an empty cell, the
    // infinities +-1e308.
    static std::string Number(double v)
    {
        if (std::isnan(v))
            return std::string();
        if (std::isinf(v))
            v = v > 0 ? 1e308 : -1e308;
        char text[40];
        char* const end = std::to_chars(text, text + sizeof text, v).ptr;
        std::string out(text, end);
        if (const size_t e = out.find('e'); e != std::string::npos)
            out[e] = 'E';
        return out;
    }
    // A text the office would read as something else is quoted too: one
    // that looks like a number, a formula or a truth value ("2024", "=1+1",
    // "0042", "TRUE"), or that begins or ends with a blank. The reader takes
    // quoted fields above the first row of numbers as texts.
    static bool ReadsAsText(const std::string& text)
    {
        if (text.empty())
            return true;
        const unsigned char first = static_cast<unsigned char>(text[0]);
        if ((first >= '0' && first <= '9') || std::strchr("+-.,=@' \t", first) || text.back() == ' ' ||
            text.back() == '\t')
            return false;
        for (const char* word : {"TRUE", "FALSE", "WAHR", "FALSCH"})
            if (NamesEqualNoCase(text, word))
                return false;
        return true;
    }
    static std::string Quoted(const std::string& text)
    {
        if (text.find_first_of(",\"\r\n") == std::string::npos && ReadsAsText(text))
            return text;
        std::string out = "\"";
        for (const char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    }

    std::vector<Text> texts_;
    std::vector<Block> blocks_;
    uint64_t columns_ = 0;
    uint64_t rows_ = 0;
};

// One set into a text file, written by the program itself: the office's
// text export keeps only 15 significant digits. The new file takes the
// target's place once whole.
void WriteTextFile(const SheetImport* item, FileReplacement& replacement, std::string& error)
{
    TextSheet sheet;
    const size_t t = item ? WrittenEntries(*item) : 0;
    if (t > 0)
        for (size_t i = 0; i < t; ++i)
            sheet.SetCellText(0, static_cast<int>(i), Entry(*item, i));
    if (item && item->target)
        WriteSetValues(sheet, *item->target, static_cast<int>(t));
    int fd = ::open(replacement.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int32_t code = fd < 0 ? FileErrorCode(errno) : sheet.Write(fd);
    if (code == 0) {
        code = replacement.Commit(fd);
    } else {
        if (fd >= 0)
            ::close(fd);
        replacement.AbortNamed();
    }
    if (code != 0) {
        const char* reason = SheetFileErrorText(code);
        const std::string text = std::string(kSheetTextNotWritten) + (reason ? std::string("\n(") + reason + ")" : "");
        error = CutMessage(text.c_str());
    }
}

// The temporary file of an export has a name only exports make
// (".<name>.orvanex-XXXXXX.<extension>") and a marker beside it (the same
// name followed by ".orvanex", holding kMarkerText) that the export locks
// while it runs. A file is taken for the leftover of a killed export only
// with its marker, unlocked: a user's file that merely looks alike is never
// touched.
const char* const kTempTag = "orvanex-";
const char* const kMarkerSuffix = ".orvanex";
const char kMarkerText[] = "Orvanex: temporary file of a workbook export\n";

class TempMarker {
public:
    TempMarker() = default;
    ~TempMarker() { Drop(); }
    TempMarker(const TempMarker&) = delete;
    TempMarker& operator=(const TempMarker&) = delete;

    // Marks the temporary file at temp as the export's own and locks the
    // mark; false when the marker cannot be made.
    bool Mark(const std::string& temp)
    {
        path_ = temp + kMarkerSuffix;
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            path_.clear();
            return false;
        }
        ::flock(fd_, LOCK_EX | LOCK_NB);
        const ssize_t n = ::write(fd_, kMarkerText, sizeof kMarkerText - 1);
        return n == ssize_t(sizeof kMarkerText - 1);
    }
    // Removes the marker (after the temporary file has gone or taken the
    // target's place).
    void Drop()
    {
        if (fd_ >= 0) {
            ::unlink(path_.c_str());
            ::close(fd_);
        }
        fd_ = -1;
        path_.clear();
    }

private:
    std::string path_;
    int fd_ = -1;
};

// True when the open file holds exactly the marker's text.
bool HoldsMarkerText(int fd)
{
    char buffer[sizeof kMarkerText + 1];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n == ssize_t(sizeof kMarkerText - 1) && std::memcmp(buffer, kMarkerText, sizeof kMarkerText - 1) == 0;
}

// Removes the temporary files of exports to the target that a killed
// program left beside it: those with their marker that no running export
// holds a lock on.
void RemoveStaleTemps(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string suffix = (dot != std::string::npos && dot > 0 ? name.substr(dot) : std::string()) + kMarkerSuffix;
    const std::string prefix = "." + name + "." + kTempTag;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> markers;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string e = entry->d_name;
        if (e.size() != prefix.size() + 6 + suffix.size() || e.compare(0, prefix.size(), prefix) != 0 ||
            e.compare(prefix.size() + 6, std::string::npos, suffix) != 0)
            continue;
        markers.push_back(folder + "/" + e);
    }
    ::closedir(dir);
    for (const std::string& marker : markers) {
        const int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HoldsMarkerText(fd) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const std::string temp = marker.substr(0, marker.size() - std::strlen(kMarkerSuffix));
            struct stat t;
            if (::lstat(temp.c_str(), &t) == 0 && S_ISREG(t.st_mode))
                ::unlink(temp.c_str());
            ::unlink(marker.c_str());
        }
        ::close(fd);
    }
}

// Another office holds the target (its lock file lies beside it): it would
// write over the export when it saves.
bool HeldByAnOffice(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    struct stat st;
    return ::lstat((folder + "/.~lock." + name + "#").c_str(), &st) == 0;
}

// The temporary file beside the target that the document is stored into;
// a target that is a folder, or a folder that takes no file, is refused
// before anything is done.
bool BeginTarget(FileReplacement& replacement, const std::string& path, std::string& error)
{
    struct stat st;
    if (::stat(ResolveLinkTarget(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = kSheetTargetIsFolder;
        return false;
    }
    if (const int32_t code = replacement.BeginNamed(path.c_str(), true, kTempTag)) {
        const char* reason = SheetFileErrorText(code);
        error = std::string(kSheetFolderNotWritable) + "\n(" + (reason ? reason : "") + ")";
        return false;
    }
    return true;
}

// The name a new sheet gets: the wanted one, or when another sheet has it,
// the wanted one followed by " (2)", " (3)" ... whichever is free first.
std::string FreeSheetName(SpreadSheetApp& app, const std::string& wanted)
{
    if (wanted.empty())
        return wanted;
    std::vector<std::string> names;
    const int n = app.SheetCount();
    for (int i = 0; i < n; ++i) {
        app.SheetByIndex(i);
        names.push_back(app.SheetName());
    }
    std::string candidate = wanted;
    for (int k = 2;; ++k) {
        bool taken = false;
        for (const std::string& name : names)
            taken = taken || NamesEqualNoCase(name, candidate);
        if (!taken)
            return candidate;
        candidate = wanted + " (" + std::to_string(k) + ")";
    }
}

// log, where given, keeps the numbers written into sheet d.
void WriteItem(SpreadSheetApp& app, const SheetImport& item, int d, SheetValueLog* log)
{
    const size_t t = WrittenEntries(item);
    bool existed = true;
    if (d >= app.SheetCount()) {
        app.InsertSheet(d, FreeSheetName(app, t > 0 ? Entry(item, 0) : std::string()));
        existed = false;
    }
    app.SheetByIndex(d);
    if (t > 0)
        for (size_t i = 0; i < t; ++i)
            app.SetCellText(0, static_cast<int>(i), Entry(item, i));
    if (existed && t > 0) {
        // A name another sheet already carries keeps the old one.
        try {
            app.RenameSheet(Entry(item, 0));
        } catch (const SheetAutomationError&) {
        }
    }
    if (item.target) {
        WriteSetValues(app, *item.target, static_cast<int>(t));
        if (log) {
            log->SetSheet(d);
            WriteSetValues(*log, *item.target, static_cast<int>(t));
        }
    }
}

// The office's ods or xlsx written again beside it with every logged
// number in all its digits, then in its place; the office's own file stays
// when that fails.
void KeepDigits(FileReplacement& replacement, int code, const SheetValueLog& log)
{
    FileReplacement fixed;
    if (fixed.BeginNamed(replacement.TargetPath().c_str(), true, kTempTag) != 0)
        return;
    TempMarker marker;
    const auto keep = code == 51 ? KeepXlsxDigits : KeepOdsDigits;
    if (marker.Mark(fixed.TempPath()) && keep(replacement.TempPath(), fixed.TempPath(), log))
        ::rename(fixed.TempPath().c_str(), replacement.TempPath().c_str());
    fixed.AbortNamed();
}

// Stores the document into the temporary file beside the target (with the
// target's extension, so that the format fits) and puts it in the target's
// place once whole.
void StoreInPlace(SpreadSheetApp& app, FileReplacement& replacement, int code, const SheetValueLog& log,
                  std::string& error)
{
    try {
        app.SaveAs(replacement.TempPath(), code);
    } catch (const SheetAutomationError& e) {
        // The office tells only that it could not store: the folder may
        // tell why.
        const std::string temp = replacement.TempPath();
        replacement.AbortNamed();
        const char* cause = StoreFailureCause(temp.substr(0, temp.rfind('/') + 1));
        if (!cause)
            throw;
        throw SheetAutomationError(e.Call(), e.Message(), e.Code(), std::string(e.what()) + "\n(" + cause + ")");
    } catch (...) {
        replacement.AbortNamed();
        throw;
    }
    if (!log.Empty())
        KeepDigits(replacement, code, log);
    if (replacement.CommitNamed() != 0)
        error = kSheetTargetNotReplaced;
}

}  // namespace

int SheetFormatCode(const char* path)
{
    static const char* const textTypes[] = {"csv", "txt", "asc", nullptr};
    if (HasExtension(path, "csv"))
        return 6;
    if (HasExtensionInList(path, textTypes))
        return 20;
    if (HasExtension(path, "xlsx"))
        return 51;
    if (HasExtension(path, "ods"))
        return 60;
    if (HasExtension(path, "html") || HasExtension(path, "htm"))
        return 44;
    return 39;
}

bool ExportToSpreadsheet(SpreadSheetApp& application, const std::string& path, bool append, const SheetImport* items,
                         size_t count, std::string& error)
{
    error.clear();
    const int code = SheetFormatCode(path.c_str());
    if (IsTextSheetFormat(code) && (count > 1 || append)) {
        error = kSheetTextFileOneSet;
        return false;
    }
    // Nothing is started or written for sets the format cannot hold, nor
    // for a file to append to that is no workbook of its format.
    error = FieldTooLarge(items, count, code);
    if (error.empty())
        error = TextTooLong(items, count, code);
    if (!error.empty())
        return false;
    if (append && !IsWorkbookOfFormat(path, code)) {
        char text[200];
        std::snprintf(text, sizeof text, kSheetNoWorkbookToAppend, FormatName(code));
        error = text;
        return false;
    }
    // Sheets are not added to a workbook whose structure is protected; the
    // office would store it without its protection.
    if (append && WorkbookStructureProtected(path)) {
        error = kSheetStructureProtected;
        return false;
    }
    const std::string target = ResolveLinkTarget(path);
    if (HeldByAnOffice(target)) {
        error = kSheetTargetHeld;
        return false;
    }
    RemoveStaleTemps(target);
    // The marker outlives the temporary file: it goes only once the file
    // has taken the target's place or has been removed.
    TempMarker marker;
    FileReplacement replacement;
    if (!BeginTarget(replacement, path, error))
        return false;
    if (!marker.Mark(replacement.TempPath())) {
        const char* reason = SheetFileErrorText(FileErrorCode(errno));
        replacement.AbortNamed();
        error = std::string(kSheetFolderNotWritable) + "\n(" + (reason ? reason : "") + ")";
        return false;
    }
    if (IsTextSheetFormat(code)) {
        WriteTextFile(count > 0 ? items : nullptr, replacement, error);
        return error.empty();
    }
    SpreadSheetSession session(application);
    try {
        if (!session.Start(append ? path : std::string(), code, 0)) {
            // Empty when the user cancelled the start.
            error = session.ErrorText();
            return false;
        }
    } catch (const std::exception& e) {
        // The office could not load the workbook: its reason.
        error = CutMessage(e.what());
        return false;
    }
    SpreadSheetApp& app = *session.App();
    int d = 0;
    try {
        const int m = app.BindSheets();
        if (!append) {
            try {
                app.DeleteSurplusSheets(static_cast<int>(count));
            } catch (const SheetAutomationError&) {
            }
        }
        d = append ? m : 0;
        // The office's own view of the protection, for formats the file
        // check does not read.
        if (append && app.StructureProtected())
            error = kSheetStructureProtected;
    } catch (const std::exception& e) {
        error = CutMessage(e.what());
    } catch (...) {
        error = kSheetAppNotStarted;
    }
    if (error.empty()) {
        try {
            // The office writes an ods's small numbers with too few digits:
            // they are written again from the values themselves.
            // The sheets of a workbook appended to keep theirs too, in an
            // ods and an xlsx.
            SheetValueLog log;
            if (append && code == 60)
                LogOdsValues(path, log);
            if (append && code == 51)
                LogXlsxValues(path, log);
            for (size_t i = 0; i < count; ++i, ++d)
                WriteItem(app, items[i], d, code == 60 ? &log : nullptr);
            StoreInPlace(app, replacement, code, log, error);
        } catch (const std::exception& e) {
            error = CutMessage(e.what());
        } catch (...) {
        }
    }
    // The document opened for the transfer is closed in any case; the old
    // file stays untouched by a failure.
    try {
        app.Close();
    } catch (const std::exception& e) {
        if (error.empty())
            error = CutMessage(e.what());
    }
    return error.empty();
}
