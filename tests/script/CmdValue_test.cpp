/*
 * These tests pin down how CmdValue holds a number, text, handle or reference in one object, and
 * who frees a string buffer when the value is copied, moved, overwritten or cleared. Later tests
 * turn handles into display text and map window codes to kinds, which for windows goes through the
 * host of the current session. The last ones read string literals straight from program source,
 * where a value or CmdStringRef carries just a position. Tests that need a host or program text
 * therefore set up a CmdSession and a CmdSessionScope before using the value.
 */
#include "script/CmdValue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/Errors.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "support/RecordingWindowPort.h"

namespace ORV_UNITY_ID {

namespace {

TEST(CmdValueOwnership, AssignDuplicatesOwnedString)
{
    CmdValue a;
    a.SetOwnedString("Text", 0);
    CmdValue b;
    b.Assign(a);
    ASSERT_EQ(b.Kind(), CmdValueKind::OwnedString);
    EXPECT_NE(a.StringPtr(), b.StringPtr());
    a.SetNumber(1);  // frees a's buffer; b keeps its own
    EXPECT_STREQ(b.StringPtr(), "Text");
    // Self-assignment has to keep the text: releasing the old buffer before duplicating it would
    // read freed memory.
    b.Assign(b);
    EXPECT_STREQ(b.StringPtr(), "Text");
}

TEST(CmdValueOwnership, CopiesAndMovesKeepOneOwnerPerBuffer)
{
    CmdValue a;
    a.SetStringCopy("abc");
    CmdValue copy = a;
    // A move takes the buffer and turns the source back into a Number, so the source's destructor
    // has nothing left to free.
    CmdValue moved = std::move(a);
    EXPECT_EQ(a.Kind(), CmdValueKind::Number);
    EXPECT_STREQ(copy.StringPtr(), "abc");
    EXPECT_STREQ(moved.StringPtr(), "abc");
    // Both targets already own a buffer here, so each assignment must release the old one as well
    // as take on the new text.
    copy = moved;
    moved = std::move(copy);
    EXPECT_STREQ(moved.StringPtr(), "abc");
    moved.Reset();
    EXPECT_EQ(moved.Kind(), CmdValueKind::Number);
    EXPECT_EQ(moved.Number(), 0.0);
}

TEST(CmdValueOwnership, EverySetterFreesAnOwnedString)
{
    CmdValue v;
    v.SetOwnedString("x", 0);
    v.SetLiteral(3);
    EXPECT_EQ(v.LiteralPosition(), 3);
    // The owned string is set again before each setter, because the previous setter has already
    // replaced it.
    v.SetOwnedString("x", 0);
    v.SetHandle(CmdValueKind::Fit, 10302);
    EXPECT_EQ(v.HandleNumber(), 10302);
    v.SetOwnedString("x", 0);
    v.SetEmpty(CmdValueKind::Omitted);
    v.SetOwnedString("x", 0);
    // The text is a string literal that v merely points to, so v must not free it on destruction.
    v.SetBorrowedString("fremd");
    EXPECT_STREQ(v.StringPtr(), "fremd");
}

TEST(CmdValueOwnership, TakeStringLeavesTheSourceEmpty)
{
    std::string s = "genommen";
    CmdValue v;
    v.TakeString(std::move(s));
    // The standard leaves a moved-from string unspecified; TakeString promises more, an empty
    // source.
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(v.StringPtr(), "genommen");
    // Empty text is still an owned string with a readable buffer, not a null pointer.
    v.TakeString(std::string());
    EXPECT_EQ(v.Kind(), CmdValueKind::OwnedString);
    EXPECT_STREQ(v.StringPtr(), "");
}

TEST(CmdValueOwnership, SetOwnedStringSizes)
{
    CmdValue v;
    // The second argument steers the size: a positive one reserves at least that capacity, a
    // negative one limits the bytes taken, so -4 cuts "abcdef" to "abcd".
    v.SetOwnedString("abc", 10);
    EXPECT_STREQ(v.StringPtr(), "abc");
    EXPECT_GE(v.StringBuffer()->capacity(), 10u);
    v.SetOwnedString("abcdef", -4);
    EXPECT_STREQ(v.StringPtr(), "abcd");
    // The source is three bytes, one for a and two for the umlaut. A cut after two would split the
    // umlaut, so the result falls back to one byte.
    v.SetOwnedString("a\xC3\xA4", -2);  // never half a character
    EXPECT_STREQ(v.StringPtr(), "a");
    v.SetOwnedString(nullptr, 5);
    EXPECT_STREQ(v.StringPtr(), "");
}

TEST(CmdValueOwnership, ClearStorageFreesStringVariableOnly)
{
    CmdValue row;
    // The value takes over the heap string, and ClearStorage releases it, leaving a NumberRef with
    // a null element pointer.
    row.SetStringVar(new std::string("var"));
    EXPECT_TRUE(row.IsVariable(false));
    row.ClearStorage();
    EXPECT_EQ(row.Kind(), CmdValueKind::NumberRef);
    EXPECT_EQ(row.ElementPtr(), nullptr);
    CmdValue number;
    number.SetNumber(5);
    number.ClearStorage();
    EXPECT_EQ(number.Kind(), CmdValueKind::Number);
    EXPECT_EQ(number.Number(), 5.0);
}

TEST(CmdValue, HandlesKeepTheirVariableRow)
{
    CmdValue target;
    target.SetHandle(CmdValueKind::DataSet, 2);
    target.SetVarRow(200);
    CmdValue source;
    source.SetHandle(CmdValueKind::DataView, 101);
    source.SetVarRow(17);
    // Kind and number come from the source, but the target keeps its own row 200 instead of taking
    // 17.
    target.CopyHandle(source);
    EXPECT_EQ(target.Kind(), CmdValueKind::DataView);
    EXPECT_EQ(target.HandleNumber(), 101);
    EXPECT_EQ(target.VarRow(), 200);
    target.SetHandleId(102);
    EXPECT_EQ(target.HandleNumber(), 102);
    target.SetColumnRef(12, 1);
    EXPECT_EQ(target.Kind(), CmdValueKind::UndefHandle);
    EXPECT_EQ(target.ColumnNumber(), 12);
    EXPECT_EQ(target.ColumnAxis(), 1);
}

TEST(CmdValue, NumberAddressFollowsReferences)
{
    double x = 1;
    CmdValue v;
    v.SetNumberRef(&x);
    EXPECT_EQ(v.NumberAddress(), &x);
    v.SetElementRef(&x, nullptr);
    EXPECT_EQ(v.NumberAddress(), &x);
    // A plain number gives the address of its own storage, so a write through it changes the value
    // itself.
    v.SetNumber(2);
    *v.NumberAddress() = 3;
    EXPECT_EQ(v.Number(), 3.0);
    v.SetLiteral(0);
    EXPECT_EQ(v.NumberAddress(), nullptr);
}

TEST(CmdValue, KindGroups)
{
    CmdValue v;
    // SetEmpty sets a kind without a payload, which shows that the group predicates go by kind
    // alone.
    v.SetEmpty(CmdValueKind::ElementRef);
    EXPECT_TRUE(v.IsScalarKind());
    v.SetEmpty(CmdValueKind::ArrayVar);
    EXPECT_TRUE(v.IsNumericKind());
    EXPECT_TRUE(v.IsArrayKind());
    // The argument decides whether an array variable counts as a variable.
    EXPECT_TRUE(v.IsVariable(true));
    EXPECT_FALSE(v.IsVariable(false));
    v.SetEmpty(CmdValueKind::Literal);
    EXPECT_TRUE(v.IsStringKind());
    EXPECT_FALSE(v.IsNumericKind());
    v.SetEmpty(CmdValueKind::ImageWindow);
    EXPECT_TRUE(v.IsHandleKind());
    v.SetEmpty(CmdValueKind::Omitted);
    EXPECT_FALSE(v.IsHandleKind());
}

// A host that answers the window-kind and title requests.
// Serves the window-kind query; its client has the fit window 15304
// captioned "Messung".
class TitleHost : public CmdHost {
public:
    TitleHost()
    {
        windows.windowId = 15304;
        windows.windowKind = 2;
        windows.caption = "Messung";
    }

