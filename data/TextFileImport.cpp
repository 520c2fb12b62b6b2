// DataLoader::ImportTextFile: a text file into one or several data sets by
// its layout, the sets named from the header line and the file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/NanInf.h"
#include "base/NewStr.h"
#include "data/AsciiFile.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/TextImportJob.h"
#include "data/XFileData.h"

namespace {

// Imports a text file by merging the given settings with the last ones, asking the user where
// needed, and reading the numbers in the chosen layout. ImportTextFile prepares the reader, takes
// a header from the last comment line and branches to one of four readers: columns, rows, triples
// or a single set. Column layouts are read beforehand by a TextImportJob, while the others read
// from the file themselves. Each reader stores its arrays in data sets and names them. The request
// carries the target set, the options and any failure through all steps, and a negative target
// after a set is finished ends the loops over several sets.
const char kTextCaption[] = "Textdatei importieren:";
const char kOutOfMemory[] = "Nicht ausreichend Speicher verfügbar!";

// Quotes go together with the blanks around them, and a carriage return only at the end. A field
// of nothing but such characters becomes empty, as the second loop stops at a.
std::string Trimmed(const std::string& field)
{
    size_t a = 0;
    size_t b = field.size();
    while (a < b && (field[a] == ' ' || field[a] == '\t' || field[a] == '"'))
        ++a;
    while (b > a && (field[b - 1] == ' ' || field[b - 1] == '\t' || field[b - 1] == '"' || field[b - 1] == '\r'))
        --b;
    return field.substr(a, b - a);
}

// Fields split at sep, quotes keeping separators inside; blanks in a row
// count as one separator; a separator at the very end starts no field.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The quote only switches the state and is still added to the field; Trimmed removes it
        // when the field is stored.
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted) {
            // Decides whether a blank ends a field or just repeats the separator. In "a  b" the
            // second blank finds an empty field with any false and is skipped, giving two fields.
            // A quoted empty field after the first sets any, so it is kept as an empty field.
            if (sep == ' ' && Trimmed(field).empty() && (fields.empty() || !any)) {
                field.clear();
                continue;
            }
            fields.push_back(Trimmed(field));
            field.clear();
            any = false;
            continue;
        }
        field += c;
        if (c != ' ' && c != '\t')
            any = true;
    }
    // For "a;b;" nothing follows the last separator and two fields result. With a blank after it,
    // as in "a;b; ", the rest is not empty and a third, empty field is added.
    if (!Trimmed(field).empty() || (!fields.empty() && sep != ' ' && !field.empty()))
        fields.push_back(Trimmed(field));
    return fields;
}

// A header does not begin with a number, or begins with one that a letter
// follows directly.
bool IsHeaderLine(const char* line)
{
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '"')
        ++p;
    // The end pointer tells how far the number reaches. For "2Theta" it stops at the T, a letter,
    // so the line is a header; for "1.5 2" it stops at the blank and the line is data. An empty
    // line is no header.
    const char* end = p;
    (void)StrtodNan(p, &end);
    if (end == p)
        return *p != 0;
    return std::isalpha(static_cast<unsigned char>(*end)) != 0;
}

std::string Format2(const char* format, int32_t a, int32_t b)
{
    char text[96];
    // Texts longer than the buffer are cut off, not written past its end.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Format3(const char* format, int32_t a, int32_t b, int32_t c)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Turns an empty array into the null that stands for a missing one when a set is stored.
Arry* NonEmpty(Arry& a)
{
    return a.IsEmpty() ? nullptr : &a;
}

// X of the next ordinate set: its own (a copy of what was read while later
// sets need it too), or none with the first set as the template that lends
// its X (mode then names it).
Arry* NextX(Arry& read, Arry& copy, bool own, bool copyNeeded, int32_t firstTarget, uint32_t& mode)
{
    if (!own) {
        // The index of the first set is packed into the mode: 0 gives 2, and 3 gives 8. The value
        // is even, so the lowest bit stays as it was. The callers ask for a borrowed X only once
        // firstTarget is known, so it is not negative here.
        mode |= static_cast<uint32_t>(2 * firstTarget + 2);
        return nullptr;
    }
    if (read.IsEmpty())
        return nullptr;
    // Without later need the array read is handed out itself, which saves a copy. Otherwise copy
    // belongs to the caller and must live until the set is stored.
    if (!copyNeeded)
        return &read;
    copy.Assign(read, 0);
    return &copy;
}

}  // namespace

