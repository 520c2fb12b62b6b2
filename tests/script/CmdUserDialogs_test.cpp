// Message box, input, pause and file-dialog built-ins: a recording host
// checks style and status words, the order of the strings handed over, the
// forms of INPUT and what the answers do to the variables.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/NewStr.h"
#include "script/CmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// The requests of the dialog built-ins, by name.
enum RequestKind { kMsgBox = 1, kPause, kInputNumbers, kInputArray, kInputSet, kInputText,
                   kOpenDlg, kSaveDlg, kPipeDlg };

// One request as the host received it. The kinds share the fields, and a field a kind has no use
// for stays 0, so a test must look at type before it reads a or c.
struct Seen {
    int32_t type = 0;
    int32_t status = 0;                // flags or option
    int64_t a = 0;                     // PAUSE: the milliseconds
    // InputSet() puts the set it was handed here as well.
    int64_t c = 0;                     // MSGBOX: the style; INPUT of numbers: their count
    std::vector<std::string> strings;  // MSGBOX: text, caption; INPUT: text, caption, labels
};

// Stands in for the user: each override records its request through Note() and returns answer,
// where 0 plays a cancelled dialog. Tests set answer, numbers and text before running a program
// and read requests afterwards.
class DialogHost : public CmdHost {
public:
    std::vector<Seen> requests;
    int32_t answer = 1;
    std::vector<double> numbers;  // written into the edited doubles
    std::string text;             // the edited text, or the chosen file

    int32_t MessageBox(const CmdMessageBoxForm& form) override
    {
        return Note({kMsgBox, form.flags, 0, form.style, {form.text, form.caption}});
    }
    int32_t Pause(int32_t ms) override { return Note({kPause, 0, ms, 0, {}}); }
    int32_t InputNumbers(const CmdInputForm& form, const std::vector<double*>& values) override
    {
        // Values are written only when the dialog is confirmed, and no further than the shorter of
        // the two lists, so a test that leaves numbers empty keeps its variables unchanged.
        if (answer)
            for (size_t i = 0; i < numbers.size() && i < values.size(); ++i)
                *values[i] = numbers[i];
        return Input(kInputNumbers, form, static_cast<int64_t>(values.size()));
    }
    int32_t InputText(const CmdInputForm& form, std::string& edited) override
    {
        if (answer)
            edited = text;
        return Input(kInputText, form, 0);
    }
    int32_t InputArray(const CmdInputForm& form, Arry&) override { return Input(kInputArray, form, 0); }
    int32_t InputSet(const CmdInputForm& form, int32_t set) override { return Input(kInputSet, form, set); }
    int32_t FileDialog(const CmdFileDialogForm& form, std::string& name) override
    {
        const int32_t type = form.kind == CmdFileDialogKind::Open   ? kOpenDlg
                             : form.kind == CmdFileDialogKind::Save ? kSaveDlg
                                                                    : kPipeDlg;
        // name is both the suggested file and the result, so it has to be copied before the next
        // line overwrites it.
        const std::vector<std::string> strings{name, form.title};
        // A cancelled dialog empties the name, and the built-in must cope with that: OPENDLG(...)
        // returns the empty text, while the object form keeps its variable.
        name = answer ? text : "";
        return Note({type, form.flags, 0, 0, strings});
    }

private:
    int32_t Input(int32_t type, const CmdInputForm& form, int64_t c)
    {
        // The labels are appended after text and caption, so strings[0] and strings[1] have a
        // fixed meaning and the labels start at index 2.
        Seen s{type, form.option, 0, c, {form.text, form.caption}};
        s.strings.insert(s.strings.end(), form.labels.begin(), form.labels.end());
        return Note(s);
    }
    int32_t Note(const Seen& s)
    {
        requests.push_back(s);
        return answer;
    }
};

// Variables outlive a single program run, which lets a test declare them in one call and use them
// in the next. The destructor clears them so that they do not reach the following test.
class CmdUserDialogs : public testing::Test {
protected:
    ~CmdUserDialogs() override { CmdClearAll(); }

