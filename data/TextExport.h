// The text export of data sets: each set as columns, rows, a matrix, a
// matrix with X and Y, or a coordinate list, with a separator, a decimal
// character, line frames and comment lines. Values are written exactly (the
// shortest text that reads back to the same double), so the text import of
// the matching layout gives the set back. Saving over a file writes a
// temporary file that replaces the old one only when the export finished.
#pragma once

#include <cstdint>
#include <string>

class AsciiFile;
class DataSetStore;
class IndexList;
class d2DSet;

enum TextArrangement : int32_t {
    TextArrangeColumns = 0,
    TextArrangeRows = 1,
    TextArrangeMatrix = 2,
    TextArrangeMatrixXY = 3,
    TextArrangeList = 4,
};

// Export flags.
constexpr uint32_t kTextExportTitle = 0x1;          // the title as a line
constexpr uint32_t kTextExportComment = 0x2;        // the comment as a line
constexpr uint32_t kTextExportEditComments = 0x4;   // comment dialog per set
constexpr uint32_t kTextExportNoCommentPreset = 0x8;
constexpr uint32_t kTextExportDecimalComma = 0x10;

// The texts around the values; null: none (a null separator lets the
// comment dialog choose a tab or a blank).
struct TextFrame {
    const char* separator = nullptr;
    const char* lineStart = nullptr;
    const char* lineEnd = nullptr;
};

// What the export asks of the window layer.
class TextExportHost {
public:
    virtual ~TextExportHost() = default;
    virtual void ShowError(const char* text) = 0;
    // The comment dialog: four lines in and out under the caption; tab (may
    // be null: no check box) carries the "&Tabulator als Trennzeichen
    // verwenden" box. False for "Abbrechen".
    virtual bool EditComments(const char* caption, std::string lines[4], bool* tab) = 0;
    // The file joins the recent data files (a set exported took its name).
    virtual void AddRecentDataFile(const char* /*path*/) {}
};

// Whether a set can be exported as text at all.
bool SuitsTextExport(const d2DSet& set);
// Null when the set's data can be written in the arrangement, else the
// message that refuses it.
const char* RefuseTextArrangement(const d2DSet& set, int32_t arrangement);
// The set's data lines in the arrangement; null or the failure's text.
[[nodiscard]] const char* WriteSetText(AsciiFile& out, const d2DSet& set, int32_t arrangement,
                                       const TextFrame& frame);

// Whether the sets are refused before anything is asked or written: text
// then says why (the first unsuitable set, or data the arrangement cannot
// hold).
bool RefuseTextExport(const DataSetStore& store, const IndexList& sets, int32_t arrangement, std::string& text);

// Writes the sets into the file: openMode as DataFile::OpenWrite takes it
// (0 new, 1 replace, 3 add to an existing file). Every failure is shown once
// through the host; false then, and when the comment dialog was cancelled.
// A replaced file stays as it was unless the export finished; a new file
// keeps the lines written before a cancel. The sets written are marked as
// exported into the file (MarkSetsExported).
bool ExportSetsAsText(const char* path, int32_t openMode, DataSetStore& store, const IndexList& sets,
                      int32_t arrangement, uint32_t flags, const TextFrame& frame, TextExportHost& host);