    window_fake::RecordingWindowPort windows;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.clientWindows = &windows;
        return ports;
    }
    // For 15304 this gives 3, the number in the expected "Plot 3".
    int32_t WindowKindOffset(int32_t id) override { return id - 15302 + 1; }
};

TEST(CmdValueHandleText, DataSetsAndUndefinedHandles)
{
    std::string out;
    CmdValue v;
    // Data sets count from 0 inside and from 1 in the text, so 4 reads as 5.
    v.SetDataSet(4);
    v.HandleText(out);
    EXPECT_EQ(out, "Datensatz 5");
    out.clear();
    v.SetDataSet(-1);
    v.HandleText(out);
    EXPECT_EQ(out, "Datensatz (ungültig)");
    out.clear();
    v.SetEmpty(CmdValueKind::UndefHandle);
    v.HandleText(out);
    EXPECT_EQ(out, "Undefiniertes Handle");
    out = "bleibt";
    v.SetNumber(1);
    v.HandleText(out);
    EXPECT_EQ(out, "bleibt");
}

TEST(CmdValueHandleText, WindowsAskTheHost)
{
    TitleHost host;
    CmdSession session(nullptr, "");
    session.SetHost(&host);
    // HandleText receives no host, so it reaches this one through the session that the scope makes
    // current.
    CmdSessionScope scope(&session);
    std::string out;
    CmdValue v;
    // The value says Plot while the host's window is a fit. The text follows the value's kind,
    // whereas CmdWindowCodeToKind follows the window.
    v.SetHandle(CmdValueKind::Plot, 15304);
    v.HandleText(out);
    EXPECT_EQ(out, "Plot 3 (\"Messung\")");
    EXPECT_EQ(CmdWindowCodeToKind(15304), CmdValueKind::Fit);
    out.clear();
    host.windows.windowId = 0;  // the window has gone
    v.HandleText(out);
    EXPECT_EQ(out, "Plot 3 (ungültig)");
    EXPECT_EQ(CmdWindowCodeToKind(15304), CmdValueKind::UndefHandle);
}

TEST(CmdValueHandleText, WindowWithoutHostIsRefused)
{
    CmdValue v;
    v.SetHandle(CmdValueKind::ImageWindow, 20302);
    std::string out;
    EXPECT_THROW(v.HandleText(out), AnyError);
}

TEST(CmdWindowCodes, MapBothWays)
{
    EXPECT_EQ(CmdKindOfWindowCode(-1), CmdValueKind::DataSet);
    EXPECT_EQ(CmdKindOfWindowCode(0), CmdValueKind::DataView);
    EXPECT_EQ(CmdKindOfWindowCode(4), CmdValueKind::ImageWindow);
    EXPECT_EQ(CmdKindOfWindowCode(5), CmdValueKind::UndefHandle);
    EXPECT_EQ(CmdKindOfWindowCode(99), CmdValueKind::UndefHandle);
    EXPECT_EQ(CmdKindOfWindowCode(-7), CmdValueKind::UndefHandle);
    // The way back is shifted by one: code -1 gives DataSet, but DataSet gives 0, and ImageWindow
    // goes from 4 to 5. Position 6 is the last handle.
    EXPECT_EQ(CmdWindowCodeOfKind(CmdValueKind::DataSet), 0);
    EXPECT_EQ(CmdWindowCodeOfKind(CmdValueKind::ImageWindow), 5);
    EXPECT_EQ(CmdWindowCodeOfKind(CmdValueKind::UndefHandle), 6);
    EXPECT_EQ(CmdWindowCodeOfKind(CmdValueKind::Number), 7);
    EXPECT_TRUE(CmdIsHandlePosition(6));
    EXPECT_FALSE(CmdIsHandlePosition(7));
}

TEST(CmdLiteral, DoubledAndJoinedQuotes)
{
    const char* text = "x=\"a\"\"b\"  \"c\" \"d\"+1";
    // Position 3 is the first byte after the opening quote. The doubled quote yields one quote,
    // literals parted by blanks are joined, and the plus sign ends the text.
    EXPECT_EQ(CmdLiteralText(text, 3), "a\"bcd");
    EXPECT_EQ(CmdLiteralText("\"ab\"x\"cd\"", 1), "ab");
    EXPECT_EQ(CmdLiteralText("\"offen", 1), "offen");
    EXPECT_EQ(CmdLiteralText("\"\"", 1), "");
    EXPECT_EQ(CmdLiteralText(nullptr, 0), "");
    EXPECT_EQ(CmdLiteralText("\"a\"", 99), "");
    // "a" then the doubled quote: three content bytes occupy four source bytes.
    EXPECT_EQ(CmdLiteralLength("a\"\"b\"", 2), 3);
    EXPECT_EQ(CmdLiteralLength("a\"\"b\"", 3), 4);
    // The result is the index just past the closing quote, which stands at 3.
    EXPECT_EQ(CmdLiteralEnd("\"ab\" + 1", 8, 1), 4);
}

TEST(CmdStringRef, LiteralIsMeasuredBeforeExtraction)
{
    const char* program = "s=\"\xC3\xA4\"\"x\"  \"yz\"";
    CmdSession session(nullptr, program);
    CmdSessionScope scope(&session);
    CmdStringRef ref;
    ref.BindLiteral(3);
    // Length counts characters, not bytes, and is asked before Text so that it must work on the
    // raw source.
    EXPECT_EQ(ref.Length(), 5);  // ä " x y z
    EXPECT_EQ(ref.CharAt(0), "\xC3\xA4");
    EXPECT_EQ(ref.CharAt(1), "\"");
    EXPECT_EQ(ref.CharAt(5), "");
    EXPECT_STREQ(ref.Text(), "\xC3\xA4\"xyz");
    std::string part;
    // A negative start counts from the end, and a length beyond the end is clipped. A start before
    // the beginning, as -99 below, is moved to 0.
    ref.CopyPart(part, -2, 10);
    EXPECT_EQ(part, "yz");
    ref.CopyPart(part, 0, 1);
    EXPECT_EQ(part, "\xC3\xA4");
    ref.CopyPart(part, -99, 2);
    EXPECT_EQ(part, "\xC3\xA4\"");
    ref.CopyPart(part, 1, 0);
    EXPECT_EQ(part, "");
    ref.BindText("frei");
    EXPECT_EQ(ref.Length(), 4);
    ref.CopyPart(part, 4, 1);
    EXPECT_EQ(part, "");
}

}  // namespace

}  // namespace ORV_UNITY_ID