    // Passes the recording host. Calls to CmdEvalProgram() without it run with no host, which is
    // enough for declarations and sums but not for dialogs.
    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, nullptr, &host); }
    // Needs at least one recorded request, since back() on an empty vector is undefined. Tests
    // therefore check the error text first.
    const Seen& Last() const { return host.requests.back(); }

    DialogHost host;
};

// The style is the third argument times 16 combined with the fourth: 2 and 4 give 0x24. The fourth
// cannot add to the icon digit, so 1 with 0x123 gives 0x113 and not 0x133. In the status word the
// fifth argument is bit 0, off by default, and the sixth is bit 1, on by default; hence 2 when
// both are omitted and 3 for a fifth argument of 1.
TEST_F(CmdUserDialogs, MsgBoxSendsStyleAndStatus)
{
    struct Case {
        const char* program;
        int64_t style;
        int32_t status;
    };
    const Case cases[] = {
        {"MSGBOX(\"Frage\", \"Titel\", 2, 4)", 0x24, 2},
        {"MSGBOX()", 0x40, 2},
        {"MSGBOX(\"x\", , 1, 0x123)", 0x113, 2},
        {"MSGBOX(\"x\", , 3, 1, 1)", 0x31, 3},
        {"MSGBOX(\"x\", , 4, 0, 1, 0)", 0x40, 1},
        {"MSGBOX(\"x\", , 4, 0, 0, 0)", 0x40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.answer = 6;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 6);
        EXPECT_EQ(Last().type, kMsgBox);
        EXPECT_EQ(Last().c, c.style);
        EXPECT_EQ(Last().status, c.status);
    }
    // In the message text \n becomes a line break and \r disappears, but the caption keeps its
    // backslash and n as typed.
    ASSERT_EQ(Run("MSGBOX(\"a\\nb\\r\\nc\", \"T\\n\")").error, "");
    EXPECT_EQ(Last().strings, (std::vector<std::string>{"a\nb\nc", "T\\n"}));
}

