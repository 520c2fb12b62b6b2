// Text export of data sets: the suitability test, the five arrangements and
// the file around them.
#include "data/TextExport.h"

#include <bit>
#include <initializer_list>
#include <cstdio>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/IndexList.h"
#include "data/AsciiFile.h"
#include "data/DataSetStore.h"
#include "data/ExportMarks.h"
#include "data/FileIo.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"

namespace {

// Turns data sets into lines of numbers and puts them, with optional comment lines, into one text
// file. RoadOf decides from a set's shape and the wanted arrangement which layout applies or why
// none does; the refusal check and the writer both ask it, so they agree. ExportSetsAsText checks
// the whole list first, then opens the file and hands set after set to WriteSetText, which
// collects the lines in a LineWriter. Errors travel as text pointers with null for success, and
// the first one ends the export. The sets are marked as exported only after the file was closed
// without error.
const char kNotAMatrix[] = "Daten nicht geeignet zum Schreiben als Matrix!";
const char kNotRowsOrColumns[] = "Daten nicht geeignet zum Schreiben in Zeilen- oder Spaltenanordnung!";
const char kUnsuitable[] = "Datensatz für Export nicht geeignet initialisiert!";

bool ExportPresent(const Arry& a)
{
    return !a.IsEmpty();
}

uint32_t ShapeOf(const d2DSet& set)
{
    return GetSetShape(&set.X, &set.Y, &set.Z);
}

// The single array of a set that holds exactly one, else null.
const Arry* SingleArray(const d2DSet& set)
{
    const uint32_t shape = ShapeOf(set);
    // The low three shape bits stand for X, Y and Z, so a count of one means one filled array.
    // With only Z filled, X and Y test as empty and Z is returned without a test of its own.
    if (std::popcount(shape & 7) != 1)
        return nullptr;
    return ExportPresent(set.X) ? &set.X : ExportPresent(set.Y) ? &set.Y : &set.Z;
}

// Z's values in element order (Z(i, j) at i * second + j).
std::vector<double> Values(const Arry& a)
{
    Arry compact;
    // The copy is converted to double whatever the element type of the source, so its memory can
    // be read as one run of doubles.
    compact.InitCopy(a, ArryElemType::Double, 0);
    const auto* p = reinterpret_cast<const double*>(compact.FirstElemAddress());
    return std::vector<double>(p, p + compact.GetElemCount());
}

// How a set's data go out in an arrangement.
enum class Road { Triples, Matrix, MatrixXY, Rows, Columns, NotMatrix, NotRowsOrColumns };

// The order of the tests matters. Point sets become triples before the rank is looked at, and a
// list also takes grids. What is left is split into 2D and 1D data, and each half refuses the
// arrangements of the other: a lone matrix asked for as columns gives NotRowsOrColumns, an X, Y
// curve asked for as a matrix gives NotMatrix. A 1D set asked for as a list goes out as columns.
Road RoadOf(const d2DSet& set, int32_t arrangement)
{
    const uint32_t shape = ShapeOf(set);
    const bool matrixArrangement = arrangement == TextArrangeMatrix || arrangement == TextArrangeMatrixXY;
    if (((arrangement == TextArrangeColumns || arrangement == TextArrangeRows) && (shape & DSS_Points)) ||
        (arrangement == TextArrangeList && (shape & (DSS_Grid | DSS_Points))))
        return Road::Triples;
    const Arry* single = SingleArray(set);
    const bool twoD = (shape & DSS_Grid) || (single && single->Rank() == 2);
    if (twoD) {
        if (!matrixArrangement)
            return Road::NotRowsOrColumns;
        // A lone matrix has no X and Y to write, so it goes out as a plain matrix even when the
        // arrangement with X and Y was asked for.
        return arrangement == TextArrangeMatrixXY && !single ? Road::MatrixXY : Road::Matrix;
    }
    if (matrixArrangement)
        return Road::NotMatrix;
    return arrangement == TextArrangeRows ? Road::Rows : Road::Columns;
}

// The data lines of one set, framed as asked, collected into writes of
// about kChunk bytes.
class LineWriter {
public:
    static constexpr size_t kChunk = 64 * 1024;
    // File and frame are held by reference and must outlive the writer. Destruction does not
    // flush: after the last line Flush has to be called, or the lines still pending never reach
    // the file.
    LineWriter(AsciiFile& out, const TextFrame& frame) : out_(out), frame_(frame) { pending_.reserve(kChunk + 256); }
    const char* Line(std::initializer_list<double> values) { return Line(values.begin(), values.size()); }
    const char* Line(const std::vector<double>& values) { return Line(values.data(), values.size()); }
    const char* Line(const double* values, size_t count)
    {
        out_.AppendLine(pending_, frame_.lineStart, values, static_cast<uint32_t>(count), frame_.lineEnd);
        // Null means only that no write has failed so far; an error from a later call may concern
        // lines added earlier.
        return pending_.size() >= kChunk ? Flush() : nullptr;
    }
    const char* Flush()
    {
        if (pending_.empty())
            return nullptr;
        const char* error = out_.WriteChecked(pending_.data(), static_cast<uint32_t>(pending_.size()));
        // The buffer is emptied after a failed write too, so a later Flush does not send the same
        // block again.
        pending_.clear();
        return error;
    }

private:
    AsciiFile& out_;
    const TextFrame& frame_;
    std::string pending_;
};

std::vector<double> Values1D(const Arry& a)
{
    std::vector<double> v(a.GetSize1D());
    for (uint32_t i = 0; i < v.size(); ++i)
        v[i] = a.GetDouble1D(i);
    return v;
}

const char* WriteTriples(LineWriter& w, const d2DSet& set)
{
    const std::vector<double> x = Values1D(set.X), y = Values1D(set.Y), z = Values(set.Z);
    const bool grid = set.Z.Rank() == 2;
    for (size_t k = 0; k < z.size(); ++k) {
        // In a grid Z's second index runs fastest. With 3 Y values, k = 4 gives i = 1 and j = 1,
        // so z[4] is written beside x[1] and y[1]. For scattered points the three arrays run in
        // step and k serves all of them.
        const size_t i = grid ? k / y.size() : k;
        const size_t j = grid ? k % y.size() : k;
        if (const char* error = w.Line({x[i], y[j], z[k]}))
            return error;
    }
    return nullptr;
}

const char* WriteMatrix(AsciiFile& out, LineWriter& w, const d2DSet& set, bool withXY)
{
    const Arry* single = SingleArray(set);
    // The lone array may be X, Y or Z; whichever it is, it is written as the matrix.
    const Arry& m = single ? *single : set.Z;
    int32_t extents[Arry::kMaxRank] = {};
    (void)m.GetCounts(extents);
    const auto first = static_cast<size_t>(extents[0]), second = static_cast<size_t>(extents[1]);
    const std::vector<double> z = Values(m);
    std::vector<double> line;
    if (withXY) {
        // The header: a blank, then X; each line begins with its Y value.
        if (const char* error = out.WriteText(" "))
            return error;
        const std::vector<double> x = Values1D(set.X);
        // The header goes straight to the file, past the LineWriter. That keeps the order only
        // because the writer is still empty here; lines pending in it would end up below the
        // header.
        if (const char* error = out.WriteNumbers(x.data(), uint32_t(x.size())))
            return error;
        if (const char* error = out.EndLine())
            return error;
    }
    // One text line holds a fixed second index, while the first index runs along the line. For a 2
    // by 3 matrix there are three lines, and the line for j = 1 holds z[1] and z[4].
    for (size_t j = 0; j < second; ++j) {
        line.clear();
        if (withXY)
            line.push_back(set.Y.GetDouble1D(uint32_t(j)));
        for (size_t i = 0; i < first; ++i)
            line.push_back(z[i * second + j]);
        if (const char* error = w.Line(line))
            return error;
    }
    return nullptr;
}

const char* WriteData(AsciiFile& out, LineWriter& w, const d2DSet& set, int32_t arrangement)
{
    switch (RoadOf(set, arrangement)) {
    case Road::NotMatrix:
        return kNotAMatrix;
    case Road::NotRowsOrColumns:
        return kNotRowsOrColumns;
    case Road::Triples:
        return WriteTriples(w, set);
    case Road::Matrix:
        return WriteMatrix(out, w, set, false);
    case Road::MatrixXY:
        return WriteMatrix(out, w, set, true);
    case Road::Rows: {
        const Arry* single = SingleArray(set);
        if (const char* error = w.Line(Values1D(single ? *single : set.X)))
            return error;
        // A set with both arrays gives two lines, X above Y; a lone array gives one.
        return single ? nullptr : w.Line(Values1D(set.Y));
    }
    case Road::Columns: {
        const Arry* single = SingleArray(set);
        const std::vector<double> x = Values1D(single ? *single : set.X);
        const std::vector<double> y = single ? std::vector<double>() : Values1D(set.Y);
        for (size_t i = 0; i < x.size(); ++i) {
            // X sets the number of lines and Y is read with the same index, so Y must be at least
            // as long. For a lone array the 0.0 only fills the slot: the count of 1 keeps it out
            // of the line.
            const double pair[2] = {x[i], single ? 0.0 : y[i]};
            if (const char* error = w.Line(pair, single ? 1 : 2))
                return error;
        }
        // WriteSetText flushes once more afterwards; with nothing pending that call does nothing.
        return w.Flush();
    }
    }
    return nullptr;
}

}  // namespace

