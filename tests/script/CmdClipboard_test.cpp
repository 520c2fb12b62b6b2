// Clipboard built-ins against a host whose client records what COPY hands
// over and plays the clipboard for PASTE, with fake plot and image windows in
// its registry: the number text, joined multi-strings, the object copies and
// their option checks, and every kind of paste target with texts, arrays and
// failures; then the reading of pasted texts alone.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/Arry.h"
#include "base/DayNumber.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPasteText.h"
#include "script/CmdHost.h"
#include "support/FakeImagePort.h"
#include "support/FakePlotPort.h"
#include "script/ClientPort.h"
#include "support/RecordingSetPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// A call on the client's clipboard ("Copy", "Paste") or a request.
struct Seen {
    // Holds "Copy", "Paste" or "Request"; tests compare it to tell direct clipboard calls from
    // requests sent to the client.
    std::string call;
    int32_t type = 0;
    int32_t operation = 0;
    int64_t a = 0;               // a request's argA, COPY's kind or PASTE's bits
    std::string text;            // COPY: the text handed over
    // The values are copied out during the call, so a test can compare them after the program's
    // own array is gone.
    std::vector<double> array;   // COPY of an array
};

// Its registry holds the windows the objects name (see the fixture); it is
// its own client, whose clipboard answers every call with answer.
class ClipboardHost : public host_fake::RecordingCmdHostOf<window_fake::RegistryCmdHost>,
                      public ClientPort {
public:
    // The host offers itself as the client service; a test takes the clipboard away by setting
    // this pointer to null.
    ClipboardHost() { client = this; }

    // Calls in the order they came. Tests clear it between programs, because Only() expects
    // exactly one entry.
    std::vector<Seen> seen;
    // PASTE: the clipboard's text, or an array to hand over.
    std::string text;
    // Handed over by move, so it is null after one paste and must be set again before the next
    // array paste.
    std::unique_ptr<Arry> array;

    // Records the call before answering, so a copy the client turns down with 0 can still be
    // inspected.
    int32_t CopyToClipboard(const CmdClipboardCopy& copy) override
    {
        Seen s;
        s.call = "Copy";
        s.a = copy.kind;
        s.text = copy.text;
        if (copy.array)
            s.array = ValuesOf(*copy.array);
        seen.push_back(s);
        return answer;
    }
    // Fills just the output that answer names. With 0 or -1 both outputs stay untouched even when
    // text is set, which is what the failed-paste test relies on.
    int32_t PasteFromClipboard(int32_t bits, std::string& pasted, std::unique_ptr<Arry>& out) override
    {
        Seen s;
        s.call = "Paste";
        s.a = bits;
        seen.push_back(s);
        if (answer == CMD_PASTE_TEXT)
            pasted = text;
        if (answer == CMD_PASTE_ARRAY)
            out = std::move(array);
        return answer;
    }

protected:
    // Records that a request was sent but not its type or operation, which stay 0. That is enough
    // for the tests, which check that seen is empty when no request may go out.
    int32_t Note(const std::string&) override
    {
        Seen s;
        s.call = "Request";
        seen.push_back(s);
        return answer;
    }
};

// Declares the variable as a plain number first and then overwrites the value in its table row
// with a handle, so that programs can name a window or a data set without a built-in having opened
// it.
void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

