// File built-ins: a recording set port checks the exact calls they make on
// data sets (operations, names with their default extensions, the import and
// export records field by field) and what they make of the client's answer; fake windows in its registry show the one call each makes on a
// window's document.
#include "script/CmdFileOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "CmdCaseTable.h"
#include "base/NewStr.h"
#include "data/DocumentWindowPort.h"
#include "data/TextImportSettings.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "spreadsheet/SheetRequest.h"
#include "support/FakeImagePort.h"
#include "support/FakePlotPort.h"
#include "support/RecordingFitPort.h"
#include "script/SetPort.h"
#include "support/RegistryCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// One request as it reached the host, or one call of the set port (op), with
// the record it carried.
// The text reads and writes of the host.
constexpr int32_t kTextIo = 18;

// One flat record serves two paths. Calls of the set port fill op and a and leave type at 0; text
// reads and writes of the host fill type and status and leave op empty. A test reads just the
// fields its operation fills, the rest keep their defaults.
struct Recorded {
    std::string op;            // the set port's operation
    int32_t type = 0;
    int32_t status = 0;
    // The set's index as the port received it, counted from 0, so DS(9) arrives here as 8.
    int64_t a = 0;
    int64_t b = 0;             // argB as an integer
    std::string name;          // argB as a text (the file name)
    int64_t c = 0;             // argC as an integer
    // False unless a call sets it, so it means something just for the operations with an optional
    // record.
    bool nullRecord = false;   // argC held no record
    std::vector<int64_t> ints; // the integers of the record argC points to
    std::vector<std::string> texts;
    TextImportSettings text;
    int32_t sheetSet = 0;
    bool sheetArray = false;
    bool sheetText = false;
    std::string sheetName;
    std::vector<int64_t> sheet;  // number, flags, rows, columns, first row, first column
};

// Makes a null pointer visible as "(null)", so a test can tell a separator that was not given from
// an empty one. Building a std::string straight from null would be undefined.
std::string TextOf(const char* p)
{
    return p ? static_cast<const char*>(p) : "(null)";
}

// The client's sets as the file built-ins call them: each call recorded
// with its record field by field, answered with the host's answer.
class FileSetPort : public SetPort {
public:
    // The answer and its text are held by reference and read at the moment of a call, so a test
    // can change them between two programs without building a new port.
    explicit FileSetPort(std::vector<Recorded>& requests, const int32_t& answer, const std::string& answerText)
        : requests_(requests), answer_(answer), answerText_(answerText)
    {
    }