bool SuitsTextExport(const d2DSet& set)
{
    const uint32_t shape = ShapeOf(set);
    const int kind = ShapeKindOf(shape);
    const Arry* single = SingleArray(set);
    // Other shapes are let through only when the set holds a single array. The rank test below
    // then looks at that array, or at X for sets with several.
    if (kind != 2 && kind != 3 && !single)
        return false;
    const Arry& first = single ? *single : set.X;
    return first.Rank() <= 2;
}

// Uses the same decision as WriteData, so a null here means that WriteData will not refuse the
// arrangement either.
const char* RefuseTextArrangement(const d2DSet& set, int32_t arrangement)
{
    switch (RoadOf(set, arrangement)) {
    case Road::NotMatrix:
        return kNotAMatrix;
    case Road::NotRowsOrColumns:
        return kNotRowsOrColumns;
    default:
        return nullptr;
    }
}

const char* WriteSetText(AsciiFile& out, const d2DSet& set, int32_t arrangement, const TextFrame& frame)
{
    LineWriter w(out, frame);
    try {
        if (const char* error = WriteData(out, w, set, arrangement))
            return error;
        return w.Flush();
    } catch (const AnyError& e) {
        // The returned pointer must outlive the exception and this call, hence the static text. It
        // is kept per thread and holds until the next exception caught here on that thread.
        static thread_local std::string text;
        text = e.what();
        return text.c_str();
    }
}

