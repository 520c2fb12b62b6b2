// Every built-in that reaches an image window, run against a fake
// ImageWindowPort found in a WindowRegistry that the host's ports hand out:
// the typed call each one makes and the answer it returns, the wrong handle
// kind refused before any call, a closed window or one of another kind
// answered 0 without a call, and what the window throws reported through it.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "base/Arry.h"
#include "imagedoc/ImageScriptRequests.h"
#include "script/CmdBuiltins.h"
#include "script/CmdImageRecords.h"
#include "script/CmdHost.h"
#include "script/WindowRegistry.h"
#include "support/FakeImagePort.h"
#include "support/RegistryCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// Runs small command programs against two recording image ports and compares the call text each
// port logged with the value the program answers. A handle variable carries a kind and a window
// id: the kind is checked first, then the id is looked up in the host's registry, and only then is
// a port called. The tests stop this path at each stage, with a wrong kind, an id without an image
// port, and a port that throws. One table of programs serves both the successful run and the run
// without a window, so a new row has to suit both.
constexpr int32_t kImageId = 20303;
constexpr int32_t kOtherImageId = 20304;
// Registered without a port, so the id exists but looking it up as an image window fails with
// WrongKind.
constexpr int32_t kPlotId = 15303;
const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

using image_fake::FakeImagePort;

using RegistryHost = window_fake::RegistryCmdHost;

using window_fake::SetHandleVariable;

// Registers two image windows and one window of another kind, each with a handle variable of its
// own.
class ImageWindowBuiltins : public testing::Test {
protected:
    ImageWindowBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        // The variables belong to the interpreter and not to this context, which is why the
        // destructor has to clear them.
        SetHandleVariable("IMG", CmdValueKind::ImageWindow, kImageId);
        SetHandleVariable("IMG2", CmdValueKind::ImageWindow, kOtherImageId);
        SetHandleVariable("PL", CmdValueKind::Plot, kPlotId);
        other.name = "second";
        host.windows.AddImageWindow(kImageId, port);
        host.windows.AddImageWindow(kOtherImageId, other);
        host.windows.AddWindow(kPlotId);
    }
    ~ImageWindowBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    RegistryHost host;
    FakeImagePort port;
    FakeImagePort other;
};

// One row of the table. An empty values list means that the number is compared; otherwise just the
// array is.
struct PortCase {
    const char* program;
    const char* call;             // the one call the port sees
    double number;                // the program's value (ignored with values)
    std::vector<double> values;   // an array result
};