    // No new sets.
    int32_t CreateSets(int32_t index, int32_t) override { return Note("CreateSets", index).Answer(-1); }
    int32_t Open(int32_t set, const std::string& file, int32_t record) override
    {
        return Note("Open", set, file, record).Answer();
    }
    int32_t OpenText(int32_t set, const std::string& file, TextImportSettings* settings) override
    {
        // The reference points into the vector, so it holds just until the next record is pushed.
        // Note must come first: Last would otherwise return the record of an earlier call.
        Recorded& r = Note("OpenText", set, file).Last();
        r.nullRecord = !settings;
        // The settings are copied by value, so a test can look at them after the call has returned
        // and whatever the caller then does with its own object.
        if (settings)
            r.text = *settings;
        return answer_;
    }
    int32_t OpenBinary(int32_t set, const std::string& file, const BinImportFormat* format) override
    {
        Recorded& r = Note("OpenBinary", set, file).Last();
        r.nullRecord = !format;
        // The order here is offset, gap, count, type, target. It differs from the order of the
        // script's arguments, and the expected lists in the tests follow this one.
        if (format)
            r.ints = {format->elements.offset, format->elements.gap, format->elements.count, format->elements.type,
                      format->target};
        return answer_;
    }
    int32_t OpenSheet(int32_t set, const std::string& file, const SheetRequest& s) override
    {
        Recorded& r = Note("OpenSheet", set, file).Last();
        r.sheetSet = s.targetSet;
        // Of the array and the text output just their presence is noted; the tests compare no
        // addresses.
        r.sheetArray = s.targetArray != nullptr;
        r.sheetText = s.textOutput != nullptr;
        r.sheetName = s.sheetName.Text() ? s.sheetName.Text() : "";
        r.sheet = {s.sheetNumber, s.flags, s.rowCount, s.columnCount, s.firstRow, s.firstColumn};
        // The text is written even when the answer is 0. That lets a test show that the built-in
        // itself keeps the text of a failed read away from the script's variable.
        if (s.textOutput)
            s.textOutput->Assign(answerText_.c_str());
        return answer_;
    }
    int32_t OpenImage(int32_t set, const std::string& file, int32_t mode) override
    {
        Note("OpenImage", set, file).Last().ints = {mode};
        return answer_;
    }
    bool Save(int32_t set, const std::string* file, uint32_t mode) override
    {
        // The null pointer tells a plain save from a save under a name; an empty name would still
        // count as "SaveAs". The host's answer shrinks to a bool here, so 5 comes back to the
        // script as 1.
        return Note(file ? "SaveAs" : "Save", set, file ? *file : "", mode).Answer() != 0;
    }
    bool SaveText(int32_t set, const CmdTextExportNames& names, int32_t arrangement, uint32_t flags,
                  int32_t mode) override
    {
        Recorded& r = Note("SaveText", set, TextOf(names.name)).Last();
        // The separators are recorded in array order, with a missing one kept as "(null)" so that
        // the list does not get shorter.
        for (const char* t : names.separators)
            r.texts.push_back(TextOf(t));
        r.ints = {arrangement, flags, mode};
        return answer_ != 0;
    }
    bool SaveImage(int32_t set, const std::string& file, int32_t mode) override
    {
        Note("SaveImage", set, file).Last().ints = {mode};
        return answer_ != 0;
    }
    bool SaveSheet(int32_t set, const std::string& file, int32_t mode) override
    {
        Note("SaveSheet", set, file).Last().ints = {mode};
        return answer_ != 0;
    }
    int32_t MarkModified(int32_t set, bool on) override { return Note("MarkModified", set, "", on).Answer(); }
    int32_t IsModified(int32_t set) override { return Note("IsModified", set).Answer(); }
    bool FileName(int32_t set, std::string& name) override
    {
        // The name is handed over even when the answer is 0, so the two results can be told apart:
        // false with a text in name is what GETFILENAME treats differently with and without its
        // argument.
        Note("FileName", set);
        name = answerText_;
        return answer_ != 0;
    }
    int32_t SetFileName(int32_t set, const std::string& name) override
    {
        return Note("SetFileName", set, name).Answer();
    }

private:
    // Pushes a new record and returns the port itself, so that a caller can go on with Last() to
    // add fields or with Answer() to finish the call in one expression.
    FileSetPort& Note(const char* op, int32_t set, const std::string& name = "", int64_t c = 0)
    {
        Recorded r;
        r.op = op;
        r.a = set;
        r.name = name;
        r.c = c;
        requests_.push_back(r);
        return *this;
    }
    Recorded& Last() { return requests_.back(); }
    int32_t Answer() const { return answer_; }
    // The form with an argument ignores the host's answer. CreateSets uses it to refuse with -1
    // even while a test has set a positive answer for the other calls.
    static int32_t Answer(int32_t fixed) { return fixed; }

    std::vector<Recorded>& requests_;
    const int32_t& answer_;
    const std::string& answerText_;
};

// Its registry holds the plot 5, the fit 6 and the image window 4; its set
// port records the calls about sets with the requests.
class FileHost : public window_fake::RegistryCmdHost {
public:
    // Assigned in the body because the members, setPort among them, are built by then; from here
    // on the built-ins reach sets through the recording port.
    FileHost() { sets = &setPort; }

    std::vector<Recorded> requests;
    int32_t answer = 1;
    std::string answerText;  // written into the NewStr of a text read or file-name query
    // Bound to the three members above by reference, so a copied host would go on recording into
    // the original one.
    FileSetPort setPort{requests, answer, answerText};

    // Notes the request code in status and the name as it arrives, then overwrites text whatever
    // the answer is.
    int32_t ReadText(int32_t code, const std::string& name, const int32_t* range, std::string& text) override
    {
        Recorded r;
        r.type = kTextIo;
        r.status = code;
        r.name = name;
        r.nullRecord = range == nullptr;
        // With a range its first two integers are read, so a caller has to pass at least two; a
        // null pointer is recorded as such instead.
        if (range)
            r.ints = {range[0], range[1]};
        requests.push_back(r);
        text = answerText;
        return answer;
    }
    // Shares its type with ReadText; the code in status tells them apart. A write has no range,
    // hence nullRecord, and its mode goes into c.
    int32_t WriteText(int32_t code, const std::string& name, const std::string& text, int32_t mode) override
    {
        Recorded r;
        r.type = kTextIo;
        r.status = code;
        r.name = name;
        r.c = mode;
        r.nullRecord = true;
        r.texts.push_back(text);
        requests.push_back(r);
        return answer;
    }
};

// Declares the variable as a number first and then turns its slot into a handle of the given kind,
// so programs can use the name as an object without a script statement that creates one.
void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

// Clears the slot, makes it an empty number and writes through the pointer to its own storage. The
// text tests start from such a number to show that reading replaces it with a string.
void SetNumberVariable(const char* name, double x)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.ClearStorage();
    CmdSymbolTable::Global().Row(row).value.SetEmpty(CmdValueKind::NumberRef);
    *CmdSymbolTable::Global().Row(row).value.OwnNumber() = x;
}

