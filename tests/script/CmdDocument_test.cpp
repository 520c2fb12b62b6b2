// Command files and texts run through the document with a text sink: the
// block machine across lines and nested files (IF/ELSIF/ELSE, WHILE, DO,
// BREAK, CONTINUE, FOREACH, pixel loops), line reading (line ends, joined
// lines, text lines), result codes and their texts, stops and read failures.
#include "script/CmdDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CmdCaseTable.h"
#include "script/CmdBuiltins.h"
#include "script/CmdRun.h"
#include "script/CmdTextFiles.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the command window: collects all output in one text and answers questions with a
// preset value.
class SinkPort : public CmdWindowPort {
public:
    std::string text;
    std::vector<std::string> questions;
    std::vector<std::string> fileErrors;
    bool answer = true;
    // Runs in the middle of a program each time the document pumps, which lets a test step in
    // while a loop is still going.
    std::function<void()> onPump;

    void WriteText(const std::string& t) override { text += t; }
    void ClearText() override { text.clear(); }
    void Pump() override
    {
        if (onPump)
            onPump();
    }
    bool AskYesNo(const std::string& caption, const std::string& question) override
    {
        questions.push_back(caption + "|" + question);
        return answer;
    }
    // Files that cannot be opened are reported here and not in the text, so tests have to look in
    // the right place for each kind of failure.
    void FileError(const std::string& name, const std::string& t) override { fileErrors.push_back(name + ": " + t); }
};

// Evaluates the name as a program of its own, which works after a run because variables stay in
// the global table.
double NumberOf(const char* name)
{
    return CmdEvalProgram(name).number;
}

