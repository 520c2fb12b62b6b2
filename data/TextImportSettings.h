// The settings of a text import (comment lines, positions of X, Y and Z, the
// layout of the numbers, decimal character, placeholder), the detection of
// comment lines and decimal character from the first data line, and the
// readers that turn the lines of a text file into arrays in each of the
// seven layouts. Errors come back as texts (empty: success).
#pragma once

#include <cstdint>
#include <string>

class Arry;
class AsciiFile;
class LineReader;
class XFileData;
class d2DSet;
struct TextImportSettings;

// What a text import asks of the window layer. The window answers with its
// dialog and message boxes; tests answer from a script.
class TextImportUi {
public:
    virtual ~TextImportUi() = default;
    // The dialog "Datei im Textformat laden" on the settings; true for OK.
    virtual bool RunDialog(TextImportSettings& settings) = 0;
    // A message while reading goes on (caption "Fehler beim Textimport").
    virtual void ShowMessage(const char* text, const char* caption) = 0;
    // The file error box: "%s :\n\n%s" with name and text under the caption.
    virtual void FileError(const char* name, const char* text, const char* caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    // Wait cursor on or off.
    virtual void SetBusy(bool /*busy*/) {}
    // The busy text in the main window's status bar (null: reset).
    virtual void StatusText(const char* /*text*/) {}
};

// "Fehler beim Textimport"
const char* TextImportErrorCaption();

enum TextLayout : int32_t {
    TextRows = 0,
    TextColumns = 1,
    TextMatrixXY = 2,
    TextMatrix = 3,
    TextTripleRows = 4,
    TextTripleColumns = 5,
    TextFree = 6,
};

struct TextImportSettings {
    static constexpr uint32_t kFixed = 0x80000000u;        // commentLines: fixed by the caller
    static constexpr uint32_t kOkForAll = 0x1000;          // flags: "Ok für a&lle" pressed
    static constexpr uint32_t kOfferOkForAll = 0x2000;     // flags: offer that button
    static constexpr uint32_t kNoDialog = 0x80000000u;     // flags: never show the dialog
    static constexpr uint32_t kLayoutMask = 0x7F;          // flags: layouts that may not be chosen
    static constexpr int kPlaceholderSize = 16;
    static constexpr int kPlaceholderDialogLength = 9;

    // A copy of the program-wide defaults (owner null).
    TextImportSettings();
    // A copy of the other record's values; the owner stays null.
    TextImportSettings(const TextImportSettings& other);
    TextImportSettings& operator=(const TextImportSettings& other) = default;

    int32_t CommentCount() const { return static_cast<int32_t>(uint32_t(commentLines) & ~kFixed); }
    bool CommentsFixed() const { return (uint32_t(commentLines) & kFixed) != 0; }
    void SetPlaceholder(const char* text);
    // Every field but the owner from the other record.
    void CopyValues(const TextImportSettings& other);

    // Detection (with detect), then the dialog unless flags bit 31 is set;
    // true when the import may proceed. False without an owner.
    bool RunDialog(bool detect, TextImportUi* ui);
    // Comment lines and decimal character from the lines of the source;
    // true when a data line was found.
    bool DetectFromStream(LineReader& lines);
    // The same on the owner's file, opened apart from any reader.
    bool DetectFromFile();
    // The count of numbers in the first data line of the owner's file (after
    // the comment lines); 0 when there is none.
    int32_t FirstLineColumns() const;
    // A column import that asks for more ordinate sets than the owner's file
    // has columns for (the last file's count kept) is proposed the file's.
    void ProposeFileOrdinateSets();

    // The layout readers; each reads from the reader's position (after the
    // comment lines). ui may be null (messages are then not shown).
    // Lines are 0-based in ReadRows (negative: not wanted), 1-based in the
    // others; columns are 1-based (below 1: none).
    static std::string ReadRows(AsciiFile& reader, const int32_t* lines, Arry* const* arrays, int count,
                                TextImportUi* ui);
    static std::string ReadTwoRows(AsciiFile& reader, int32_t xLine, int32_t yLine, d2DSet& set,
                                   TextImportUi* ui);
    static std::string ReadThreeRows(AsciiFile& reader, int32_t xLine, int32_t yLine, int32_t zLine,
                                     Arry* const* arrays, TextImportUi* ui);
    // arrays: X, then the Y columns.
    static std::string ReadColumns(AsciiFile& reader, int32_t xColumn, int32_t firstY, int32_t yCount,
                                   Arry* const* arrays, TextImportUi* ui);
    // arrays: X, Y, then the Z columns (the count's sign is ignored).
    static std::string ReadTripleColumns(AsciiFile& reader, int32_t xColumn, int32_t yColumn, int32_t firstZ,
                                         int32_t zCount, Arry* const* arrays, TextImportUi* ui);
    static std::string ReadMatrix(const TextImportSettings* settings, AsciiFile& reader, int32_t x, d2DSet& set,
                                  bool withXY, TextImportUi* ui);
    static std::string ReadFree(AsciiFile& reader, int32_t firstLine, d2DSet& set, uint32_t* lines = nullptr);

    int32_t commentLines = 0;
    int32_t x = 1;
    int32_t y = 2;
    int32_t z = 3;
    int32_t ordinateSets = -1;
    int32_t layout = TextColumns;
    uint32_t flags = 0;
    uint8_t independentX = 0;
    int8_t decimal = '.';
    uint8_t decimalEnd = 0;
    char placeholder[kPlaceholderSize] = "#NV";
    double replacement = 0;
    XFileData* owner = nullptr;

private:
    struct DefaultTag {};
    explicit TextImportSettings(DefaultTag);
    friend TextImportSettings& GetDefaultTextImportOptions();
};

// The program-wide default record: comment lines 0, x 1, y 2, z 3, ordinate
// sets -1, columns, flags 0, decimal '.', placeholder "#NV", NaN.
TextImportSettings& GetDefaultTextImportOptions();

// Hands decimal character, placeholder and replacement to the reader.
void ApplyTextSettings(AsciiFile& reader, const TextImportSettings& settings);

// Reads the file of the settings' owner into the set: the dialog (with
// detection) and the layout's reader, again after each error until it
// succeeds or the dialog is cancelled. The set changes only on success.
// With flags bit 31 an error ends the import: false with the text in error.
bool ImportTextData(AsciiFile& reader, d2DSet& set, TextImportSettings& settings, TextImportUi* ui,
                    std::string* error = nullptr);