// Three data sets exist, so DS(9) names a missing one. The handles 5, 6 and 4 match windows
// entered in the registry below, whereas the data view 8 has no window entered here.
class CmdFileOps : public testing::Test {
protected:
    CmdFileOps() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("D", CmdValueKind::DataSet, 0);
        SetHandleVariable("P", CmdValueKind::Plot, 5);
        SetHandleVariable("F", CmdValueKind::Fit, 6);
        SetHandleVariable("IW", CmdValueKind::ImageWindow, 4);
        SetHandleVariable("DV", CmdValueKind::DataView, 8);
        host.windows.AddPlotWindow(5, plot);
        host.windows.AddFitWindow(6, fit);
        host.windows.AddImageWindow(4, image);
    }
    // The symbol table is global, so without this the variables of one test would still be there
    // in the next.
    ~CmdFileOps() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }
    // Needs at least one recorded request, and the reference may dangle once another program has
    // recorded something.
    const Recorded& Last() const { return host.requests.back(); }

    // The calls of the three windows, plot first.
    std::vector<std::string> WindowCalls() const
    {
        // Each fake keeps its own list, so the joined list shows which calls were made on which
        // window but not their order across windows.
        std::vector<std::string> calls = plot.calls;
        calls.insert(calls.end(), fit.calls.begin(), fit.calls.end());
        calls.insert(calls.end(), image.calls.begin(), image.calls.end());
        return calls;
    }
    // Forgets the recorded calls but leaves answer and answerText as the test has set them.
    void ClearCalls()
    {
        host.requests.clear();
        plot.calls.clear();
        fit.calls.clear();
        image.calls.clear();
    }

    TestDataSets sets;
    CmdContext context;
    FileHost host;
    plot_fake::FakePlotPort plot;
    fit_fake::RecordingFitPort fit;
    image_fake::FakeImagePort image;
};

// The extension is added to a name that has none: "werte" becomes "werte.xdf", "werte.dat" stays,
// and an omitted name stays empty instead of turning into a bare ".xdf". An omitted record number
// is sent as 0.
TEST_F(CmdFileOps, OpenSendsTheNameWithTheObjectsExtensionAndTheRecordNumber)
{
    struct Case {
        const char* program;
        const char* name;
        int64_t record;
    };
    const Case cases[] = {
        {"D.OPEN(\"werte\", 2)", "werte.xdf", 2},
        {"D.OPEN()", "", 0},
        {"D.OPEN(\"werte.dat\", -1)", "werte.dat", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.requests.clear();
        // An answer other than 0 or 1 shows that OPEN hands the port's number through; SAVE would
        // reduce it to 1.
        host.answer = 7;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 7);
        // Exactly one request: set 0 exists, so nothing is asked about creating it first.
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(Last().op, "Open");
        EXPECT_EQ(Last().name, c.name);
        EXPECT_EQ(Last().c, c.record);
    }
    EXPECT_EQ(Run("D.OPEN(\"werte\", 2, 1)").error, "Zu viele Parameter!");
}

TEST_F(CmdFileOps, OpenOnAVariableReadsTheTextIntoIt)
{
    // S starts as a number, so the string it holds later can only come from the read.
    SetNumberVariable("S", 5);
    host.answerText = "Notiz\nzwei";
    host.answer = 10;
    const CmdProgramValue v = Run("S.OPEN(\"notiz\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 10);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(Last().type, kTextIo);
    EXPECT_EQ(Last().status, CMD_TEXT_READ_BYTES);
    EXPECT_EQ(Last().name, "notiz.txt");
    // Without arguments the range is 0 and -1; given arguments are passed on unchanged, as 3 and 4
    // below.
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{0, -1}));
    EXPECT_EQ(CmdStringVariable("S"), "Notiz\nzwei");
    EXPECT_EQ(Run("S.OPEN(\"notiz\", 3, 4)").error, "");
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{3, 4}));
    // A string literal has no variable behind it that could take the text, so the call is refused
    // with a message.
    EXPECT_EQ(Run("\"fest\".OPEN(\"notiz\")").error, "Die Zuweisung eines Strings ist hier nicht möglich!");
}