class CmdDocumentTest : public testing::Test {
protected:
    CmdDocumentTest() : document(port)
    {
        // The process number keeps test processes that run at the same time out of each other's
        // files.
        dir = std::filesystem::temp_directory_path() / ("orv_cmddoc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~CmdDocumentTest() override
    {
        CmdClearAll();
        // The read fault is a static setting. If it stayed on, files read by later tests would
        // fail too.
        CmdReader::SetReadFaultAt(-1);
        std::filesystem::remove_all(dir);
    }

    std::string WriteFile(const char* name, const std::string& content)
    {
        const std::filesystem::path path = dir / name;
        // Binary mode keeps line ends and odd bytes as written. The stream is a temporary, so the
        // file is complete and closed before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // The document is built on the port, so the port has to be declared first.
    SinkPort port;
    CmdDocument document;
    std::filesystem::path dir;
};

// A program, the result of its run and the value of QA afterwards.
struct ScriptCase {
    const char* name;
    const char* program;
    int32_t result;
    double qa;
    const char* output;  // a text the output must contain, or null
};

// Found by the test library through the parameter's type, so that a failure shows the case's name
// instead of its raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class CmdDocumentScripts : public CmdDocumentTest, public testing::WithParamInterface<ScriptCase> {};

TEST_P(CmdDocumentScripts, RunAsText)
{
    const ScriptCase& c = GetParam();
    // Declares the variables in a run of its own. Cases that stop before their first assignment
    // expect QA to be 0.
    ASSERT_EQ(CmdRunText("VAR QA, QB, QI, QJ, QV", nullptr, nullptr, false), 0);
    EXPECT_EQ(document.RunText(c.program, false), c.result) << port.text;
    EXPECT_EQ(NumberOf("QA"), c.qa) << port.text;
    if (c.output) {
        EXPECT_NE(port.text.find(c.output), std::string::npos) << port.text;
    }
    // Holds for the failing cases too: a run that ends inside an open block must still clear the
    // stack of blocks.
    EXPECT_TRUE(document.Blocks().StackEmpty());
}

// Failing runs have their own codes: -1 for a missing brace, -3 for an unpaired one, -4 for a
// failed statement, -5 for a DO without WHILE. What ran before the failure stays, so
// DoWithoutWhile still ends with QA = 1 + 5. In NestedIfInWhile the odd QB count: 1 adds 1, 3 and
// 5 add 10 each, together 21. BreakInIfInWhile adds 1 for QB 1 and 2, leaves at 3, and 100 makes
// 102. In QuotedSemicolon the doubled quote counts as one character, so the length is 5.
const ScriptCase kScripts[] = {
    {"WhileAcrossLines", "QA = 0\nWHILE(QA < 3) {\n  QA += 1\n}\n", kCmdRunEnded, 3, nullptr},
    {"WhileOnOneLine", "QA = 0; WHILE(QA < 5) { QA += 1 }", kCmdRunEnded, 5, nullptr},
    {"BraceOnNextLine", "QA = 0\nWHILE(QA < 2)\n{\nQA += 1\n}", kCmdRunEnded, 2, nullptr},
    {"IfTaken", "IF(1) { QA = 1 } ELSE { QA = 2 }", kCmdRunEnded, 1, nullptr},
    {"ElseTaken", "IF(0) {\nQA = 1\n}\nELSE {\nQA = 2\n}", kCmdRunEnded, 2, nullptr},
    {"ElsifChain", "QB = 2\nIF(QB == 1) { QA = 1 }\nELSIF(QB == 2) { QA = 2 }\nELSIF(QB == 2) { QA = 3 }\nELSE { QA = 4 }",
     kCmdRunEnded, 2, nullptr},
    {"NestedIfInWhile",
     "QA = 0; QB = 0\nWHILE(QB < 6) {\n QB += 1\n IF(QB % 2) {\n  IF(QB > 2) { QA += 10 } ELSE { QA += 1 }\n }\n}",
     kCmdRunEnded, 21, nullptr},
    {"DoWhile", "QA = 0\nDO {\n QA += 1\n}\nWHILE(QA < 3)", kCmdRunEnded, 3, nullptr},
    {"DoRunsOnce", "QA = 10; DO { QA += 1 } WHILE(QA < 3)", kCmdRunEnded, 11, nullptr},
    {"DoWithoutWhile", "QA = 0; DO { QA += 1 }\nQA += 5", -5, 6, "do {...} ohne while()"},
    {"BreakInIfInWhile", "QA = 0; QB = 0\nWHILE(1) {\n QB += 1\n IF(QB == 3) { BREAK }\n QA += 1\n}\nQA += 100",
     kCmdRunEnded, 102, nullptr},
    {"BreakInDo", "QA = 0\nDO {\n QA += 1; IF(QA == 2) { BREAK }\n}\nWHILE(1)\nQA += 100", kCmdRunEnded, 102, nullptr},
    {"ContinueSkipsTheRest", "QA = 0; QB = 0\nWHILE(QB < 4) {\n QB += 1\n IF(QB == 2) { CONTINUE }\n QA += 1\n}",
     kCmdRunEnded, 3, nullptr},
    {"BreakOutsideBlocks", "QA = 1; BREAK; QA = 2", kCmdRunEnded, 2, nullptr},
    {"IfWithoutBraces", "IF(1); QA = 1", -1, 0, "'{' erwartet"},
    {"IfAtTheEnd", "QA = 3; IF(1)", -1, 3, "'{' erwartet"},
    {"UnpairedClose", "QA = 1 }", -3, 1, "Ungepaartes '}'"},
    {"UnpairedOpen", "WHILE(0) {\nQA = 1", -3, 0, "Ungepaartes '{'"},
    {"StatementError", "QA = 1\nQA = VECTOR(1) + \nQA = 3", -4, 1, "Unbekanntes Symbol"},
    {"MathErrorStopsTheRun", "QA = 1; TV = 1\nQA = 2", -4, 1, nullptr},
    {"CrLfLineEnds", "QA = 1\r\nQA += 1\n\rQA += 1\rQA += 1\n", kCmdRunEnded, 4, nullptr},
    {"JoinedLines", "QA = 1 + \\\n 2", kCmdRunEnded, 3, nullptr},
    {"CommentDoesNotJoin", "QA = 1 // note \\\nQA += 1", kCmdRunEnded, 2, nullptr},
    {"QuotedSlashesJoin", "QA = LEN(\"a//b\") + \\\n 1", kCmdRunEnded, 5, nullptr},
    {"CommentEndsTheLine", "QA = 1 // QA = 2", kCmdRunEnded, 1, nullptr},
    {"QuotedSemicolon", "QA = LEN(\"a;b\"\"c\")", kCmdRunEnded, 5, nullptr},
    {"TextLine", "..\" two \"", kCmdRunEnded, 0, "\n two "},
    {"TextLineSkipped", "IF(0) {\n.hidden\n}\n.shown", kCmdRunEnded, 0, "shown"},
    {"Windows1252TextLine", ".\xe4", kCmdRunEnded, 0, "\xc3\xa4"},
};

INSTANTIATE_TEST_SUITE_P(Table, CmdDocumentScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(CmdDocumentTest, NulAndCtrlZEndLines)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    // The length is given because the text contains a NUL, at which a plain C string would end: 6
    // + 1 + 7 + 1 + 8 = 23 characters. All three statements must run: 1 + 6 + 10 = 17.
    EXPECT_EQ(document.RunText(std::string("QA = 1\0QA += 6\x1aQA += 10", 23), false), kCmdRunEnded) << port.text;
    EXPECT_EQ(NumberOf("QA"), 17);
}

// The table can only ask for a text that must appear, so the absence of a skipped line needs a
// test of its own.
TEST_F(CmdDocumentTest, TextLinesOfSkippedBlocksWriteNothing)
{
    EXPECT_EQ(document.RunText("IF(0) {\n.hidden\n}", false), kCmdRunEnded);
    EXPECT_EQ(port.text.find("hidden"), std::string::npos);
}

TEST_F(CmdDocumentTest, ForEachWalksTheMatrixWithIndicesAndWritesBack)
{
    ASSERT_EQ(CmdRunText("VAR QV, QI, QJ, QA", nullptr, nullptr, false), 0);
    CmdSetArrayVariable("MX", {0, 1, 2, 3, 4, 5}, {2, 3});
    // The body sees the element and its two indices, counted from 0. Assigning to QV changes the
    // matrix: the last element becomes 5 * 100 + 1 * 10 + 2 = 512.
    EXPECT_EQ(document.RunText("QA = 0\nMX.FOREACH(QV, QI, QJ) {\n QA += 1\n QV = QV * 100 + QI * 10 + QJ\n}", false),
              kCmdRunEnded)
        << port.text;
    EXPECT_EQ(NumberOf("QA"), 6);
    EXPECT_EQ(CmdArrayVariable("MX"), (std::vector<double>{0, 101, 202, 310, 411, 512}));
}

TEST_F(CmdDocumentTest, ForEachBodyThatUndefinesAndRedimensionsLeavesNothingDangling)
{
    ASSERT_EQ(CmdRunText("VAR QV, QA", nullptr, nullptr, false), 0);
    CmdSetArrayVariable("MX", {1, 2, 3});
    // The body deletes the loop variable, cuts the array to one element and declares the variable
    // again. The loop still makes the three rounds it began with, so its count does not follow the
    // new size.
    EXPECT_EQ(document.RunText("QA = 0\nMX.FOREACH(QV) {\n QA += 1\n UNDEF QV; DIM(MX, 1); VAR QV\n}", false),
              kCmdRunEnded)
        << port.text;
    EXPECT_EQ(NumberOf("QA"), 3);
}

TEST_F(CmdDocumentTest, PixelLoopWithMaskFiveVisitsRedAndBlue)
{
    ASSERT_EQ(CmdRunText("VAR QP, QV, QC, QA", nullptr, nullptr, false), 0);
    ASSERT_EQ(CmdRunText("DIM(QP, 2)", nullptr, nullptr, false), 0);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const CmdValue& p = CmdSymbolTable::Global().Row(CmdSymbolLookup("QP", s.uis, s.uie)).value;
    // Four channels are packed into one number, the first in the lowest byte: here 1, 2, 3 and 4.
    // The number is stored as a double, so the picture is an ordinary array of two elements.
    const double picture[2] = {double(1 | 2 << 8 | 3 << 16 | 4 << 24), 0};
    std::memcpy(p.ArrayPtr()->Data(), picture, sizeof picture);
    EXPECT_EQ(document.RunText("QA = 0\nQP.FORRGBA(QV, QC, 5) {\n QV += 10; QA += QC + 1\n}", false), kCmdRunEnded)
        << port.text;
    EXPECT_EQ(NumberOf("QA"), 4);  // channels 0 and 2
    // Mask 5 has bits 0 and 2 set. In the first pixel 1 and 3 become 11 and 13 while 2 and 4 stay;
    // in the second the same two channels go from 0 to 10.
    EXPECT_EQ(CmdArrayVariable("QP"),
              (std::vector<double>{double(11 | 2 << 8 | 13 << 16 | 4 << 24), 10 | 10 << 16}));
}

TEST_F(CmdDocumentTest, NestedFilesReturnToTheirCaller)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    const std::string inner = WriteFile("inner.qcm", "QA = QA * 10\nIF(1) {\n QA += 1\n}\n\n");
    // The rest of the line after EXEC and the line below must still run once the inner file has
    // ended: 1 * 10 + 1 + 100 + 1000 = 1111.
    const std::string outer = WriteFile("outer.qcm", "QA = 1\nEXEC(\"" + inner + "\"); QA += 100\nQA += 1000\n");
    int32_t result = 0;
    // False does not mean failure here: the return value tells whether the file was chosen in the
    // dialog. How the run ended is in the result.
    EXPECT_FALSE(document.RunFile(outer, false, nullptr, &result));
    EXPECT_EQ(result, kCmdRunEnded) << port.text;
    EXPECT_EQ(NumberOf("QA"), 1111);
}

TEST_F(CmdDocumentTest, ExecWithoutExtensionFindsTheCommandFileBesideTheLastOne)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    WriteFile("job.qcm", "QA = 42");
    // Neither folder nor extension is given. The name is completed with .qcm and looked up in the
    // folder of the file that is running.
    const std::string outer = WriteFile("outer.qcm", "EXEC(\"job\")");
    int32_t result = 0;
    document.RunFile(outer, false, nullptr, &result);
    EXPECT_EQ(result, kCmdRunEnded) << port.text;
    EXPECT_EQ(NumberOf("QA"), 42);
}

TEST_F(CmdDocumentTest, MissingFileRunsNothingWhenTheDialogIsCancelled)
{
    // The missing name leads to the dialog, and as no file comes back from it, nothing runs and
    // nothing is written.
    EXPECT_FALSE(document.RunFile((dir / "none.qcm").string(), false));
    EXPECT_TRUE(port.text.empty());
}

TEST_F(CmdDocumentTest, ReadFailuresEndTheRunWithAnError)
{
    int32_t result = 0;
    // A directory has a name that exists but cannot be read as a file, which gives a read failure
    // without any special set-up.
    document.RunFile(dir.string(), false, nullptr, &result);
    EXPECT_EQ(result, CMD_RUN_OTHER_ERROR);
    EXPECT_NE(port.text.find("Fehler beim Lesen der Datei!"), std::string::npos);
    // Without this the message from the directory would satisfy the second search as well.
    port.text.clear();
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    const std::string file = WriteFile("fault.qcm", "QA = 1\nQA = 2\nQA = 3\n");
    // The first line takes bytes 0 to 6, so byte 9 lies in the second one. QA = 1 has run by then,
    // and the broken line must not be executed in part.
    CmdReader::SetReadFaultAt(9);
    document.RunFile(file, false, nullptr, &result);
    EXPECT_EQ(result, CMD_RUN_OTHER_ERROR);
    EXPECT_EQ(NumberOf("QA"), 1);
    EXPECT_NE(port.text.find("Fehler beim Lesen der Datei!"), std::string::npos);
}

TEST_F(CmdDocumentTest, StopFromThePumpEndsAnEndlessLoop)
{
    int pumps = 0;
    port.onPump = [&] {
        // Compares for equality on purpose to stop just once: the callback stays installed, and
        // with a count past 50 it leaves the second run below alone.
        if (++pumps == 50)
            document.Stop();
    };
    EXPECT_EQ(document.RunText("WHILE(1) {}", false), kCmdRunEnded);
    // No further pump may follow the stop, so the count stays at 50 exactly.
    EXPECT_EQ(pumps, 50);
    EXPECT_TRUE(document.Blocks().StackEmpty());
    // The stop arrives inside an open WHILE, so the current block has to be reset along with the
    // stack.
    EXPECT_EQ(document.Blocks().Current().mode, CMD_BLOCK_NONE);
    EXPECT_TRUE(document.Blocks().Has(CMD_RUN_EXECUTING));
    // The next run starts afresh.
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    EXPECT_EQ(document.RunText("QA = 5", false), kCmdRunEnded);
    EXPECT_EQ(NumberOf("QA"), 5);
}

TEST_F(CmdDocumentTest, TextThatRunsItselfStopsAtTheNestingLimit)
{
    ASSERT_EQ(CmdRunText("VAR QS, QA", nullptr, nullptr, false), 0);
    // The limit ends the run with an error code of its own, not with the
    // code of a normal end; the next run ends normally again.
    EXPECT_EQ(document.RunText("QS = \"QA += 1; EXEC(QS, 1)\"\nEXEC(QS, 1)", false), CMD_RUN_OTHER_ERROR);
    EXPECT_NE(port.text.find("Zu tief verschachtelte Befehlsdateien!"), std::string::npos);
    // One step for each level that ran, so 64 levels are let in before the limit ends the run.
    EXPECT_EQ(NumberOf("QA"), 64);
    EXPECT_TRUE(document.Blocks().StackEmpty());
    // The same recursion begun from a file must meet the same limit.
    const std::string file = WriteFile("tief.qcm", "QS = \"QA += 1; EXEC(QS, 1)\"\nEXEC(QS, 1)\n");
    int32_t result = 0;
    document.RunFile(file, false, nullptr, &result);
    EXPECT_EQ(result, CMD_RUN_OTHER_ERROR);
    EXPECT_EQ(document.RunText("QA = 1", false), kCmdRunEnded);
}

// A FIFO without a writer is never opened: every reader of the language
// answers at once (a wait for the writer would hang the test) with its
// text for a file it cannot open.
TEST_F(CmdDocumentTest, FifoWithoutWriterIsRefusedAtOnce)
{
    const std::string fifo = (dir / "rohr.qcm").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(CmdRunText("VAR QA, QS", nullptr, nullptr, false), 0);

    // Checks the reader by itself first; the calls after it go through the document, the text
    // reader and the file query.
    EXPECT_EQ(CmdReader::OpenFile(fifo), nullptr);
    int32_t result = 0;
    document.RunFile(fifo, false, nullptr, &result);
    const std::string execProgram = "QA = 1\nEXEC(\"" + fifo + "\")\nQA = 2\n";
    document.RunText(execProgram, false);
    // One error comes from running the FIFO directly, the other from EXEC inside a text. Both ways
    // must report it with the same words.
    ASSERT_EQ(port.fileErrors.size(), 2u);
    for (const std::string& e : port.fileErrors)
        EXPECT_EQ(e, fifo + ": Kann Befehlsdatei nicht öffnen!");

    std::string text = "alt", error;
    for (int subCode : {1, 2}) {
        EXPECT_EQ(CmdReadTextPart(fifo, subCode, 0, -1, text, &error), -1) << subCode;
        EXPECT_EQ(error, "Datei nicht gefunden!") << subCode;
    }
    // The file query has no error text for this: with and without its second argument it answers
    // 0.
    EXPECT_EQ(CmdEvalProgram(("GETFILEINFO(\"" + fifo + "\", 0)").c_str()).number, 0);
    EXPECT_EQ(CmdEvalProgram(("GETFILEINFO(\"" + fifo + "\")").c_str()).number, 0);
}

TEST_F(CmdDocumentTest, Windows1252StringBecomesUtf8)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    EXPECT_EQ(document.RunText("QA = CODE(\"\xe4\")", false), kCmdRunEnded) << port.text;
    // The byte 0xe4 is 228, and read as a signed byte that is 228 - 256 = -28.
    EXPECT_EQ(NumberOf("QA"), -28);
}

