/*
 * Checks how a script's request travels from CmdHostCall through the current session to its host
 * and back. The request numbers are pinned first, then a recording host answers, refuses, throws
 * or leaves a foreign session current. The tests establish that unknown numbers never reach the
 * handler, that refusals become exceptions and that the calling session is current again after
 * each kind of return. CmdSessionScope sets up that current session, and its nesting is tested
 * last.
 */
#include "script/CmdRequest.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "script/CmdSession.h"

namespace ORV_UNITY_ID {

namespace {

TEST(CmdRequestType, NumbersAreShared)
{
    // Every type in order, numbered from 1; 4, 9 to 16, 19, 33 and 34 are no
    // requests (the tool buttons, the data sets, the windows, the event
    // values and the clipboard's values are calls on the client's ports).
    const int32_t types[] = {
        CRQ_EXIT, CRQ_REPORTERROR, CRQ_EXEC, 0, CRQ_QUIT, CRQ_ECHO, CRQ_CLEAR, CRQ_MSGBOX,
        0, 0, 0, 0, 0, 0, 0, 0,
        CRQ_WINDOWKIND, CRQ_TEXTIO, 0, CRQ_PAUSE, CRQ_INPUTNUMBERS, CRQ_INPUTARRAY, CRQ_INPUTSET,
        CRQ_INPUTTEXT, CRQ_SELECTEDFILE, CRQ_SELECTEDCOUNT, CRQ_SELECTFILES, CRQ_PRINT, CRQ_PRINTARRAY,
        CRQ_OPENDLG, CRQ_SAVEDLG, CRQ_PIPEDLG, 0, 0, CRQ_IF, CRQ_ELSIF, CRQ_ELSE, CRQ_WHILE,
        CRQ_DO, CRQ_BREAK, CRQ_CONTINUE, CRQ_FOREACH, CRQ_FORRGB, CRQ_FILEINFO,
    };
    // Entry i must hold the number i + 1, so inserting or moving a type shifts the later ones and
    // fails here; the zeros only keep the gaps in place.
    for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i) {
        if (types[i] != 0) {
            EXPECT_EQ(types[i], int32_t(i + 1));
        }
    }
    EXPECT_EQ(sizeof types / sizeof types[0], size_t(kCmdRequestTypeCount));
    EXPECT_EQ(CRQ_FILEINFO, kCmdRequestTypeCount);
    EXPECT_FALSE(CmdIsRequestType(0));
    EXPECT_TRUE(CmdIsRequestType(1));
    EXPECT_TRUE(CmdIsRequestType(44));
    EXPECT_FALSE(CmdIsRequestType(45));
}

// A host that answers every known request with status 7, except CRQ_EXEC,
// which it does not serve, and CRQ_PAUSE, for which it runs a nested program.
class RecordingHost : public CmdHost {
public:
    // Counts only requests that got as far as HandleRequest, so 0 proves that Serve turned them
    // away beforehand.
    int calls = 0;
    CmdSession* seenSession = nullptr;

protected:
    void HandleRequest(CmdRequest& r) override
    {
        ++calls;
        seenSession = CmdSession::Current();
        if (r.type == CRQ_EXEC) {
            // The same pair of -1 that Serve returns for an unknown type; CmdHostCall answers it
            // with an exception.
            r.type = -1;
            r.status = -1;
        } else if (r.type == CRQ_PAUSE) {
            // This session is destroyed at the end of the branch while still set as current, so
            // the caller has to put its own session back before anything uses the pointer.
            CmdSession nested(nullptr, "nested");
            CmdSession::SetCurrent(&nested);  // left set on purpose
            r.status = 1;
        } else if (r.type == CRQ_MSGBOX) {
            throw MathError("Abbruch");
        } else {
            r.status = 7;
        }
    }
};

TEST(CmdHost, UnknownTypesComeBackAsMinusOne)
{
    RecordingHost host;
    // The values lie on both sides of the valid range 1 to 44, with 0 and 45 directly at its
    // edges.
    for (int32_t type : {0, -3, 45, 1000}) {
        CmdRequest r;
        r.type = type;
        // A starting value other than -1 shows that Serve itself overwrites the status.
        r.status = 5;
        host.Serve(r);
        EXPECT_EQ(r.type, -1);
        EXPECT_EQ(r.status, -1);
    }
    EXPECT_EQ(host.calls, 0);
}

TEST(CmdHostCall, WithoutHostIsRefused)
{
    CmdRequest r;
    r.type = CRQ_ECHO;
    try {
        CmdHostCall(r);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Diese Funktion ist hier nicht erlaubt!");
    }
    // The second half repeats the refusal with a session that is current but has no host; the
    // first half had no session at all.
    CmdSession session(nullptr, "x");
    CmdSessionScope scope(&session);
    EXPECT_THROW(CmdHostCall(r), AnyError);
    EXPECT_THROW(CmdRequireHost(), AnyError);
}

TEST(CmdHostCall, AnswersAndRefusals)
{
    RecordingHost host;
    CmdSession session(nullptr, "x");
    session.SetHost(&host);
    // Declared after the session and the host, so it is destroyed first and the current pointer
    // never outlives what it points to.
    CmdSessionScope scope(&session);
    EXPECT_EQ(CmdHostRequest(CRQ_CLEAR), 7);
    EXPECT_EQ(host.seenSession, &session);
    try {
        CmdHostRequest(CRQ_EXEC);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
    }
    CmdRequest unknown;
    unknown.type = 77;
    EXPECT_THROW(CmdHostCall(unknown), AnyError);
}

TEST(CmdHostCall, RestoresTheRunningSession)
{
    RecordingHost host;
    CmdSession session(nullptr, "x");
    session.SetHost(&host);
    CmdSessionScope scope(&session);
    EXPECT_EQ(CmdHostRequest(CRQ_PAUSE), 1);
    EXPECT_EQ(CmdSession::Current(), &session);
    // The host's exception arrives with its own type, and the session must be restored on this
    // path as well as on a normal return.
    EXPECT_THROW(CmdHostRequest(CRQ_MSGBOX), MathError);
    EXPECT_EQ(CmdSession::Current(), &session);
}

TEST(CmdSession, ScopesNestAndTextIsReplaced)
{
    CmdSession outer(nullptr, "aussen");
    {
        CmdSessionScope a(&outer);
        EXPECT_STREQ(CmdSession::CurrentText(), "aussen");
        const char* previous = outer.SetText("innen");
        EXPECT_STREQ(previous, "aussen");
        CmdSession inner(nullptr, "zwei");
        {
            CmdSessionScope b(&inner);
            EXPECT_STREQ(CmdSession::CurrentText(), "zwei");
        }
        EXPECT_EQ(CmdSession::Current(), &outer);
        // The new text belongs to the outer session itself, so it is still there when the inner
        // scope ends.
        EXPECT_STREQ(CmdSession::CurrentText(), "innen");
    }
    EXPECT_EQ(CmdSession::Current(), nullptr);
    EXPECT_EQ(CmdSession::CurrentText(), nullptr);
}

}  // namespace

}  // namespace ORV_UNITY_ID