TEST_F(CmdFileOps, OpenBinBuildsTheBinaryImportRecord)
{
    // The arguments run type, count, offset, gap, column, flag, while the record lists offset, gap
    // and count first. The flag -1 complements the type: 4 becomes ~4, that is -5, so the sign
    // carries the flag and the type can still be recovered.
    ASSERT_EQ(Run("D.OPENBIN(\"roh.dat\", 4, 100, 512, 0, 1, -1)").error, "");
    EXPECT_EQ(Last().op, "OpenBinary");
    EXPECT_EQ(Last().name, "roh.dat");
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{512, 0, 100, ~4, 1}));
    // Without the dialog flag the type stays positive; it is clamped to 1 .. 8
    // and the column to 0 .. 2; the rest keep the defaults.
    struct Case {
        const char* program;
        std::vector<int64_t> record;
    };
    const BinaryImportSpec d = GetDefaultBinaryImportSpec();
    // Worked through: -7 is raised to type 1 and column 9 lowered to 2; 12 is lowered to 8 and
    // column -3 raised to 0; 2.9 is cut to 2 and then complemented to -3; NaN ends at the lower
    // limit 1. An omitted column gives 1, and a flag of 0 leaves the type positive.
    const Case cases[] = {
        {"D.OPENBIN(\"r\", 4)", {d.offset, d.gap, d.count, 4, 1}},
        {"D.OPENBIN(\"r\", 0)", {d.offset, d.gap, d.count, 1, 1}},
        {"D.OPENBIN(\"r\", -7, , , , 9)", {d.offset, d.gap, d.count, 1, 2}},
        {"D.OPENBIN(\"r\", 12, , , , -3, 0)", {d.offset, d.gap, d.count, 8, 0}},
        {"D.OPENBIN(\"r\", 2.9, 5, 6, 7, 0, -1)", {6, 7, 5, ~2, 0}},
        {"D.OPENBIN(\"r\", +NAN)", {d.offset, d.gap, d.count, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(Run(c.program).error, "");
        EXPECT_EQ(Last().ints, c.record);
    }
    // With the name alone no record is sent, which the port can tell from a record full of
    // defaults.
    ASSERT_EQ(Run("D.OPENBIN(\"r\")").error, "");
    EXPECT_TRUE(Last().nullRecord);
    EXPECT_EQ(Run("D.OPENBIN(\"r\", 1, 2, 3, 4, 5, 6, 7)").error, "Zu viele Parameter!");
}

TEST_F(CmdFileOps, OpenTxtSetsTheImportFieldsFromItsArguments)
{
    ASSERT_EQ(Run("D.OPENTXT(\"t\")").error, "");
    EXPECT_EQ(Last().name, "t.txt");
    // As with OPENBIN, a name alone sends a null record.
    EXPECT_TRUE(Last().nullRecord);

    const TextImportSettings d = GetDefaultTextImportOptions();
    ASSERT_EQ(Run("D.OPENTXT(\"t\", 2, 3, 0x10, 4, 5, 6, 7, \",\")").error, "");
    // This reference points into the recorded requests, so the checks through it must come before
    // the next Run, which may move them.
    const TextImportSettings& s = Last().text;
    EXPECT_EQ(Last().op, "OpenText");
    // A given count of comment lines is stored together with the kFixed bit, here 2 with that bit
    // set.
    EXPECT_EQ(uint32_t(s.commentLines), 2u | TextImportSettings::kFixed);
    EXPECT_EQ(s.layout, 3);
    // The flags are added to the default bits and do not replace them.
    EXPECT_EQ(s.flags, d.flags | 0x10u);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.y, 5);
    EXPECT_EQ(s.z, 6);
    EXPECT_EQ(s.ordinateSets, 7);
    // A decimal character given in the script is stored as its negated code: the comma, 44,
    // becomes -44.
    EXPECT_EQ(s.decimal, -',');

    // Each argument on its own, the others at their defaults.
    ASSERT_EQ(Run("D.OPENTXT(\"t\", , , , , 9)").error, "");
    EXPECT_EQ(Last().text.y, 9);
    EXPECT_EQ(Last().text.x, d.x);
    // An omitted argument leaves its field untouched: the count gets no kFixed bit added, and the
    // decimal sign is not negated.
    EXPECT_EQ(Last().text.commentLines, d.commentLines);
    EXPECT_EQ(Last().text.decimal, d.decimal);

    // The limit applies to the size of the number in both directions: 2000 and -1001 are refused
    // and 1000 is still accepted. NaN is refused with the same message instead of slipping through
    // a comparison that is false for it.
    EXPECT_EQ(Run("D.OPENTXT(\"t\", 1, 1, 0, 1, 2, 3, 2000)").error, "Zu viele Datensätze verlangt!");
    EXPECT_EQ(Run("D.OPENTXT(\"t\", 1, 1, 0, 1, 2, 3, -1001)").error, "Zu viele Datensätze verlangt!");
    EXPECT_EQ(Run("D.OPENTXT(\"t\", 1, 1, 0, 1, 2, 3, 1000)").error, "");
    EXPECT_EQ(Run("D.OPENTXT(\"t\", 1, 1, 0, 1, 2, 3, +NAN)").error, "Zu viele Datensätze verlangt!");
}