TEST_F(CmdDocumentTest, LongLineAsksWhetherToGoOn)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    port.answer = false;
    // 6 + 4100 characters, just over the 4000 that a line may have.
    const std::string line = "QA = 1" + std::string(4100, '1');
    EXPECT_EQ(document.RunText(line, false), kCmdRunEnded);
    ASSERT_EQ(port.questions.size(), 1u);
    // The question quotes only the first 50 characters of the line: the 6 of the assignment and 44
    // more digits.
    EXPECT_EQ(port.questions[0],
              "Zeile in Befehlsdatei zu lang:|Die Zeile:\n 'QA = 1" + std::string(44, '1') +
                  "...'\nenthält mehr als 4000 Zeichen und kann deshalb nicht korrekt ausgeführt werden!\n"
                  "Soll die Ausführung trotzdem fortgesetzt werden?");
    // The answer was no, so the line is not run at all, yet the run counts as ended normally.
    EXPECT_EQ(NumberOf("QA"), 0);
}

TEST_F(CmdDocumentTest, EchoShowsStatementsUnlessMarked)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    EXPECT_TRUE(document.Echo()) << "a new window shows the statements it runs";
    // Both statements stand on one line, so the mark @ has to work on a single statement and not
    // on the whole line.
    document.RunText("QA = 1; @QA = 2 // note", false);
    EXPECT_NE(port.text.find("QA = 1;"), std::string::npos);
    EXPECT_EQ(port.text.find("QA = 2"), std::string::npos);
}