bool RefuseTextExport(const DataSetStore& store, const IndexList& sets, int32_t arrangement, std::string& text)
{
    for (int32_t n : sets.Items()) {
        // Indices count from 0 and the message from 1, so index 2 is reported as set 3. A negative
        // index is treated like a set that does not exist.
        const QuelmoData* set = n >= 0 ? store.GetSet(uint32_t(n)) : nullptr;
        if (!set || !SuitsTextExport(*set)) {
            char line[96];
            std::snprintf(line, sizeof line, "Datensatz %d ist für den Export nicht geeignet initialisiert!", n + 1);
            text = line;
            return true;
        }
        if (const char* refusal = RefuseTextArrangement(*set, arrangement)) {
            text = refusal;
            return true;
        }
    }
    return false;
}

bool ExportSetsAsText(const char* path, int32_t openMode, DataSetStore& store, const IndexList& sets,
                      int32_t arrangement, uint32_t flags, const TextFrame& frame, TextExportHost& host)
{
    // Every set is checked before the file is touched.
    std::string refusal;
    if (RefuseTextExport(store, sets, arrangement, refusal)) {
        host.ShowError(refusal.c_str());
        return false;
    }
    // Asked before the file is opened, because opening may create it; the cleanup below needs to
    // know whether there was an old file to keep.
    const bool existed = PathExists(path);
    AsciiFile out;
    if (const char* error = out.OpenWrite(path, openMode)) {
        host.ShowError(error);
        return false;
    }
    out.SetModified(true);
    out.SetExactNumbers(true);
    if (flags & kTextExportDecimalComma)
        out.SetDecimalPoint(',');
    if (frame.separator)
        out.SetSeparator(frame.separator);
    const char* error = nullptr;
    bool cancelled = false;
    for (int32_t n : sets.Items()) {
        QuelmoData* set = store.GetSet(uint32_t(n));
        // Each set is looked up and tested again when its turn comes. A failure now leaves the
        // loop through error, so that the file still gets closed below.
        if (!set || !SuitsTextExport(*set)) {
            error = kUnsuitable;
            break;
        }
        std::vector<std::string> lines;
        // With the dialog the title flag is not looked at, since the title is already offered as
        // the first of the four lines.
        if (flags & kTextExportEditComments) {
            std::string edit[4] = {set->Title()};
            if (!(flags & kTextExportNoCommentPreset) && set->Comment())
                edit[1] = set->Comment();
            char caption[64];
            std::snprintf(caption, sizeof caption, "Kommentar(e) zu Datensatz %d:", n + 1);
            bool tab = false;
            if (!host.EditComments(caption, edit, frame.separator ? nullptr : &tab)) {
                cancelled = true;
                break;
            }
            // The choice made in the dialog applies from this set on and is set anew for each
            // following set.
            if (!frame.separator)
                out.SetSeparator(tab ? "\t" : " ");
            (void)store.SetSetName(n, edit[0].c_str());
            for (const std::string& line : edit)
                if (!line.empty())
                    lines.push_back(line);
        } else if ((flags & kTextExportTitle) && set->Title()[0]) {
            lines.emplace_back(set->Title());
        }
        if ((flags & kTextExportComment) && set->Comment())
            lines.emplace_back(set->Comment());
        for (const std::string& line : lines) {
            // The assignments keep the first failure in error. This break leaves only the inner
            // loop; the test of error after it then skips the data and ends the outer loop.
            if ((error = out.WriteText(line.c_str())) != nullptr || (error = out.EndLine()) != nullptr)
                break;
        }
        if (error || (error = WriteSetText(out, *set, arrangement, frame)) != nullptr)
            break;
    }
    if (error || cancelled) {
        // A new file keeps what was written; an old one stays as it was.
        out.SetModified(existed && openMode != 3 ? true : false);
        // Only an old file that was to be replaced is closed with false. With openMode 3 the file
        // counts like a new one, and the lines already added stay in it.
        const char* closing = existed && openMode != 3 ? out.Close(false) : out.Close(true);
        // One message at most: the first error hides a failure on closing, and a cancel shows
        // nothing unless closing fails.
        if (error)
            host.ShowError(error);
        else if (closing)
            host.ShowError(closing);
        return false;
    }
    // Closing can still fail after every line was written, so its result is tested before the sets
    // are marked.
    if ((error = out.Close(true)) != nullptr) {
        host.ShowError(error);
        return false;
    }
    MarkSetsExported(store, sets, path, [&host](const char* file) { host.AddRecentDataFile(file); });
    return true;
}