TEST_F(CmdFileOps, OpenTxtOnAVariableReadsLinesOrAsksAPipe)
{
    SetNumberVariable("S", 0);
    host.answerText = "Antwort";
    ASSERT_EQ(Run("S.OPENTXT(\"daten\", 2, 5)").error, "");
    EXPECT_EQ(Last().type, kTextIo);
    EXPECT_EQ(Last().status, CMD_TEXT_READ_LINES);
    EXPECT_EQ(Last().name, "daten.txt");
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{2, 5}));
    // The pipe's name selects another request code than a file name does, although the built-in
    // and its arguments have the same form.
    ASSERT_EQ(Run("S.OPENTXT(\"\\\\.\\pipe\\mess*:frage\", 0, 1)").error, "");
    EXPECT_EQ(Last().status, CMD_TEXT_ASK_PIPE);
    // The name arrives with its backslashes as the script wrote them and with no ".txt" added,
    // since an extension would name another pipe.
    EXPECT_EQ(Last().name, "\\\\.\\pipe\\mess*:frage");
    EXPECT_EQ(CmdStringVariable("S"), "Antwort");
    EXPECT_EQ(Run("S.OPENTXT(\"daten\", 2, 5, 6)").error, "Zu viele Parameter!");
}

TEST_F(CmdFileOps, OpenXlsBuildsTheSheetRequest)
{
    ASSERT_EQ(Run("D.OPENXLS(\"tab\")").error, "");
    EXPECT_EQ(Last().op, "OpenSheet");
    EXPECT_EQ(Last().a, 0);
    EXPECT_EQ(Last().name, "tab.xls");
    // The target set is in the request too, besides the index passed as the call's own argument;
    // for a data set the two agree.
    EXPECT_EQ(Last().sheetSet, 0);
    EXPECT_FALSE(Last().sheetArray);
    EXPECT_FALSE(Last().sheetText);
    EXPECT_EQ(Last().sheetName, "");
    // The defaults: sheet 1, flags 4, -1 for both counts, and a start at row 0 and column 0.
    EXPECT_EQ(Last().sheet, (std::vector<int64_t>{1, 4, -1, -1, 0, 0}));

    struct Case {
        const char* program;
        const char* sheetName;
        std::vector<int64_t> fields;  // number, flags, rows, columns, first row, first column
    };
    // One argument is varied at a time, which pins its place. The script gives columns before rows
    // and the first column before the first row, but the record has rows first in both pairs: the
    // 5 lands in field 3, the 6 in field 2. The second argument may be a name or a number; a name
    // leaves the number at 1.
    const Case cases[] = {
        {"D.OPENXLS(\"tab\", \"Blatt2\")", "Blatt2", {1, 4, -1, -1, 0, 0}},
        {"D.OPENXLS(\"tab\", 3)", "", {3, 4, -1, -1, 0, 0}},
        {"D.OPENXLS(\"tab\", , 0x23)", "", {1, 0x23, -1, -1, 0, 0}},
        {"D.OPENXLS(\"tab\", , , 5)", "", {1, 4, -1, 5, 0, 0}},
        {"D.OPENXLS(\"tab\", , , , 6)", "", {1, 4, 6, -1, 0, 0}},
        {"D.OPENXLS(\"tab\", , , , , 7)", "", {1, 4, -1, -1, 0, 7}},
        {"D.OPENXLS(\"tab\", , , , , , 8)", "", {1, 4, -1, -1, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(Run(c.program).error, "");
        EXPECT_EQ(Last().sheetName, c.sheetName);
        EXPECT_EQ(Last().sheet, c.fields);
    }
}

TEST_F(CmdFileOps, OpenXlsIntoAnArrayReadsZOnlyAndFillsTheTextVariable)
{
    SetNumberVariable("A", 0);
    SetNumberVariable("T", 0);
    host.answerText = "Kopf";
    ASSERT_EQ(Run("A.OPENXLS(\"tab\", 1, 3, , , , , T)").error, "");
    EXPECT_EQ(Last().op, "OpenSheet");
    EXPECT_EQ(Last().a, 0);
    // An array target is marked by the set -1 along with a non-null array, even though the call
    // itself still passes index 0.
    EXPECT_EQ(Last().sheetSet, -1);
    EXPECT_TRUE(Last().sheetArray);
    EXPECT_TRUE(Last().sheetText);
    EXPECT_EQ(Last().sheet[1], 4);  // bits 0 and 1 cleared, Z only
    EXPECT_EQ(CmdStringVariable("T"), "Kopf");
    // The port writes "neu" although it answers 0; T must keep "Kopf", so the built-in copies the
    // text out just after a successful read.
    host.answer = 0;
    host.answerText = "neu";
    ASSERT_EQ(Run("A.OPENXLS(\"tab\", 1, 3, , , , , T)").error, "");
    EXPECT_EQ(CmdStringVariable("T"), "Kopf");
    EXPECT_EQ(Run("P.OPENXLS(\"tab\")").error, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
}

TEST_F(CmdFileOps, OpenImgPassesItsMode)
{
    ASSERT_EQ(Run("D.OPENIMG(\"bild\", 2)").error, "");
    EXPECT_EQ(Last().op, "OpenImage");
    EXPECT_EQ(Last().name, "bild.bmp");
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{2}));
    // A data set takes the name and one mode; the further number that an image window accepts is
    // refused here.
    EXPECT_EQ(Run("D.OPENIMG(\"bild\", 2, 1)").error, "Zu viele Parameter!");
}

TEST_F(CmdFileOps, SaveAndSaveAsSendTheFlagAndModeWord)
{
    // A non-zero answer other than 1 shows that the result of saving is reduced to 1 or 0.
    host.answer = 5;
    CmdProgramValue v = Run("D.SAVE()");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Last().op, "Save");
    // The word holds the flags in its low byte and the mode in the byte above: without arguments
    // flags 0 and mode 1 give 0x100, and 2 with 3 gives 0x302.
    EXPECT_EQ(Last().c, 0x100);
    ASSERT_EQ(Run("D.SAVE(0x1203, 0)").error, "");
    // Just the low byte of the flags survives: 0x1203 is cut to 0x03, so its upper bits cannot
    // spill into the mode.
    EXPECT_EQ(Last().c, 0x03);
    ASSERT_EQ(Run("D.SAVEAS(\"werte\", 2, 3)").error, "");
    EXPECT_EQ(Last().op, "SaveAs");
    EXPECT_EQ(Last().name, "werte.xdf");
    EXPECT_EQ(Last().c, 0x302);
    host.answer = 0;
    EXPECT_EQ(Run("D.SAVEAS()").number, 0);
    // An omitted name stays empty and gets no extension.
    EXPECT_EQ(Last().name, "");
}