// A failed statement's line is named after the error only where it was not
// shown before it ran; a silent run shows no line and names it.
TEST_F(CmdDocumentTest, AnErrorNamesItsLineWhereTheLineWasNotShown)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    const std::string program = "QA = 1\nQA = VECTOR(1) + \nQA = 3";
    const std::string named = " in Zeile: QA = VECTOR(1) +";
    // Goes through all four pairs of switches, because the line is shown only with echo on and
    // silent off. In the other three it must be named after the error, and never both.
    for (const bool echo : {true, false}) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(echo ? "echo" : "no echo") + (silent ? ", silent" : ""));
            port.text.clear();
            document.SetEcho(echo);
            EXPECT_EQ(document.RunText(program, silent), -4) << port.text;
            EXPECT_NE(port.text.find("Unbekanntes Symbol"), std::string::npos) << port.text;
            const bool shown = echo && !silent;
            // The shown line lacks the blank that the program has after the plus sign.
            EXPECT_EQ(port.text.find("QA = 1\nQA = VECTOR(1) +\n") != std::string::npos, shown) << port.text;
            EXPECT_EQ(port.text.find(named) != std::string::npos, !shown) << port.text;
            EXPECT_EQ(document.Echo(), echo) << "the switch outlives the run";
        }
    }
}