// The call texts show how arguments are translated. Omitted ones become defaults, such as -1 in
// VIEW. File filters count from 1 in the program and from 0 at the port: OPENIMG with 3 passes 2,
// and without the argument 0. SETRANGE reorders its limits, so 10, 20, 30, 40 arrive as 10 30 20
// 40. The last argument of VIEW moves up 16 bits, 2 becoming 131072, and SAVEIMG adds .bmp to a
// bare name. The first "IMG" in each row must be the handle, because another test replaces it.
const PortCase kCases[] = {
    {"IMG.FINDSTARS(0x48, 50, , , 3.5)", "FindStars 72 50 1 8 3.5 0 2 0", 0, {7, 8}},
    {"IMG.ADDSTARS(MATRIX(2, 1, 2, 3, 4), 2, , -6)", "AddStars 4 2 1 -6", 1, {}},
    {"IMG.SETGRADATION(VECTOR(0, 0.5, 1), VECTOR(0, 0.7, 1))", "SetGradation 3 3", 1, {}},
    {"IMG.SETGRADATION()", "SetGradation off", 1, {}},
    {"MATCHSTARS(IMG, MATRIX(17, VECTOR(3)), 2, 3, 4.5)", "MatchStars 17 master 2 3 4.5", 0, {1, 2, 3}},
    {"MAPIMAGE(IMG, VECTOR(1, 0, 0, 1), 3, 1)", "MapImage 4 own 3 1", 0, {}},
    {"IMG.SETRANGE(2, 1, 10, 20, 30, 40)", "SetRange 2 31 1 10 30 20 40", 0, {}},
    {"IMG.SETRANGE(MATRIX(4, 1, 2, 3, 4), 1)", "SetRange -2 1 1 regions 4", 0, {}},
    {"IMG.SETAXIS(1, , 0, 10, 2)", "SetRange 1 14 0 0 10 -2 0", 0, {}},
    {"DIM(IMG, 10, 20)", "NewImage 10 20", 0, {}},
    {"VIEW(IMG, 2, 1, , 0)", "SetView 2 1 -1 0 0", 1, {}},
    {"VIEW(IMG, 0, , 3, , 2)", "SetView 0 -1 3 -1 131072", 1, {}},
    {"IMG.GETINFO(3, 2)", "Information 3 2", 42, {}},
    {"IMG.GETINFO(10)", "RegionInfo", 0, {1}},
    {"IMG.GETDATA(0x21, 4)", "GetData 33 4", 0, {5}},
    {"IMG.SETDATA(VECTOR(1, 2), 0x200)", "SetData 512", 1, {}},
    {"IMG.SETDATA(7)", "SetData 65536", 1, {}},
    {"IMG.SETDATA(DS(2), 1)", "ShowDataSet 1", 1, {}},
    {"IMG.OPEN(\"a.ipr\", 2)", "OpenProcessing a.ipr 1", 1, {}},
    {"IMG.OPENIMG(\"bild\", 3, 9)", "OpenImage bild 2 9", 1, {}},
    {"IMG.OPENIMG(\"bild.tif\")", "OpenImage bild.tif 0 0", 1, {}},
    {"IMG.SAVE()", "SaveProcessing ", 1, {}},
    {"IMG.SAVEAS(\"neu.ipr\")", "SaveProcessing neu.ipr", 1, {}},
    {"IMG.SAVEIMG(\"b\", 1, 2, 3)", "SaveImage b.bmp 1 2 3", 1, {}},
    {"IMG.SETDIRTY(0)", "SetModified 0", 1, {}},
    {"IMG.ISDIRTY()", "IsModified", 1, {}},
    {"IMG.SETFILENAME(\"p.ipr\")", "SetProcessingFile p.ipr", 1, {}},
    {"COPY(IMG, 5)", "CopyToClipboard 5", 1, {}},
    {"PASTE(IMG)", "Paste", 52, {}},
};

}  // namespace

TEST_F(ImageWindowBuiltins, EachBuiltinMakesItsOneTypedCallOnThePort)
{
    for (const PortCase& c : kCases) {
        SCOPED_TRACE(c.program);
        // The log is compared as a whole, so a call left over from the previous row would fail
        // this one.
        port.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
        // An array answer has no number worth comparing, so rows with values skip that check.
        if (c.values.empty()) {
            EXPECT_EQ(v.number, c.number);
        } else {
            EXPECT_EQ(v.values, c.values);
        }
    }
}