TEST_F(CmdFileOps, SaveAsOfATextWritesItThroughTheTextService)
{
    CmdSetStringVariable("S", "Hallo");
    ASSERT_EQ(Run("S.SAVEAS(\"gruss\")").error, "");
    EXPECT_EQ(Last().type, kTextIo);
    EXPECT_EQ(Last().status, CMD_TEXT_SAVE);
    EXPECT_EQ(Last().name, "gruss.txt");
    EXPECT_EQ(Last().c, 0);
    EXPECT_EQ(Last().texts, (std::vector<std::string>{"Hallo"}));
    // A literal can be written although it cannot be read into, because saving needs no variable.
    // The pipe's name again selects its own code and keeps its exact spelling.
    ASSERT_EQ(Run("\"Hallo\".SAVEAS(\"\\\\.\\pipe\\p\", 2)").error, "");
    EXPECT_EQ(Last().status, CMD_TEXT_WRITE_PIPE);
    EXPECT_EQ(Last().name, "\\\\.\\pipe\\p");
    EXPECT_EQ(Last().c, 2);
    // For a text the name is followed by one mode; the separate flags and mode of a data set do
    // not apply.
    EXPECT_EQ(Run("S.SAVEAS(\"gruss\", 0, 1)").error, "Zu viele Parameter!");
}

TEST_F(CmdFileOps, SaveTxtConvertsItsSeparators)
{
    ASSERT_EQ(Run("D.SAVETXT(\"aus\", 1, 2, , \"\\t\", \"\\n\", \"a\\\\b\")").error, "");
    EXPECT_EQ(Last().op, "SaveText");
    EXPECT_EQ(Last().name, "aus.txt");
    // The script's two characters backslash and t become one tab, and a doubled backslash becomes
    // a single one. The conversion is made by the built-in, before the port sees the separators.
    EXPECT_EQ(Last().texts, (std::vector<std::string>{"\t", "\n", "a\\b"}));
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{1, 2, 3}));
    ASSERT_EQ(Run("D.SAVETXT(\"aus\")").error, "");
    // Without separators the first one is a space and the other two are null, not empty.
    EXPECT_EQ(Last().texts, (std::vector<std::string>{" ", "(null)", "(null)"}));
    // The order is arrangement, flags, mode. The mode falls back to 3 both when it is skipped, as
    // above, and when the arguments end before it.
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{0, 0, 3}));
    // A set that does not exist is not created for saving.
    EXPECT_NE(Run("DS(9).SAVETXT(\"aus\")").error, "");
}