// Each test starts with the same variables, windows and three data sets. Programs run against the
// global symbol table, so a value assigned in one Run is still there in the next one of the same
// test.
class CmdClipboardBuiltins : public testing::Test {
protected:
    // GONE and PGONE carry numbers under which no window is registered, so they stand for windows
    // that no longer exist. FT names a fit and has no window here either; it serves as an object
    // that can neither be copied nor pasted into.
    CmdClipboardBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("IMG", CmdValueKind::ImageWindow, 20303);
        SetHandleVariable("IMG2", CmdValueKind::ImageWindow, 20304);
        SetHandleVariable("PL", CmdValueKind::Plot, 15303);
        SetHandleVariable("FT", CmdValueKind::Fit, 10303);
        SetHandleVariable("SD", CmdValueKind::DataSet, 0);
        SetHandleVariable("GONE", CmdValueKind::ImageWindow, 20305);
        SetHandleVariable("PGONE", CmdValueKind::Plot, 15309);
        EXPECT_EQ(Run("VAR A, B, N, S").error, "");
        second.name = "second";
        host.windows.AddImageWindow(20303, image);
        host.windows.AddImageWindow(20304, second);
        host.windows.AddPlotWindow(15303, plot);
        host.sets = &setPort;
    }
    // The symbol table outlives the fixture; without this the handles and variables would leak
    // into the next test.
    ~CmdClipboardBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }
    // Expects exactly one recorded call and gives the last one. With none recorded it gives an
    // empty entry, so the test fails on its expectations instead of reading the end of an empty
    // vector.
    const Seen& Only()
    {
        EXPECT_EQ(host.seen.size(), 1u);
        static const Seen none;
        return host.seen.empty() ? none : host.seen.back();
    }
    // Pastes the text into the target the set-up program made; the answer.
    double PasteText(const char* setup, const std::string& text, const char* target)
    {
        EXPECT_EQ(Run(setup).error, "");
        // Cleared after the set-up program, so that Only() sees the paste alone.
        host.seen.clear();
        host.answer = CMD_PASTE_TEXT;
        host.text = text;
        // The target is put into the program text, so an element works as well as a variable:
        // "A[1]" gives PASTE(A[1]).
        const CmdProgramValue v = Run((std::string("PASTE(") + target + ")").c_str());
        EXPECT_EQ(v.error, "");
        return v.number;
    }

    // Every call the windows saw, image first.
    std::vector<std::string> WindowCalls() const
    {
        // The order is by window and not by time: first IMG, then IMG2, then the plot. Calls made
        // to two windows can't be put in sequence from this list.
        std::vector<std::string> calls = image.calls;
        calls.insert(calls.end(), second.calls.begin(), second.calls.end());
        calls.insert(calls.end(), plot.calls.begin(), plot.calls.end());
        return calls;
    }
    // Leaves setPort.calls, the program variables and the windows' answers as they are; a test
    // that checks the set port has to count its earlier calls too.
    void ClearCalls()
    {
        host.seen.clear();
        image.calls.clear();
        second.calls.clear();
        plot.calls.clear();
    }

    TestDataSets sets;
    CmdContext context;
    ClipboardHost host;
    set_fake::RecordingSetPort setPort;
    image_fake::FakeImagePort image;
    image_fake::FakeImagePort second;
    plot_fake::FakePlotPort plot;
};

}  // namespace