TEST_F(ImageWindowBuiltins, TextAnswersReachTheProgramAndAClosedWindowAnswersNone)
{
    struct TextCase {
        const char* program;
        const char* call;
        const char* text;
    };
    const TextCase cases[] = {
        {"IMG.GETCMNT()", "Description", "Beschreibung"},
        {"IMG.GETFILENAME()", "ProcessingFile", "p.ipr"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(v.text, c.text);
    }
    // A closed window answers the empty text.
    host.windows.Remove(kImageId);
    port.calls.clear();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " closed");
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.text, "");
    }
    // Checked once after the loop, since the log was cleared before it and must stay empty for all
    // rows.
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(ImageWindowBuiltins, CopyIntoAnotherWindowGoesToThatWindowsPort)
{
    // The target window does the work and is handed the source: the call is logged by the second
    // port and names the first.
    ASSERT_EQ(Run("COPY(IMG, IMG2)").error, "");
    EXPECT_TRUE(port.calls.empty());
    EXPECT_EQ(other.calls, std::vector<std::string>{"TakeStateFrom first"});

    other.calls.clear();
    // With the target gone the copy does nothing and raises no error, unlike a copy whose source
    // is gone.
    host.windows.Remove(kOtherImageId);
    ASSERT_EQ(Run("COPY(IMG, IMG2)").error, "");
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(ImageWindowBuiltins, AWrongHandleKindIsRefusedBeforeAnyCall)
{
    // PL is a plot handle, so its kind alone refuses the program, even as the target of COPY. This
    // raises an error text, whereas a handle of the right kind without a window quietly answers 0.
    for (const char* program : {"PL.FINDSTARS()", "PL.ADDSTARS(MATRIX(2, 1, 2))", "PL.SETRANGE(1)",
                                "PL.SAVEIMG(\"b\")", "COPY(IMG, PL)"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(Run(program).error, kWrongType);
    }
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(ImageWindowBuiltins, AClosedWindowOrOneOfAnotherKindAnswersZeroWithoutACall)
{
    host.windows.Remove(kImageId);
    // The kind is right but the id belongs to the plot window, so the program passes the kind
    // check and fails in the registry lookup.
    SetHandleVariable("PLIMG", CmdValueKind::ImageWindow, kPlotId);
    for (const char* handle : {"IMG", "PLIMG"}) {
        for (const PortCase& c : kCases) {
            std::string program = c.program;
            // Only the first "IMG" is replaced; in IMG.OPENIMG the one inside the command name
            // must survive.
            program.replace(program.find("IMG"), 3, handle);
            SCOPED_TRACE(program);
            const CmdProgramValue v = Run(program);
            // A window that is not there cannot be copied, as a plot.
            if (program.rfind("COPY(", 0) == 0) {
                // COPY is the one built-in of the table that raises an error here, so its row
                // leaves before the checks for an empty answer.
                EXPECT_EQ(v.error, "Dieser Datentyp kann nicht kopiert werden!");
                continue;
            }
            ASSERT_EQ(v.error, "");
            EXPECT_TRUE(v.values.empty());
            // For PASTE only the absence of an error and of an array is checked, not the number.
            if (program.rfind("PASTE", 0) != 0) {
                EXPECT_EQ(v.number, 0);
            }
        }
    }
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST(WindowRegistry, AnswersThePortOrWhyThereIsNone)
{
    WindowRegistry windows;
    FakeImagePort port;
    windows.AddImageWindow(kImageId, port);
    windows.AddWindow(kPlotId);
    EXPECT_EQ(windows.ImageWindow(kImageId).port, &port);
    EXPECT_EQ(windows.ImageWindow(kImageId).error, WindowLookupError::None);
    EXPECT_EQ(windows.ImageWindow(kPlotId).port, nullptr);
    EXPECT_EQ(windows.ImageWindow(kPlotId).error, WindowLookupError::WrongKind);
    // This id was never added, and a removed one answers the same below: the registry does not
    // tell the two apart.
    EXPECT_EQ(windows.ImageWindow(kOtherImageId).error, WindowLookupError::NoSuchWindow);
    windows.Remove(kImageId);
    EXPECT_FALSE(windows.ImageWindow(kImageId));
    EXPECT_EQ(windows.ImageWindow(kImageId).error, WindowLookupError::NoSuchWindow);
}

TEST_F(ImageWindowBuiltins, WhatTheWindowThrowsIsReportedThroughItAndAnswersZero)
{
    // Both overrides throw before anything is logged, so ReportError is the only entry expected.
    // The other methods keep the recording behaviour.
    struct ThrowingPort : FakeImagePort {
        bool FindStars(Arry&, const StarSearch&) override { throw std::runtime_error("kaputt"); }
        int32_t SetData(const ImageDataChange&) override { throw std::runtime_error("kaputt"); }
    } throwing;
    // The same id is registered again with the throwing port, so the variable IMG now reaches that
    // one.
    host.windows.Remove(kImageId);
    host.windows.AddImageWindow(kImageId, throwing);
    for (const char* program : {"IMG.FINDSTARS()", "IMG.SETDATA(7)"}) {
        SCOPED_TRACE(program);
        throwing.calls.clear();
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 0);
        EXPECT_TRUE(v.values.empty());
        EXPECT_EQ(throwing.calls, std::vector<std::string>{"ReportError"});
    }
}

}  // namespace ORV_UNITY_ID
