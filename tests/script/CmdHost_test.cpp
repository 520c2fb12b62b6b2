/*
 * Checks how a command program's requests travel from the current session to its host and back. A
 * plain host answers each request by throwing, while RecordingHost overrides three of them so that
 * answers, errors and a changed session can be seen. CmdOnHost needs a current session with a host
 * set; it passes on the host's answer or exception and puts the earlier session back either way.
 * The tests share that current session through CmdSessionScope, so scopes must end in reverse
 * order of their creation.
 */
#include "script/CmdHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/NewStr.h"
#include "script/CmdFileOps.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"

namespace ORV_UNITY_ID {

namespace {

// A host that answers CLS with 7, runs a nested program for PAUSE (and
// leaves it running), fails in its message box and serves nothing else.
class RecordingHost : public CmdHost {
public:
    // Counts Clear and Pause together; MessageBox throws without counting.
    int calls = 0;
    CmdSession* seenSession = nullptr;

    int32_t Clear() override
    {
        ++calls;
        seenSession = CmdSession::Current();
        return 7;
    }
    int32_t Pause(int32_t) override
    {
        ++calls;
        CmdSession nested(nullptr, "nested");
        // The nested session ends with this method while it is still the current one, so the
        // caller has to put its own session back before anyone reads the pointer.
        CmdSession::SetCurrent(&nested);  // left set on purpose
        return 1;
    }
    int32_t MessageBox(const CmdMessageBoxForm&) override { throw MathError("Abbruch"); }
};

TEST(CmdHost, RequestsItDoesNotServeAreNotAvailable)
{
    // Every request of a host that serves none, called as a built-in calls
    // it; the error report alone is quietly dropped.
    CmdHost host;
    std::string text;
    NewStr name;
    Arry array;
    // The lambdas take text, name and array by reference, so a request that wrote something before
    // refusing would show up after the loop.
    const std::vector<std::function<void()>> calls = {
        [&] { host.Exit(); },
        [&] { host.Quit(); },
        [&] { host.Exec(CmdExecForm{}); },
        [&] { host.LoadCommandText("a.qcm", text); },
        [&] { host.Echo(-1); },
        [&] { host.Clear(); },
        [&] { host.Print("x"); },
        [&] { host.PrintArray(array, nullptr); },
        [&] { host.Pause(0); },
        [&] { host.MessageBox(CmdMessageBoxForm{}); },
        [&] { host.InputNumbers(CmdInputForm{}, {}); },
        [&] { host.InputText(CmdInputForm{}, text); },
        [&] { host.InputArray(CmdInputForm{}, array); },
        [&] { host.InputSet(CmdInputForm{}, 0); },
        [&] { host.FileDialog(CmdFileDialogForm{}, text); },
        [&] { host.WindowKindOffset(15301); },
        [&] { host.SelectedFile(0, text); },
        [&] { host.SelectedCount(); },
        [&] { host.SelectFiles(std::string(2, '\0')); },
        [&] { host.FileInfo(name, 3, nullptr); },
        [&] { host.ReadText(CMD_TEXT_READ_LINES, "a.txt", nullptr, text); },
        [&] { host.WriteText(CMD_TEXT_SAVE, "a.txt", "x", 0); },
        [&] { host.Block(CmdBlockStatement::If, true); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            // A non-fatal failure lets the loop go on to the remaining requests; the traced index
            // tells which entry was served.
            ADD_FAILURE() << "served";
        } catch (const AnyError& e) {
            EXPECT_STREQ(e.What(), "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
        }
    }
    EXPECT_NO_THROW(host.ReportError("Fehler"));
    EXPECT_TRUE(text.empty());
}

TEST(CmdOnHost, WithoutHostIsRefused)
{
    try {
        // No session is current here. The message differs from that of a host which merely does
        // not serve the request.
        CmdOnHost([](CmdHost& host) { return host.Echo(-1); });
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Diese Funktion ist hier nicht erlaubt!");
    }
    // A current session without a host is refused just like no session at all.
    CmdSession session(nullptr, "x");
    CmdSessionScope scope(&session);
    EXPECT_THROW(CmdOnHost([](CmdHost& host) { return host.Echo(-1); }), AnyError);
    EXPECT_THROW(CmdRequireHost(), AnyError);
}

TEST(CmdOnHost, AnswersAndRefusals)
{
    RecordingHost host;
    CmdSession session(nullptr, "x");
    session.SetHost(&host);
    CmdSessionScope scope(&session);
    EXPECT_EQ(CmdOnHost([](CmdHost& h) { return h.Clear(); }), 7);
    EXPECT_EQ(host.seenSession, &session);
    try {
        CmdOnHost([](CmdHost& h) { return h.Exec(CmdExecForm{}); });
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
    }
    // The built-ins reach the host the same way.
    EXPECT_EQ(CmdRunText("CLS", nullptr, &host, false), CMD_RUN_OK);
    // One Clear came through CmdOnHost and one through the CLS program, which got the host as an
    // argument.
    EXPECT_EQ(host.calls, 2);
}

TEST(CmdOnHost, RestoresTheRunningSession)
{
    RecordingHost host;
    CmdSession session(nullptr, "x");
    session.SetHost(&host);
    CmdSessionScope scope(&session);
    EXPECT_EQ(CmdOnHost([](CmdHost& h) { return h.Pause(5); }), 1);
    EXPECT_EQ(CmdSession::Current(), &session);
    // The exception keeps its type MathError on the way out, and the session must be back on this
    // path too.
    EXPECT_THROW(CmdOnHost([](CmdHost& h) { return h.MessageBox(CmdMessageBoxForm{}); }), MathError);
    EXPECT_EQ(CmdSession::Current(), &session);
}

TEST(CmdSession, ScopesNestAndTextIsReplaced)
{
    CmdSession outer(nullptr, "aussen");
    {
        CmdSessionScope a(&outer);
        EXPECT_STREQ(CmdSession::CurrentText(), "aussen");
        // SetText hands back the replaced text, which must still be readable after the change.
        const char* previous = outer.SetText("innen");
        EXPECT_STREQ(previous, "aussen");
        CmdSession inner(nullptr, "zwei");
        {
            CmdSessionScope b(&inner);
            EXPECT_STREQ(CmdSession::CurrentText(), "zwei");
        }
        EXPECT_EQ(CmdSession::Current(), &outer);
        EXPECT_STREQ(CmdSession::CurrentText(), "innen");
    }
    EXPECT_EQ(CmdSession::Current(), nullptr);
    EXPECT_EQ(CmdSession::CurrentText(), nullptr);
}

}  // namespace

}  // namespace ORV_UNITY_ID