void HeaderFields::Set(const std::string& line, char decimal)
{
    // The separator that splits the line into the most fields: a tab, ';'
    // or ',' (not with decimal comma), in this order on a tie; blanks only
    // when none of them separates, since names may hold blanks.
    line_ = line;
    fields_ = Split(line, ' ');
    separator_ = ' ';
    // Starting at 1, a separator must give at least two fields to beat the split at blanks, even
    // if the blanks gave more: "a b;c d" has three fields by blanks but is taken as two by ';'.
    // The strict comparison below keeps the earlier separator on a tie.
    size_t best = 1;
    for (char sep : {'\t', ';', ','}) {
        if (sep == decimal)
            continue;
        std::vector<std::string> fields = Split(line, sep);
        if (fields.size() > best) {
            best = fields.size();
            fields_ = std::move(fields);
            separator_ = sep;
        }
    }
    // A new line makes the former choice of X and Y void; titles are used only after SelectXY has
    // succeeded again.
    prepared_ = false;
}

bool HeaderFields::SelectXY(int32_t x, int32_t y)
{
    const int32_t count = Count();
    // The header must reach both chosen columns, otherwise it is not used for titles. An x below 1
    // means there is no X column, which leaves its name empty.
    prepared_ = count >= 1 && count >= std::max(x, y);
    xField_ = prepared_ && x >= 1 ? fields_[size_t(x - 1)] : "";
    return prepared_;
}

std::string HeaderFields::Title(int32_t n) const
{
    std::string field = n >= 1 && n <= Count() ? fields_[size_t(n - 1)] : "";
    // With the fields Time, A and B and x = 1, Title(3) gives "B vs. Time". A number outside the
    // header leaves the part before "vs." empty.
    return field + " vs. " + xField_;
}

int DataLoader::RunJob(SteppedJob& job, int64_t bytes)
{
    // An installed runner takes over the job; without one the job runs in the plain loop until it
    // ends.
    if (runJob_)
        return runJob_(job, bytes);
    return RunJobLoop(job);
}

bool DataLoader::StoreSet(ImportRequest& request, Arry* x, Arry* y, Arry* z, uint32_t mode, bool interactive)
{
    return AssignArrays(request, x, y, z, mode, false, interactive, &request.importFlags);
}