TEST_F(CmdFileOps, SaveXlsAndSaveImgSendTheirModes)
{
    // The mode index (a negative one takes the mode of 3 and above); the
    // second integer is read but the workbook export takes none.
    ASSERT_EQ(Run("D.SAVEXLS(\"mappe\", 2)").error, "");
    EXPECT_EQ(Last().op, "SaveSheet");
    EXPECT_EQ(Last().name, "mappe.xls");
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{2}));
    ASSERT_EQ(Run("D.SAVEXLS(, -5, 4)").error, "");
    EXPECT_EQ(Last().name, "");
    // -5 selects mode 3, and the 4 after it does not reach the port.
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{3}));
    // Though unused, the second integer is still evaluated, so a text in its place is an error.
    EXPECT_EQ(Run("D.SAVEXLS(, 1, \"x\")").error, "Diese Funktion benötigt einen skalaren Parameter!");
    ASSERT_EQ(Run("D.SAVEIMG(\"bild\", 4, 5, 6)").error, "");
    EXPECT_EQ(Last().op, "SaveImage");
    EXPECT_EQ(Last().name, "bild.bmp");
    // SAVEIMG on a set accepts three numbers and hands on the first.
    EXPECT_EQ(Last().ints, (std::vector<int64_t>{4}));
    // An image window's SAVEIMG is a call on its port (ImageWindowRequests_test).
    const char* wrong = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";
    // A plot and a data view get an error here, whereas SAVEAS on a plot or SAVE on a data view
    // simply answers 0.
    EXPECT_EQ(Run("P.SAVEIMG(\"b\")").error, wrong);
    EXPECT_EQ(Run("DV.SAVEIMG(\"b\")").error, wrong);
}

TEST_F(CmdFileOps, DirtyMarkAndFileName)
{
    host.answer = 1;
    // Without an argument the mark is set; clearing it takes an explicit 0.
    EXPECT_EQ(Run("D.SETDIRTY()").number, 1);
    EXPECT_EQ(Last().op, "MarkModified");
    EXPECT_EQ(Last().c, 1);
    EXPECT_EQ(Run("D.SETDIRTY(0)").number, 1);
    EXPECT_EQ(Last().c, 0);
    // 3 shows that ISDIRTY answers 1 for any non-zero reply it gets here.
    host.answer = 3;
    EXPECT_EQ(Run("D.ISDIRTY()").number, 1);
    EXPECT_EQ(Last().op, "IsModified");

    host.answerText = "/tmp/werte.xdf";
    host.answer = 1;
    CmdProgramValue v = Run("D.GETFILENAME()");
    EXPECT_EQ(v.text, "/tmp/werte.xdf");
    EXPECT_EQ(Last().op, "FileName");
    // Without a file name of its own the set's import name comes only with a
    // kind.
    host.answer = 0;
    // The port still supplies a name with its answer 0; without an argument the built-in returns
    // an empty text, with 1 it returns that name.
    EXPECT_EQ(Run("D.GETFILENAME()").text, "");
    EXPECT_EQ(Run("D.GETFILENAME(1)").text, "/tmp/werte.xdf");
    host.answer = 4;
    // The port's number is passed through here, as with OPEN, and is not reduced to 1.
    EXPECT_EQ(Run("D.SETFILENAME(\"neu.xdf\")").number, 4);
    EXPECT_EQ(Last().op, "SetFileName");
    EXPECT_EQ(Last().name, "neu.xdf");
}

