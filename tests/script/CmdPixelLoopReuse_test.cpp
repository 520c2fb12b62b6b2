// The pixel loops reuse the loop variable's block from channel to channel:
// the channels come out as the extraction of a copy gives them, for 8-bit
// and 16-bit pictures and the grey value, a block that an element reference
// of the body still points into is kept, and a variable sharing its block
// with another array leaves that array alone.
#include "script/CmdPixelLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "script/CmdColorChannels.h"
#include "script/CmdRequest.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// Runs the body once per channel and records what the variable held then.
class RecordingLoopHost : public CmdHost {
public:
    const char* body = "";
    int32_t variableRow = 0;
    std::vector<std::vector<double>> loaded;

protected:
    void HandleRequest(CmdRequest& request) override
    {
        if (request.type != CRQ_FORRGB)
            return;
        auto* state = static_cast<CmdPixelLoopState*>(request.argA.ptr);
        do {
            loaded.push_back(ValuesOf(*CmdSymbolTable::Global().Row(variableRow).value.ArrayPtr()));
            CmdRunText(body, nullptr, nullptr, true);
            state->Store();
        } while (state->Next() && (state->Load(), true));
        request.status = 1;
    }
};

int32_t Row(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return CmdSymbolLookup(name, s.uis, s.uie);
}

Arry& ArrayOf(const char* name)
{
    return *CmdSymbolTable::Global().Row(Row(name)).value.ArrayPtr();
}

}  // namespace

TEST(CmdPixelLoopReuse, EachChannelIsWhatTheExtractionOfACopyGives)
{
    struct Case {
        const char* loop;
        std::vector<double> picture;
        bool sixteen;
        int channels;
    };
    const double c8a = double(1 | 2 << 8 | 3 << 16);
    const double c8b = double(200 | 100 << 8 | 50 << 16 | 7 << 24);
    const Case cases[] = {
        {"P.FORRGB(V, CNT)", {c8a, c8b, 0}, false, 3},
        {"P.FORRGBA(V, CNT)", {c8a, c8b, 0}, false, 4},
        {"P.FORRGB16(V, CNT)", {Colour16(1, 2, 3), Colour16(65535, 0, 40000), Colour16(7, 8, 9)}, true, 3},
    };
    for (const Case& c : cases) {
        CmdRunText("VAR P, V, CNT", nullptr, nullptr, false);
        CmdRunText("DIM(P, 3)", nullptr, nullptr, false);
        // The variable holds a block of the picture's shape before the loop.
        CmdRunText("DIM(V, 3)", nullptr, nullptr, false);
        ArrayOf("P").CopyValues(DoublesOf(c.picture));
        RecordingLoopHost host;
        host.body = "V += 0";
        host.variableRow = Row("V");
        std::string message;
        ASSERT_EQ(CmdRunText(c.loop, nullptr, &host, false, &message), CMD_RUN_OK) << message;
        ASSERT_EQ(static_cast<int>(host.loaded.size()), c.channels) << c.loop;
        for (int ch = 0; ch < c.channels; ++ch) {
            Arry expected = DoublesOf(c.picture);
            if (c.sixteen)
                ExtractRgb16Channel(expected, ch);
            else
                ExtractRgbChannel(expected, ch);
            EXPECT_EQ(host.loaded[static_cast<size_t>(ch)], ValuesOf(expected)) << c.loop << " channel " << ch;
        }
        CmdClearAll();
    }
}

TEST(CmdPixelLoopReuse, AReferencedElementKeepsItsBlock)
{
    CmdRunText("VAR P, V, RES", nullptr, nullptr, false);
    CmdRunText("DIM(P, 3), DIM(V, 3), V += 7", nullptr, nullptr, false);
    RecordingLoopHost host;
    host.body = "V += 1";
    host.variableRow = Row("V");
    std::string message;
    // V[0] is taken before the loop loads its channels into V.
    ASSERT_EQ(CmdRunText("RES = MAX(DIMS(P.FORRGB(V)), V[0])", nullptr, &host, false, &message), CMD_RUN_OK)
        << message;
    EXPECT_EQ(*CmdSymbolTable::Global().Row(Row("RES")).value.OwnNumber(), 7);
    EXPECT_EQ(host.loaded.size(), 3u);
    CmdClearAll();
}

TEST(CmdPixelLoopReuse, ABlockSharedWithAnotherArrayIsNotWrittenInto)
{
    Arry picture = DoublesOf({double(10 | 20 << 8 | 30 << 16), double(1 | 2 << 8 | 3 << 16)});
    Arry target = DoublesOf({0, 0});
    Arry twin;
    const int32_t two = 2;
    twin.InitSharedN(target, ArryElemType::Double, 1, &two);
    EXPECT_FALSE(CopyRgbChannelInto(target, picture, 1, false));
    EXPECT_EQ(ValuesOf(twin), (std::vector<double>{0, 0}));
    Arry own;
    own.Init1D(ArryElemType::Double, 2);
    ASSERT_TRUE(CopyRgbChannelInto(own, picture, 1, false));
    EXPECT_EQ(ValuesOf(own), (std::vector<double>{20, 2}));
    Arry other;
    other.Init1D(ArryElemType::Double, 3);
    EXPECT_FALSE(CopyRgbChannelInto(other, picture, 1, false)) << "another shape";
}

}  // namespace ORV_UNITY_ID