TEST_F(CmdDocumentTest, ExitRequestsTheCloseAndEndsTheRun)
{
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    document.RunText("QA = 1; EXIT; QA = 2", false);
    // EXIT closes nothing itself: it leaves a request for the owner of the document and ends the
    // run, so the statement after it is not reached.
    EXPECT_TRUE(document.CloseRequested());
    EXPECT_EQ(NumberOf("QA"), 1);
}

TEST(CmdReaderLines, JoinedLineKeepsFileOffsets)
{
    // The backslash, the line end and the indent fill offsets 3 to 7. The reader puts blanks in
    // their place, so a position in the joined line is also a position in the file.
    std::unique_ptr<CmdReader> reader = CmdReader::FromText("AB \\\r\n  CD\nEF");
    std::string line;
    ASSERT_EQ(reader->ReadLine(line), CmdReader::Status::Line);
    // "CD" stands at its offset 8 from the line start.
    EXPECT_EQ(line, "AB      CD");
    ASSERT_EQ(reader->ReadLine(line), CmdReader::Status::Line);
    EXPECT_EQ(line, "EF");
    // The line feed after CD is at offset 10, so the next line starts at 11.
    EXPECT_EQ(reader->LineStart(), 11);
    EXPECT_EQ(reader->ReadLine(line), CmdReader::Status::End);
    // Seeking into the middle of a joined line reads on from there, without the part before it.
    reader->SeekTo(8);
    ASSERT_EQ(reader->ReadLine(line), CmdReader::Status::Line);
    EXPECT_EQ(line, "CD");
}

TEST(CmdReaderLines, ContinuationRule)
{
    EXPECT_TRUE(CmdLineContinues("A = 1 \\"));
    // A backslash inside a comment does not join lines. Slashes within quotes start no comment, so
    // the scan has to keep track of whether a quote is open.
    EXPECT_FALSE(CmdLineContinues("A = 1 // x \\"));
    EXPECT_TRUE(CmdLineContinues("A = \"a//b\" \\"));
    EXPECT_FALSE(CmdLineContinues("A = \"a\" // b \\"));
}

}  // namespace

}  // namespace ORV_UNITY_ID