void DataLoader::ImportTextFile(AsciiFile& reader, ImportRequest& request, XFileData& fileData,
                                TextImportSettings* settings)
{
    // Works on a copy, so neither the caller's settings nor the last ones change when the dialog
    // is cancelled.
    TextImportSettings w(lastText_);
    if (settings) {
        w.CopyValues(*settings);
        // In the given settings 0 sets or a negative number means left open, and such values come
        // from the last import.
        if (w.ordinateSets == 0)
            w.ordinateSets = lastText_.ordinateSets;
        if (w.x < 0)
            w.x = lastText_.x;
        if (w.y < 0)
            w.y = lastText_.y;
        if (w.z < 0)
            w.z = lastText_.z;
        if (w.layout < 0)
            w.layout = lastText_.layout;
    }
    w.owner = &fileData;
    // Both flags are set afresh from this request; an "OK for all" from an earlier import must not
    // skip the dialog now.
    w.flags &= ~(TextImportSettings::kOkForAll | TextImportSettings::kOfferOkForAll);
    if (request.options & kImportSeveralFiles)
        w.flags |= TextImportSettings::kOfferOkForAll;
    // In an import of several files the first one normally shows the dialog. Once it is confirmed
    // for all, the option is put into the request below, and the next file with these options goes
    // without it.
    if ((request.options & (kImportSeveralFiles | kImportOkForAll)) == (kImportSeveralFiles | kImportOkForAll)) {
        w.flags |= TextImportSettings::kOkForAll;
    } else if (!w.RunDialog(true, &textUi_)) {
        // The cancel leaves before the busy state is set, so there is nothing to undo here.
        request.target = -2;
        return;
    }
    if (w.flags & TextImportSettings::kOkForAll)
        request.options |= kImportOkForAll;
    const bool interactive = !(w.flags & TextImportSettings::kNoDialog);
    if (settings)
        settings->CopyValues(w);
    // Settings given for an import without dialog are not remembered. If the caller passed
    // lastText_ itself, the copy above has already updated it.
    if (!settings || (interactive && settings != &lastText_))
        lastText_.CopyValues(w);

    ApplyTextSettings(reader, w);
    Host().SetBusy(true);
    Host().AddRecentDataFile(fileData.GetName());
    try {
        HeaderFields header;
        (void)reader.SeekTo(0);
        const int32_t comments = w.CommentCount();
        // The header is the last comment line: with 3 comment lines two are skipped and the third
        // is tested. ReadLine returns something only on failure, hence the negation.
        if (comments > 0) {
            (void)reader.SkipLines(comments - 1);
            NewStr line;
            if (!reader.ReadLine(line) && line.Text() && IsHeaderLine(line.Text()))
                header.Set(line.Text(), static_cast<char>(w.decimal < 0 ? -w.decimal : w.decimal));
        }
        const bool withHeader = !header.Line().empty();
        // The cases leave with break instead of return, so that the busy state is always ended
        // below.
        switch (w.layout) {
        case TextRows:
            if (withHeader)
                (void)header.SelectXY(w.x, w.y);
            ReadTextRows(reader, request, w, header, interactive);
            break;
        case TextColumns:
        case TextTripleColumns: {
            // Only plain columns and rows build titles from single fields. Triples never select
            // fields and use the whole header line as name.
            if (withHeader && w.layout == TextColumns)
                (void)header.SelectXY(w.x, w.y);
            TextImportJob job(reader, w, &textUi_);
            job.SetOrdinateCount(std::abs(w.ordinateSets), true);
            const int end = RunJob(job, reader.Length());
            if (end != StepFinished || !job.Succeeded()) {
                // A job that stopped without an error text was cancelled, and that is passed on as
                // a cancel, not as a failure.
                if (job.Error().empty())
                    request.Cancel();
                else
                    request.Fail(job.Error());
                break;
            }
            if (w.layout == TextColumns)
                ReadTextColumns(request, job.Columns(), w, header, interactive);
            else
                ReadTextTriples(reader, request, w, job.Columns(), header, interactive);
            break;
        }
        case TextTripleRows: {
            // Rows have no job before them; the empty vector is filled inside ReadTextTriples.
            std::vector<Arry> none;
            ReadTextTriples(reader, request, w, none, header, interactive);
            break;
        }
        case TextMatrixXY:
        case TextMatrix:
        case TextFree:
            ReadTextSingle(reader, request, w, header, interactive);
            break;
        default:
            request.Fail("Kann Datenformat nicht bearbeiten!");
            break;
        }
    } catch (const AnyError&) {
        request.Fail(kOutOfMemory);
    } catch (const std::bad_alloc&) {
        request.Fail(kOutOfMemory);
    }
    Host().SetBusy(false);
}

void DataLoader::ReadTextColumns(ImportRequest& request, std::vector<Arry>& columns, const TextImportSettings& s,
                             const HeaderFields& header, bool interactive)
{
    const int32_t n = static_cast<int32_t>(columns.size()) - 1;
    int32_t firstTarget = -1;
    int32_t column = s.y;
    // The first array is X, so there is one set per remaining array. The loop runs at least once,
    // which lets a file with only an X column give a set.
    for (int32_t k = 0; k < std::max(n, 1); ++k, ++column) {
        // Keeps the column number in step with the arrays, which leave out the X column. With x =
        // 2, y = 1 and three sets the columns are 1, 3 and 4.
        if (column == s.x)
            ++column;
        Arry* y = n >= 1 ? NonEmpty(columns[size_t(k + 1)]) : nullptr;
        // An empty Y column gives no set, but the loop header still advances the column, so later
        // titles stay right.
        if (!y && s.y >= 1)
            continue;
        Arry xCopy;
        uint32_t mode = kTakeArrays;
        // With independent X each set gets a copy, except the last, which may take the array
        // itself. With shared X the first set takes it and the later ones refer to that set.
        Arry* x = NextX(columns[0], xCopy, firstTarget < 0 || s.independentX, s.independentX && k != n - 1,
                        firstTarget, mode);
        if (!StoreSet(request, x, y, nullptr, mode, interactive))
            return;
        if (firstTarget < 0 && !s.independentX)
            firstTarget = request.target;
        if (header.Prepared())
            FinishReadSet(request, header.Title(column).c_str(), Format2("Spalte %d, %d", s.x, column).c_str(), true);
        else
            FinishReadSet(request, nullptr, Format2("X, Y = Spalte %d, %d", s.x, column).c_str(), true);
        if (request.target < 0)
            return;
    }
}