// Each file built-in on a window makes its one call on the window's document
// and answers as the window does: a plot keeps no file name and saves no
// file, a data view keeps no document.
TEST_F(CmdFileOps, OnAWindowEachMakesItsOneCallOnTheDocument)
{
    struct Case {
        const char* program;
        std::vector<std::string> calls;
        // Compared just for the rows that have no text; a row with a text leaves it at 0.
        double number;
        const char* text;  // for the built-ins that answer one
    };
    // Numbers can change on the way: IW.OPEN with 3 arrives as 2, while F.OPEN keeps its 2. The
    // fit's save word is built as for a set: 256 is 0x100 and 770 is 0x302. An empty list of calls
    // with the result 0 means that the built-in accepts the window but has nothing to ask of it,
    // which is no error.
    const Case cases[] = {
        {"P.OPEN(\"bild\")", {"LoadPlot bild.dgm -1"}, 1, nullptr},
        {"F.OPEN(\"modell\", 2)", {"OpenFit modell.fmo 2"}, 1, nullptr},
        {"IW.OPEN(\"frame\", 3)", {"OpenProcessing frame 2"}, 1, nullptr},
        {"DV.OPEN(\"ansicht\")", {}, 0, nullptr},
        {"F.OPENTXT(\"t\")", {"OpenText t.txt 0"}, 1, nullptr},
        {"F.OPENTXT(\"t\", 2)", {"OpenText t.txt 1"}, 1, nullptr},
        {"P.OPENTXT(\"t\")", {}, 0, nullptr},
        {"P.OPENBIN(\"r\", 4)", {}, 0, nullptr},
        {"IW.OPENIMG(\"bild.tif\")", {"OpenImage bild.tif 0 0"}, 1, nullptr},
        {"IW.OPENIMG(\"bild\", 3, 9)", {"OpenImage bild 2 9"}, 1, nullptr},
        {"F.OPENIMG(\"bild\")", {}, 0, nullptr},
        {"F.SAVE()", {"Save - 256"}, 1, nullptr},
        {"F.SAVEAS(\"modell\", 2, 3)", {"Save modell.fmo 770"}, 1, nullptr},
        {"IW.SAVE()", {"SaveProcessing "}, 1, nullptr},
        {"IW.SAVEAS(\"a.ipr\")", {"SaveProcessing a.ipr"}, 1, nullptr},
        {"P.SAVEAS(\"bild\")", {}, 0, nullptr},
        {"DV.SAVE()", {}, 0, nullptr},
        {"P.SETDIRTY(0)", {"SetModified 0"}, 0, nullptr},
        {"F.SETDIRTY()", {"SetModified 1"}, 1, nullptr},
        {"IW.ISDIRTY()", {"IsModified"}, 1, nullptr},
        {"DV.ISDIRTY()", {}, 0, nullptr},
        {"F.GETFILENAME()", {"FileName"}, 0, "fit.xft"},
        {"IW.GETFILENAME()", {"ProcessingFile"}, 0, "p.ipr"},
        {"P.GETFILENAME(1)", {}, 0, ""},
        {"F.SETFILENAME(\"a.xft\")", {"SetFileName a.xft"}, 1, nullptr},
        {"IW.SETFILENAME(\"a.ipr\")", {"SetProcessingFile a.ipr"}, 1, nullptr},
        {"P.SETFILENAME(\"a\")", {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The fakes collect calls across programs, so they are emptied before each row to compare
        // that row alone.
        ClearCalls();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(WindowCalls(), c.calls);
        if (c.text)
            EXPECT_EQ(v.text, c.text);
        else
            EXPECT_EQ(v.number, c.number);
        // Nothing may reach the set port or the host's text service, even for OPENTXT, which reads
        // through that service on a plain variable.
        EXPECT_TRUE(host.requests.empty());
    }
    // A window that has gone answers 0 and reaches nothing.
    host.windows.Remove(4);
    // The variable IW still holds the number 4; it is the lookup in the registry that now finds
    // nothing.
    ClearCalls();
    EXPECT_EQ(Run("IW.OPEN(\"frame\")").number, 0);
    EXPECT_EQ(Run("IW.GETFILENAME(1)").text, "");
    EXPECT_TRUE(WindowCalls().empty());
    const char* wrong = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";
    // QH is declared but given no object, so it has no kind the built-ins accept and each program
    // ends in an error. The removed window differs: its handle kept its kind, so it answers 0
    // without a message.
    for (const char* program : {"QH.OPEN(\"x\")", "QH.SAVE()", "QH.OPENBIN(\"x\")", "QH.SETDIRTY()"}) {
        ASSERT_EQ(Run("HANDLE QH").error, "");
        EXPECT_EQ(Run(program).error, wrong) << program;
    }
}

// Between a built-in and a window's document a payload of the wrong kind
// does not compile: each operation takes exactly its own record.
using DocumentPort = DocumentWindowPort&;
// The one positive check guards the negated ones below: if the port type or the name argument did
// not fit, those would hold for the wrong reason.
static_assert(std::is_invocable_v<decltype(&DocumentWindowPort::OpenDocumentText), DocumentPort, const std::string&,
                                  const TextImportSettings*>);
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::OpenDocumentText), DocumentPort, const std::string&,
                                   const BinImportFormat*>);
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::OpenDocumentText), DocumentPort, const std::string&,
                                   const SheetRequest*>);
// The open, image and save forms must stay distinct types without conversions between them; an
// implicit conversion would make these checks fail to compile.
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::OpenDocumentImage), DocumentPort, const DocumentOpenForm&>);
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::OpenDocument), DocumentPort, const DocumentImageForm&>);
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::SaveDocument), DocumentPort, const DocumentOpenForm&>);
// A document's file name is not returned through a NewStr, so such a buffer must not bind to the
// parameter.
static_assert(!std::is_invocable_v<decltype(&DocumentWindowPort::DocumentFileName), DocumentPort, NewStr&>);

TEST_F(CmdFileOps, AMissingSetIsAskedForBeforeLoading)
{
    // The client refuses to create set 9: the load is not sent.
    const CmdProgramValue v = Run("DS(9).OPEN(\"x\")");
    // The refusal is no script error: the program ends without a message and with the result 0.
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    // One request in total proves that no "Open" followed the refused creation.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].op, "CreateSets");
    EXPECT_EQ(host.requests[0].a, 8);
}

}  // namespace

}  // namespace ORV_UNITY_ID