// A third is written with thirteen threes after the point, and a large number such as 1e20 in
// exponent form. The number that COPY gives back is the client's answer, not the copied value.
TEST_F(CmdClipboardBuiltins, CopyOfANumberHandsOverItsThirteenDigitText)
{
    host.answer = 1;
    CmdProgramValue v = Run("COPY(1/3)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Only().call, "Copy");
    EXPECT_EQ(Only().a, CMD_COPY_NUMBER);
    EXPECT_EQ(Only().text, "0.3333333333333");
    host.seen.clear();
    // Statements are separated by commas, so N is assigned first and then copied as a variable,
    // giving the same kind of text as a constant would.
    ASSERT_EQ(Run("N = 1e20, COPY(N)").error, "");
    EXPECT_EQ(Only().text, "1e+20");
    host.seen.clear();
    host.answer = 0;
    v = Run("COPY(VECTOR(1, 2.5))");
    EXPECT_EQ(v.number, 0);  // the client's status as it is
    EXPECT_EQ(Only().a, CMD_COPY_ARRAY);
    EXPECT_EQ(Only().array, (std::vector<double>{1, 2.5}));
}

// A run whose host has no client, and a run without a host, answer COPY and
// PASTE of a value as any client service: with the error.
TEST_F(CmdClipboardBuiltins, WithoutAClientCopyAndPasteOfAValueFail)
{
    // The host stays in place and only its client is taken away, which gives a different message
    // from running with no host at all, as the last program does.
    host.client = nullptr;
    for (const char* program : {"COPY(1)", "COPY(\"x\")", "COPY(VECTOR(1))", "PASTE(N)", "PASTE(A)"})
        EXPECT_EQ(Run(program).error, "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!") << program;
    EXPECT_EQ(CmdEvalProgram("COPY(1)", &context, nullptr).error, "Diese Funktion ist hier nicht erlaubt!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdClipboardBuiltins, CopyJoinsTheEntriesOfAMultiStringWithTheSeparatorsInTurn)
{
    // Separators are used in turn and start over when they run out: four entries have three gaps,
    // so with ";" and "|" the gaps get ";", "|" and ";" again. Without a separator the entries are
    // joined by a line break, and a single string has no gap, so its separator has no effect.
    const char* const cases[][2] = {
        {"COPY(\"a\" / \"b\" / \"c\", \";\" / \"|\")", "a;b|c"},
        {"COPY(\"a\" / \"b\" / \"c\" / \"d\", \";\" / \"|\")", "a;b|c;d"},
        {"COPY(\"a\" / \"b\" / \"c\", \"-\")", "a-b-c"},
        {"COPY(\"a\" / \"b\")", "a\r\nb"},
        {"COPY(\"einzeln\", \";\")", "einzeln"},
        {"S = \"x\" / \"y\", COPY(S, \", \")", "x, y"},
    };
    for (const auto& c : cases) {
        host.seen.clear();
        ASSERT_EQ(Run(c[0]).error, "") << c[0];
        EXPECT_EQ(Only().a, CMD_COPY_TEXT) << c[0];
        EXPECT_EQ(Only().text, c[1]) << c[0];
    }
}

TEST_F(CmdClipboardBuiltins, CopyOfObjectsCallsTheWindowOrSendsTheDataSetsOperation)
{
    struct ObjectCase {
        const char* program;
        std::vector<std::string> calls;  // the windows' calls
        double number;
    };
    // An omitted image option counts as 0, and 100 is the highest one accepted. With two images
    // the state goes from the first argument to the second: COPY(IMG2, IMG) makes IMG take over
    // the state of "second". A missing second image gives 0, while a missing first one is an
    // error, as the refused cases show.
    const ObjectCase cases[] = {
        {"COPY(IMG)", {"CopyToClipboard 0"}, 1},
        {"COPY(IMG, 5)", {"CopyToClipboard 5"}, 1},
        {"COPY(IMG, 100)", {"CopyToClipboard 100"}, 1},
        {"COPY(IMG2, IMG)", {"TakeStateFrom second"}, 1},
        {"COPY(IMG, GONE)", {}, 0},
        {"COPY(PL)", {"Copy"}, 1},
    };
    for (const ObjectCase& c : cases) {
        ClearCalls();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "") << c.program;
        EXPECT_EQ(v.number, c.number) << c.program;
        EXPECT_EQ(WindowCalls(), c.calls) << c.program;
        EXPECT_TRUE(host.seen.empty()) << c.program;
    }
    ClearCalls();
    ASSERT_EQ(Run("COPY(DS(2))").number, 1);
    // DS counts from 1 in programs while the port counts from 0, so DS(2) arrives as set 1.
    EXPECT_EQ(setPort.calls, std::vector<std::string>{"CopySet 1"});
    EXPECT_TRUE(host.seen.empty());
    // The option is range-checked for images on both sides, 101 and -1. For sets, plots, arrays
    // and numbers a second argument is already one too many. DS(9) lies past the fixture's three
    // sets.
    const char* const refused[][2] = {
        {"COPY(IMG, 101)", "Ungültige Copy-Option!"},
        {"COPY(IMG, -1)", "Ungültige Copy-Option!"},
        {"COPY(SD, 5)", "Zu viele Parameter!"},
        {"COPY(PL, 1)", "Zu viele Parameter!"},
        {"COPY(VECTOR(1, 2), 1)", "Zu viele Parameter!"},
        {"COPY(7, 1)", "Zu viele Parameter!"},
        {"COPY(DS(9))", "Dieser Datentyp kann nicht kopiert werden!"},
        {"COPY(PGONE)", "Dieser Datentyp kann nicht kopiert werden!"},  // a plot that is not there
        {"COPY(GONE)", "Dieser Datentyp kann nicht kopiert werden!"},   // an image window likewise
        {"COPY(FT)", "Dieser Datentyp kann nicht kopiert werden!"},
        {"COPY()", "Dieser Datentyp kann nicht kopiert werden!"},
        {"COPY(IMG, PL)", "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Run(r[0]).error, r[1]) << r[0];
    // A refused COPY must fail before it reaches the clipboard or a window; nothing has been
    // recorded since the ClearCalls above.
    EXPECT_TRUE(host.seen.empty());
    EXPECT_TRUE(WindowCalls().empty());
}

// The first extent is the number of values per line and the second the number of lines, with the
// second running fastest in memory. Three lines of two values give extents 2 and 3, stored as 1,
// 3, 5 and then 2, 4, 6.
TEST_F(CmdClipboardBuiltins, PasteOfATableGivesValuesByLineInDimensionOne)
{
    EXPECT_EQ(PasteText("A = VECTOR(9)", "1 2\r\n3 4\r\n5 6", "A"), CMD_PASTE_TEXT);
    EXPECT_EQ(Only().call, "Paste");
    EXPECT_EQ(Only().a, CMD_PASTE_TAKE_ARRAY);
    CmdProgramValue v = Run("A");
    EXPECT_EQ(v.counts, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(v.values, (std::vector<double>{1, 3, 5, 2, 4, 6}));
    // Index 1, 2 means second value of the third line: position 1 * 3 + 2 = 5 in the stored order,
    // which is 6.
    EXPECT_EQ(Run("A[1, 2]").number, 6);
    EXPECT_EQ(Run("A[0, 1]").number, 3);

    // A short last line is padded with zeros.
    EXPECT_EQ(PasteText("B = 0", "1 2 3\n4\n", "B"), CMD_PASTE_TEXT);
    // Three values per line and two lines make six elements; the second line has just the 4, so
    // its second and third places are 0. Stored by position in the line that gives 1, 4 / 2, 0 /
    // 3, 0.
    v = Run("B");
    EXPECT_EQ(v.counts, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(v.values, (std::vector<double>{1, 4, 2, 0, 3, 0}));

    // One value per line: a vector.
    EXPECT_EQ(PasteText("B = 0", "1\n2\n3", "B"), CMD_PASTE_TEXT);
    // The extent of one value per line is dropped, so the result has the single extent 3 and not 1
    // and 3.
    v = Run("B");
    EXPECT_EQ(v.counts, (std::vector<int32_t>{3}));
    EXPECT_EQ(v.values, (std::vector<double>{1, 2, 3}));
}

// A single value doesn't replace an array: it is written into the elements the target already has,
// and the array keeps its shape. Into an element or a number variable it is simply stored.
TEST_F(CmdClipboardBuiltins, PasteOfOneValueSetsANumberOrFillsAnArray)
{
    // The comma is read as a decimal point here, so the text gives one value, 1.5, and not the two
    // values 1 and 5.
    EXPECT_EQ(PasteText("N = 5", "1,5", "N"), 1);
    EXPECT_EQ(Run("N").number, 1.5);
    EXPECT_EQ(Only().a, CMD_PASTE_TAKE_ARRAY);

    // A date counts as one number too, the day number of that date.
    EXPECT_EQ(PasteText("N = 5", "24.12.2023", "N"), 1);
    EXPECT_EQ(Run("N").number, DayNumber(2023, 12, 24));

    EXPECT_EQ(PasteText("A = VECTOR(1, 2, 3)", "7", "A"), 1);
    EXPECT_EQ(Run("A").values, (std::vector<double>{7, 7, 7}));

    // Blanks around the number don't matter, and the neighbours of the element keep their values.
    EXPECT_EQ(PasteText("A = VECTOR(1, 2, 3)", " -2.5 ", "A[1]"), 1);
    EXPECT_EQ(Only().a, 0);  // an element takes neither arrays nor texts first
    EXPECT_EQ(Run("A").values, (std::vector<double>{1, -2.5, 3}));

    // Two values do not fit an element: it stays.
    EXPECT_EQ(PasteText("A = VECTOR(1, 2, 3)", "8 9", "A[1]"), 0);
    EXPECT_EQ(Run("A").values, (std::vector<double>{1, 2, 3}));
}

// What happens to a text without numbers depends on the target: a variable can change its type and
// becomes a string, but an element of a numeric array can't, so that paste answers 0 and leaves
// the array alone.
TEST_F(CmdClipboardBuiltins, PasteOfATextWithoutNumbersMakesAVariableAString)
{
    EXPECT_EQ(PasteText("N = 5", "kein Wert", "N"), CMD_PASTE_TEXT);
    CmdProgramValue v = Run("N");
    EXPECT_TRUE(v.isString);
    EXPECT_EQ(v.text, "kein Wert");

    EXPECT_EQ(PasteText("A = VECTOR(1, 2)", "kein Wert", "A[0]"), 0);
    EXPECT_EQ(Run("A").values, (std::vector<double>{1, 2}));

    // A string variable takes any text as it is, and asks for text first.
    EXPECT_EQ(PasteText("S = \"alt\"", "1 2\r\n3", "S"), CMD_PASTE_TEXT);
    // The target's current type decides the bits: a string variable asks for text first but still
    // accepts an array, while the number variable above asked for arrays alone. The text has three
    // readable numbers and two lines, yet it is stored unchanged.
    EXPECT_EQ(Only().a, CMD_PASTE_PREFER_TEXT | CMD_PASTE_TAKE_ARRAY);
    v = Run("S");
    EXPECT_TRUE(v.isString);
    EXPECT_EQ(v.text, "1 2\r\n3");
}

// Whatever element type the clipboard delivers, the variable ends up with a Double array. Integers
// are converted, and complex numbers are laid out as real and imaginary part in turn, so two
// complex elements become four doubles.
TEST_F(CmdClipboardBuiltins, PasteOfAnArrayTakesItAsDoubles)
{
    struct ArrayCase {
        ArryElemType type;
        std::vector<double> stored;  // the element values as doubles, in order
        std::vector<double> values;
        std::vector<int32_t> counts;
    };
    const ArrayCase cases[] = {
        {ArryElemType::Double, {1.5, 2.5}, {1.5, 2.5}, {2}},
        {ArryElemType::Complex, {1, 2, 3, 4}, {1, 2, 3, 4}, {4}},
        {ArryElemType::Int, {7, -8}, {7, -8}, {2}},
    };
    for (const ArrayCase& c : cases) {
        // Puts a one-element array back into the target in each round, so the result can't be left
        // over from the round before.
        ASSERT_EQ(Run("A = VECTOR(9)").error, "");
        auto pasted = std::make_unique<Arry>();
        // A complex element takes two doubles, so the four stored values need two elements.
        const uint32_t n = c.type == ArryElemType::Complex ? uint32_t(c.stored.size() / 2) : uint32_t(c.stored.size());
        pasted->Init1D(c.type, n);
        for (size_t i = 0; i < c.stored.size(); ++i) {
            if (c.type == ArryElemType::Int)
                reinterpret_cast<int32_t*>(pasted->Data())[i] = int32_t(c.stored[i]);
            else
                reinterpret_cast<double*>(pasted->Data())[i] = c.stored[i];
        }
        // The host gives its array away during the paste, which is why a new one is built in each
        // round.
        host.array = std::move(pasted);
        host.answer = CMD_PASTE_ARRAY;
        EXPECT_EQ(Run("PASTE(A)").number, CMD_PASTE_ARRAY);
        const CmdProgramValue v = Run("A");
        EXPECT_EQ(v.elemType, ArryElemType::Double);
        EXPECT_EQ(v.values, c.values);
        EXPECT_EQ(v.counts, c.counts);
    }
    // An empty array empties the target.
    host.array = std::make_unique<Arry>();
    // The answer is still the array code, although the array was never given a size; ISVALID then
    // shows that the variable holds no value any more.
    EXPECT_EQ(Run("PASTE(A)").number, CMD_PASTE_ARRAY);
    EXPECT_EQ(Run("ISVALID(A)").number, 0);
}

// The client's -1 and 0 both come out as 0 in the program, so a negative status never reaches it.
TEST_F(CmdClipboardBuiltins, AFailedPasteAnswersZeroAndChangesNothing)
{
    for (int32_t answer : {-1, 0}) {
        ASSERT_EQ(Run("A = VECTOR(1, 2), N = 3, S = \"s\"").error, "");
        host.answer = answer;
        // Readable numbers are ready on the host, so a paste that overlooked the failed status
        // would have had something to store.
        host.text = "4 5";
        EXPECT_EQ(Run("PASTE(A)").number, 0);
        EXPECT_EQ(Run("PASTE(N)").number, 0);
        EXPECT_EQ(Run("PASTE(S)").number, 0);
        EXPECT_EQ(Run("A").values, (std::vector<double>{1, 2}));
        EXPECT_EQ(Run("N").number, 3);
        EXPECT_EQ(Run("S").text, "s");
    }
}

// A paste into a window or a set goes straight to that object and not through the client's
// clipboard, so seen stays empty. Success is answered with a code that depends on the object: 32
// for a set, 52 for an image window and 49 for a plot.
TEST_F(CmdClipboardBuiltins, PasteIntoObjectsAnswersTheirTypeCode)
{
    CmdProgramValue v = Run("PASTE(DS(2))");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 32);
    EXPECT_EQ(setPort.calls, std::vector<std::string>{"PasteIntoSet 1"});
    EXPECT_TRUE(host.seen.empty());
    // When the port turns the paste down, the program gets 0 in place of the type code.
    setPort.answer = 0;
    EXPECT_EQ(Run("PASTE(DS(2))").number, 0);
    EXPECT_TRUE(sets.Marked(1));  // the pasted set is reported as changed

    // The plot's page is marked modified around its paste, whatever it took.
    struct WindowCase {
        const char* program;
        std::vector<std::string> calls;
        double code;
    };
    // The plot is pasted into in object notation, which passes the object before the dot as the
    // target.
    const WindowCase windows[] = {
        {"PASTE(IMG)", {"Paste"}, 52},
        {"PL.PASTE()", {"SetModified 0", "Paste", "SetModified 1"}, 49},
    };
    for (const WindowCase& c : windows) {
        ClearCalls();
        v = Run(c.program);
        ASSERT_EQ(v.error, "") << c.program;
        EXPECT_EQ(v.number, c.code) << c.program;
        EXPECT_EQ(WindowCalls(), c.calls) << c.program;
        EXPECT_TRUE(host.seen.empty()) << c.program;
    }
    // A window that refuses the paste and a window that doesn't exist give the same answer, 0, and
    // neither is an error.
    image.answer = false;
    EXPECT_EQ(Run("PASTE(IMG)").number, 0);
    EXPECT_EQ(Run("PASTE(GONE)").number, 0);
    // The refused image paste was recorded as a call; it has to go before the check below that no
    // window was touched.
    ClearCalls();
    // Constants, a fit and a missing argument are no targets at all. They fail with a message,
    // before the clipboard is asked.
    for (const char* program : {"PASTE(\"x\")", "PASTE(5)", "PASTE(FT)", "PASTE()"})
        EXPECT_EQ(Run(program).error, "In diesen Datentyp kann nicht eingefügt werden!") << program;
    EXPECT_TRUE(host.seen.empty());
    EXPECT_TRUE(WindowCalls().empty());
}

// What a window's paste or copy throws is reported by the window (the fit
// window reports nothing) and answers 0.
TEST_F(CmdClipboardBuiltins, WhatAWindowThrowsIsReportedAndAnswersZero)
{
    // The two overrides throw different standard exceptions and record nothing themselves, so the
    // one entry expected in calls can only come from the report.
    struct ThrowingImage : image_fake::FakeImagePort {
        bool Paste() override { throw std::runtime_error("kaputt"); }
        bool CopyToClipboard(uint32_t) override { throw std::bad_alloc(); }
    } throwing;
    // Registered under the number that IMG holds, so programs that name IMG now reach the throwing
    // window.
    host.windows.AddImageWindow(20303, throwing);
    for (const char* program : {"PASTE(IMG)", "COPY(IMG, 3)"}) {
        throwing.calls.clear();
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "") << program;
        EXPECT_EQ(v.number, 0) << program;
        EXPECT_EQ(throwing.calls, std::vector<std::string>{"ReportError"}) << program;
    }
}

// One text with the values expected in reading order; perLine is the number of values on a line, 0
// when the text has none.
struct TextCase {
    const char* name;
    const char* text;
    std::vector<double> values;
    int32_t perLine;
};

class PastedTexts : public testing::TestWithParam<TextCase> {};

TEST_P(PastedTexts, AreReadAsTheTextImportReadsThem)
{
    const TextCase& c = GetParam();
    const CmdPastedNumbers numbers = CmdReadPastedNumbers(c.text);
    ASSERT_EQ(numbers.values.size(), c.values.size());
    // Times are fractions of a day, such as 18.5 / 24, so the values are compared with a small
    // tolerance.
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_NEAR(numbers.values[i], c.values[i], 1e-9) << i;
    EXPECT_EQ(numbers.perLine, c.perLine);
}

// The comma is read according to the rest of the text: in "1,5;2,5" it is a decimal comma, giving
// two values, but in "1.5,2.5,3", where points mark the decimals, it separates three. A date
// followed by a time is one value, the day number plus the fraction of the day, so noon adds 0.5.
const TextCase kTexts[] = {
    {"Points", "1.5 2.5\n-3 4e2\n", {1.5, 2.5, -3, 400}, 2},
    {"DecimalCommas", "1,5\t2,5\r\n3,25\t4\r\n", {1.5, 2.5, 3.25, 4}, 2},
    {"CommaSeparated", "1.5,2.5,3\n", {1.5, 2.5, 3}, 3},
    {"SemicolonsWithCommas", "1,5;2,5\n", {1.5, 2.5}, 2},
    {"HeaderLineSkipped", "x y\n1 2\n3 4\n", {1, 2, 3, 4}, 2},
    {"LeadingBlankLine", "\r\n7 8 9\r\n", {7, 8, 9}, 3},
    {"DateAndTime", "24.12.2023 12:00\n", {DayNumber(2023, 12, 24) + 0.5}, 1},
    {"Time", "18:30", {18.5 / 24}, 1},
    {"NoNumbers", "a - b .", {}, 0},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PastedTexts, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Five values at two per line need three lines, and the sixth place is filled with 0. The first
// extent is 2 and the second 3, so the first values of the lines, 1, 3, 5, come before the second
// ones, 2, 4, 0.
TEST(PastedArray, PadsTheLastLineAndPutsLinesInDimensionOne)
{
    CmdPastedNumbers numbers;
    numbers.values = {1, 2, 3, 4, 5};
    numbers.perLine = 2;
    Arry a;
    CmdPastedArray(numbers, a);
    // Sized for the highest rank an array can have, since GetCounts writes the extents and gives
    // back the rank.
    int32_t counts[Arry::kMaxRank];
    ASSERT_EQ(a.GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(ValuesOf(a), (std::vector<double>{1, 3, 5, 2, 4, 0}));
}

}  // namespace ORV_UNITY_ID