void DataLoader::ReadTextRows(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s,
                          const HeaderFields& header, bool interactive)
{
    const int32_t n = std::max(1, std::abs(s.ordinateSets));
    std::vector<int32_t> lines(size_t(n) + 1);
    // Lines count from 0 here, and -1 stands for no X line.
    lines[0] = s.x >= 1 ? s.x - 1 : -1;
    int32_t line = s.y - 1;
    for (int32_t k = 0; k < n; ++k) {
        if (k > 0 && ++line == lines[0])
            ++line;
        lines[size_t(k + 1)] = line;
    }
    std::vector<Arry> arrays(size_t(n) + 1);
    std::vector<Arry*> pointers;
    for (Arry& a : arrays)
        pointers.push_back(&a);
    const std::string error =
        TextImportSettings::ReadRows(reader, lines.data(), pointers.data(), n + 1, &textUi_);
    // Rows read before an error are still stored, and the error is reported at the end. If X was
    // asked for but is empty, no set is made.
    if (lines[0] < 0 || !arrays[0].IsEmpty()) {
        int32_t firstTarget = -1;
        for (int32_t k = 0; k < n; ++k) {
            Arry* y = NonEmpty(arrays[size_t(k + 1)]);
            if (!y)
                break;
            Arry xCopy;
            uint32_t mode = kTakeArrays;
            Arry* x = NextX(arrays[0], xCopy, firstTarget < 0 || s.independentX, true, firstTarget, mode);
            if (!StoreSet(request, x, y, nullptr, mode, interactive))
                return;
            if (firstTarget < 0 && !s.independentX)
                firstTarget = request.target;
            // Back to counting from 1, as in the settings, the header fields and the texts shown.
            const int32_t yLine = lines[size_t(k + 1)] + 1;
            if (header.Prepared())
                FinishReadSet(request, header.Title(yLine).c_str(), Format2("Zeile %d, %d", s.x, yLine).c_str(), true);
            else
                FinishReadSet(request, nullptr, Format2("X, Y = Datenzeile %d, %d", s.x, yLine).c_str(), true);
            if (request.target < 0)
                return;
        }
    }
    if (!error.empty())
        request.Fail(error);
}

void DataLoader::ReadTextTriples(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s,
                             std::vector<Arry>& columns, const HeaderFields& header, bool interactive)
{
    const bool rows = s.layout == TextTripleRows;
    const int32_t n = rows ? std::max(1, std::abs(s.ordinateSets)) : static_cast<int32_t>(columns.size()) - 2;
    std::string error;
    if (rows) {
        std::vector<int32_t> lines = {s.x - 1, s.y - 1};
        for (int32_t k = 0; k < n; ++k)
            lines.push_back(s.z - 1 + k);
        columns.clear();
        // Sized before the pointers are taken; growing the vector later would make them invalid.
        columns.resize(size_t(n) + 2);
        std::vector<Arry*> pointers;
        for (Arry& a : columns)
            pointers.push_back(&a);
        error = TextImportSettings::ReadRows(reader, lines.data(), pointers.data(), n + 2, &textUi_);
    }
    // Asked once for all sets, and not at all after a read error or without dialog.
    const bool grid = error.empty() && interactive &&
                      Host().AskYesNo("Koordinatenliste(n) in ein 2D-Grid einordnen?\n(Weitere Umrechnungen s. "
                                      "Menü \"Filter | Umformen\")",
                                      kTextCaption);
    const char* base = header.Line().empty() ? nullptr : header.Line().c_str();
    int32_t firstTarget = -1;
    for (int32_t k = 0; k < n && !columns[0].IsEmpty() && !columns[1].IsEmpty(); ++k) {
        Arry* z = NonEmpty(columns[size_t(k + 2)]);
        // Z rows follow each other in the file, so the first empty one ends the loop. An empty Z
        // column may have filled ones behind it and is only passed over.
        if (!z) {
            if (rows)
                break;
            continue;
        }
        // Sets turned into a grid each get their own X and Y and never borrow them. The values are
        // copied, so the columns stay filled for the next round and for the loop condition.
        const bool ownXY = firstTarget < 0 || grid || s.independentX;
        Arry x, y;
        uint32_t mode = kTakeArrays;
        if (ownXY) {
            x.Assign(columns[0], 0);
            y.Assign(columns[1], 0);
        } else {
            mode |= static_cast<uint32_t>(2 * firstTarget + 2);
        }
        if (!StoreSet(request, ownXY ? &x : nullptr, ownXY ? &y : nullptr, z, mode, interactive))
            return;
        // Stays -1 with grids or independent X, which keeps ownXY true for every set.
        if (firstTarget < 0 && !grid && !s.independentX)
            firstTarget = request.target;
        if (grid) {
            QuelmoData* set = Store().GetSet(static_cast<uint32_t>(request.target));
            if (const char* message = set ? set->MakeGrid() : nullptr) {
                request.Fail(message);
                return;
            }
        }
        const char* format = rows ? "X, Y, Z = Datenzeile %d, %d, %d" : "X, Y, Z = Spalte %d, %d, %d";
        FinishReadSet(request, base, Format3(format, s.x, s.y, s.z + k).c_str(), true);
        if (request.target < 0)
            return;
    }
    if (!error.empty())
        request.Fail(error);
}