TEST_F(CmdUserDialogs, InputFormsHandOverTheirStringsInOrder)
{
    CmdEvalProgram("VAR QA");
    CmdEvalProgram("VAR QB");
    CmdEvalProgram("VAR QS");
    // The assignment turns QS into a string variable, which is what makes INPUT(QS) choose the
    // text dialog below.
    CmdEvalProgram("QS = \"alt\"");
    CmdSetArrayVariable("QV", {1, 2, 3});
    struct Case {
        const char* program;
        int32_t type;
        std::vector<std::string> strings;  // text, caption, labels
        int32_t status;
        int64_t values;                    // kInputNumbers: the count
    };
    // The kind of the first variable selects the dialog, and a single element such as QV[1] counts
    // as a number. With five arguments the last string can mean two things: in (QA, "A", QB, "B",
    // "Text") the third from the end is QB, so it is the help text; in (QA, "A", "Text", 1,
    // "Titel\n") it is a string, so the last one is the caption.
    const Case cases[] = {
        {"INPUT(QA)", kInputNumbers, {"", "", "Eingabe:"}, 0, 1},
        {"INPUT(QA, \"Wert\\t:\")", kInputNumbers, {"", "", "Wert\t:"}, 0, 1},
        {"INPUT(QA, \"Wert\", \"Hilfe\", 1)", kInputNumbers, {"Hilfe", "", "Wert"}, 1, 1},
        {"INPUT(QS, \"Name\", \"Text\")", kInputText, {"Text", "", "Name"}, 0, 0},
        {"INPUT(QV, \"Feld\")", kInputArray, {"", "", "Feld"}, 0, 0},
        {"INPUT(QV[1], \"Element\")", kInputNumbers, {"", "", "Element"}, 0, 1},
        {"INPUT(QA, \"A\", QB, \"B\")", kInputNumbers, {"", "", "A", "B"}, 0, 2},
        {"INPUT(QA, \"A\", QB, \"B\", \"Text\")", kInputNumbers, {"Text", "", "A", "B"}, 0, 2},
        {"INPUT(QA, \"A\", QB, \"B\", \"Text\", 1)", kInputNumbers, {"Text", "", "A", "B"}, 1, 2},
        // Odd count from five on, a string last and a string (or nothing)
        // third from the end: the last one is the caption.
        {"INPUT(QA, \"A\", \"Text\", 1, \"Titel\\n\")", kInputNumbers, {"Text", "Titel\n", "A"}, 1, 1},
        {"INPUT(QA, \"A\", QB, \"B\", \"Text\", 0, \"Titel\")", kInputNumbers, {"Text", "Titel", "A", "B"}, 0, 2},
        {"INPUT(QA, \"A\", QB, \"B\", , 0, \"Titel\")", kInputNumbers, {"", "Titel", "A", "B"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Starting from an empty list lets the size check below prove that a program opens exactly
        // one dialog.
        host.requests.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(Last().type, c.type);
        EXPECT_EQ(Last().strings, c.strings);
        EXPECT_EQ(Last().status, c.status);
        if (c.type == kInputNumbers) {
            EXPECT_EQ(Last().c, c.values);
        }
    }
}

// INPUT needs something it can write back to, so literals are refused, and several fields at once
// are limited to scalar variables.
TEST_F(CmdUserDialogs, InputRefusesWhatItCannotEdit)
{
    CmdEvalProgram("VAR QA");
    CmdSetStringVariable("QS", "x");
    EXPECT_EQ(Run("INPUT(5)").error, "Skalare, Array- oder String-Variable erwartet!");
    EXPECT_EQ(Run("INPUT(\"fest\", \"x\")").error, "Skalare, Array- oder String-Variable erwartet!");
    EXPECT_EQ(Run("INPUT(QA, \"A\", QS, \"S\", QA, \"C\")").error,
              "Mehrfach-Eingaben sind nur für skalare Variablen möglich!");
    std::string ten = "INPUT(";
    for (int i = 0; i < 10; ++i)
        ten += "QA, \"L\", ";
    // Ten variable and label pairs are the limit. This copy must be made before ten is closed with
    // its help text on the next line: ten pairs plus a text still pass, the eleventh pair does
    // not.
    const std::string eleven = ten + "QA, \"L\")";
    ten += "\"Text\")";
    EXPECT_EQ(Run(ten.c_str()).error, "");
    EXPECT_EQ(Last().c, 10);
    EXPECT_EQ(Run(eleven.c_str()).error, "Zu viele Parameter!");
}

TEST_F(CmdUserDialogs, ConfirmedInputChangesTheVariables)
{
    CmdEvalProgram("VAR QA");
    CmdEvalProgram("VAR QB");
    CmdSetStringVariable("QS", "alt");
    host.numbers = {4.5, -2};
    EXPECT_EQ(Run("INPUT(QA, \"A\", QB, \"B\")").number, 1);
    // One expression checks both values and their order: 4.5 * 10 - 2 = 43, whereas swapped values
    // would give -15.5.
    EXPECT_EQ(CmdEvalProgram("QA * 10 + QB").number, 43);
    host.text = "neu";
    EXPECT_EQ(Run("INPUT(QS)").number, 1);
    EXPECT_EQ(CmdStringVariable("QS"), "neu");
    // From here the user cancels: the result is 0 and QS must keep the text of the last confirmed
    // input.
    host.answer = 0;
    host.text = "verworfen";
    EXPECT_EQ(Run("INPUT(QS)").number, 0);
    EXPECT_EQ(CmdStringVariable("QS"), "neu");
}

// Fractions are cut off, and NaN and negative times become 0, so the host receives a whole number
// that is not negative.
TEST_F(CmdUserDialogs, PauseSendsWholeMilliseconds)
{
    ASSERT_EQ(Run("PAUSE(1500.7)").error, "");
    EXPECT_EQ(Last().type, kPause);
    EXPECT_EQ(Last().a, 1500);
    ASSERT_EQ(Run("PAUSE(+NAN)").error, "");
    EXPECT_EQ(Last().a, 0);
    ASSERT_EQ(Run("PAUSE(-5)").error, "");
    EXPECT_EQ(Last().a, 0);
    // This call passes no host, and PAUSE is then refused with an error instead of returning at
    // once.
    EXPECT_EQ(CmdEvalProgram("PAUSE(10)").error, "Diese Funktion ist hier nicht erlaubt!");
}

TEST_F(CmdUserDialogs, FileDialogsWithTheirDefaultCaptions)
{
    host.text = "/tmp/gewaehlt.txt";
    CmdProgramValue v = Run("OPENDLG(\"start.txt\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.text, "/tmp/gewaehlt.txt");
    EXPECT_EQ(Last().type, kOpenDlg);
    EXPECT_EQ(Last().strings, (std::vector<std::string>{"start.txt", "Datei öffnen"}));
    EXPECT_EQ(Last().status, 0);
    // An omitted file name arrives as an empty string, an empty caption is replaced by the default
    // one, and the third argument is handed on as the flags.
    ASSERT_EQ(Run("SAVEDLG(, \"\", 3)").error, "");
    EXPECT_EQ(Last().type, kSaveDlg);
    EXPECT_EQ(Last().strings, (std::vector<std::string>{"", "Datei speichern"}));
    EXPECT_EQ(Last().status, 3);
    // After C++ unescaping the program holds \\.\pipe\, the Windows prefix for named pipes. That
    // start value alone switches OPENDLG to the pipe dialog with its own default caption.
    ASSERT_EQ(Run("OPENDLG(\"\\\\.\\pipe\\\")").error, "");
    EXPECT_EQ(Last().type, kPipeDlg);
    EXPECT_EQ(Last().strings[1], "Named Pipe auswählen");
    ASSERT_EQ(Run("OPENDLG(, \"Eigene\")").error, "");
    EXPECT_EQ(Last().strings[1], "Eigene");
    // A cancelled dialog is no error: the result is still a string, only empty.
    host.answer = 0;
    v = Run("OPENDLG(\"\")");
    ASSERT_EQ(v.error, "");
    EXPECT_TRUE(v.isString);
    EXPECT_EQ(v.text, "");
}

// In object notation the variable supplies the suggested name and receives the chosen one. The
// first argument is therefore the caption, and the result is the host's answer (1 or 0) instead of
// the path.
TEST_F(CmdUserDialogs, ObjectNotationMovesThePathIntoTheVariable)
{
    CmdEvalProgram("VAR QP");
    host.text = "/tmp/a.xdf";
    CmdProgramValue v = Run("QP.SAVEDLG(\"Sichern\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    // QP was declared but holds no text yet, so the suggestion is empty. The next call suggests
    // the path stored by this one.
    EXPECT_EQ(Last().strings, (std::vector<std::string>{"", "Sichern"}));
    EXPECT_EQ(CmdStringVariable("QP"), "/tmp/a.xdf");
    host.text = "/tmp/b.xdf";
    ASSERT_EQ(Run("QP.OPENDLG()").error, "");
    EXPECT_EQ(Last().strings, (std::vector<std::string>{"/tmp/a.xdf", "Datei öffnen"}));
    EXPECT_EQ(CmdStringVariable("QP"), "/tmp/b.xdf");
    host.answer = 0;
    v = Run("QP.OPENDLG()");
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(CmdStringVariable("QP"), "/tmp/b.xdf");
    // A literal has no place to store the chosen path, so the call is refused.
    EXPECT_EQ(Run("\"fest\".OPENDLG()").error, "Die Zuweisung eines Strings ist hier nicht möglich!");
}

}  // namespace

}  // namespace ORV_UNITY_ID