void DataLoader::ReadTextSingle(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s,
                            const HeaderFields& header, bool interactive)
{
    d2DSet read;
    std::string error;
    if (s.layout == TextFree)
        error = TextImportSettings::ReadFree(reader, s.x, read);
    else
        error = TextImportSettings::ReadMatrix(&s, reader, s.x, read, s.layout == TextMatrixXY, &textUi_);
    // Unlike rows, a failed read stores nothing here, not even the part already read.
    if (!error.empty()) {
        request.Fail(error);
        return;
    }
    const char* base = header.Line().empty() ? nullptr : header.Line().c_str();
    if (s.layout == TextMatrixXY) {
        if (StoreSet(request, &read.X, &read.Y, &read.Z, kTakeArrays, interactive))
            FinishReadSet(request, base, "3D Textimport", true);
        return;
    }
    if (s.layout == TextFree) {
        Arry x;
        if (interactive && !read.Y.IsEmpty() && Host().AskYesNo("2D-Datensatz konstruieren?", kTextCaption)) {
            // The X built is the index of each value: five Y values give 0 to 4. If the question
            // is declined, x stays empty and Y is stored without an X.
            x.Init1D(ArryElemType::Double, read.Y.GetSize1D());
            x.FillLinear(0, double(read.Y.GetSize1D()) - 1);
        }
        char detail[64];
        std::snprintf(detail, sizeof detail, "Y = Daten ab Zeile %d...", s.x);
        if (StoreSet(request, NonEmpty(x), &read.Y, nullptr, kTakeArrays, interactive))
            FinishReadSet(request, base, detail, true);
        return;
    }
    // The matrix alone goes into Z; X and Y are built on request.
    const int32_t t = ChooseReadTarget(request.target, &request.importFlags);
    // The chosen target is put into the request even when it is negative, so the caller can see
    // that no set was filled.
    request.target = t;
    QuelmoData* set = t >= 0 ? Store().GetSet(static_cast<uint32_t>(t)) : nullptr;
    if (!set)
        return;
    Host().AnnounceSetChange(t);
    // Swapping moves the matrix without copying it; the former Z of the set ends up in read and
    // goes away with it.
    set->Z.Swap(read.Z);
    set->Set2D(false);
    if (interactive && Host().AskYesNo("3D-Datensatz konstruieren?", kTextCaption)) {
        // X takes its length from the first dimension and Y from the second. A 3 by 2 matrix gets
        // X = 0, 1, 2 and Y = 0, 1.
        const uint32_t nx = set->Z.GetDimSize(0);
        const uint32_t ny = set->Z.GetDimSize(1);
        set->X.Init1D(ArryElemType::Double, nx);
        set->X.FillLinear(0, double(nx) - 1);
        set->Y.Init1D(ArryElemType::Double, ny);
        set->Y.FillLinear(0, double(ny) - 1);
        Store().MarkSetQuiet(t, false);
    }
    Store().SetModified(true);
    // Announced only after Z and, if wanted, X and Y are in place, so listeners find the finished
    // set.
    Host().AnnounceSetData(t);
    FinishReadSet(request, base, "3D Textimport", true);
}
