/*
 * Checks how packed colour pixels are split into channels, changed one channel at a time and put
 * back together. Some tests call the channel functions directly on small arrays of doubles. The
 * others run command texts whose FORRGB-style calls reach a fake host, which runs a body once per
 * channel and notes what it saw. Variables live in one global symbol table, so a loop test
 * declares them, looks up the rows the host has to read before the loop starts, and clears the
 * table at its end.
 */
#include "script/CmdPixelLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "script/CmdColorChannels.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// Comparing bit patterns is stricter than ==: 0 and -0 differ, while a NaN matches its own
// pattern. memcpy reads the bits without breaking the aliasing rules.
uint64_t BitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Extraction overwrites the array with the channel's values. The first pixel has the bits
// 0xFF1E140A, which is -14806006 as a signed number, yet channel 3 must come out as 255 and not
// sign-extended. Channel -1 is grey, where three equal channels of 100 give 99.999 rather than
// 100.
TEST(CmdColorChannels, ExtractsChannelsAndGrey)
{
    // R 10, G 20, B 30, alpha 255: a negative number.
    const double colour = double(int32_t(10u | 20u << 8 | 30u << 16 | 255u << 24));
    Arry a = DoublesOf({colour, colour, colour});
    ExtractRgbChannel(a, 3);
    EXPECT_EQ(ValuesOf(a)[0], 255);
    Arry grey = DoublesOf({double(100 | 100 << 8 | 100 << 16)});
    ExtractRgbChannel(grey, -1);
    EXPECT_DOUBLE_EQ(ValuesOf(grey)[0], 99.999);
    Arry wide = DoublesOf({Colour16(1, 2, 3)});
    ExtractRgb16Channel(wide, 3);
    EXPECT_EQ(ValuesOf(wide)[0], 0xBF8D);
}

TEST(CmdColorChannels, SettersClampAndKeepTheOtherChannels)
{
    // The pixel is 197121; writing 300 into channel 1 stores 255 there and gives 261889, with red
    // 1 and blue 3 kept.
    Arry target = DoublesOf({double(1 | 2 << 8 | 3 << 16)});
    SetRgbChannelFrom(target, DoublesOf({300}), 1);
    EXPECT_EQ(ValuesOf(target)[0], double(1 | 255 << 8 | 3 << 16));
    Arry wide = DoublesOf({Colour16(1, 2, 3, 9)});
    SetRgb16ChannelFrom(wide, DoublesOf({-5}), 0);
    EXPECT_EQ(BitsOf(ValuesOf(wide)[0]), BitsOf(Colour16(0, 2, 3, 9)));
    // Another shape: the black pixel with the channel set.
    Arry other = DoublesOf({0, 0});
    // Two target elements meet one source element, so the result takes the source's count, and
    // 70000 is limited to 65535.
    SetRgb16ChannelFrom(other, DoublesOf({70000}), 2);
    ASSERT_EQ(other.GetElemCount(), 1u);
    EXPECT_EQ(BitsOf(ValuesOf(other)[0]), BitsOf(Colour16(0, 0, 65535)));
    Arry scaled = DoublesOf({0, 0});
    SetRgbChannelFrom(scaled, DoublesOf({2}), 2);
    EXPECT_EQ(ValuesOf(scaled), std::vector<double>{2 * 65536.0});
}

// Serves the pixel loops as the command window's block machine does: the body is
// "add 1 to the variable", once per channel.
class LoopHost : public CmdHost {
public:
    std::vector<int> channels;
    std::vector<double> counters;
    // With a variable row: what the variable held at each pass.
    std::vector<std::vector<double>> loaded;
    const char* body = nullptr;

    // The state arrives with the first channel already loaded, which is why a pass runs before any
    // Load. Store has to come before Next, while the state still stands on the channel the body
    // changed. Load runs only when Next found another channel; the comma expression turns it into
    // a true condition. Since the body of a do loop runs at least once, an empty mask must be
    // dealt with before this call.
    int32_t ForRgb(CmdPixelLoopState& state) override
    {
        do {
            channels.push_back(state.Channel());
            if (variableRow > 0)
                loaded.push_back(ValuesOf(*CmdSymbolTable::Global().Row(variableRow).value.ArrayPtr()));
            CmdRunText(body, nullptr, nullptr, true);
            // Read after the body, so the entry is what the counter variable held at the end of
            // the pass. The row must hold a number, because the pointer is dereferenced unchecked.
            counters.push_back(*CmdSymbolTable::Global().Row(counterRow).value.OwnNumber());
            state.Store();
        } while (state.Next() && (state.Load(), true));
        return 1;
    }

public:
    int32_t counterRow = 0;
    // At 0 nothing goes into loaded; counterRow has no such switch and is read at every pass.
    int32_t variableRow = 0;
};

// The section bounds are fetched at each call, so the result fits the table as it stands now. A
// row number found before CmdClearAll must be looked up again afterwards.
int32_t Row(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return CmdSymbolLookup(name, s.uis, s.uie);
}

// Mask 5 has bits 0 and 2 set, so red and blue are visited and the counter holds 0 and 2, the
// channel numbers and not the pass count. Adding 10 turns the first pixel's 1, 2, 3, 4 into 11, 2,
// 13, 4, and the zero pixel into 10 | 10 << 16.
TEST(CmdPixelLoop, VisitsTheChannelsOfTheMask)
{
    CmdRunText("VAR P, V, CNT", nullptr, nullptr, false);
    CmdRunText("DIM(P, 2)", nullptr, nullptr, false);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const CmdValue& p = CmdSymbolTable::Global().Row(CmdSymbolLookup("P", s.uis, s.uie)).value;
    ASSERT_EQ(p.Kind(), CmdValueKind::ArrayVar);
    const double picture[2] = {double(1 | 2 << 8 | 3 << 16 | 4 << 24), 0};
    std::memcpy(p.ArrayPtr()->Data(), picture, sizeof picture);
    LoopHost host;
    host.body = "V += 10";
    host.counterRow = CmdSymbolLookup("CNT", s.uis, s.uie);
    std::string message;
    EXPECT_EQ(CmdRunText("P.FORRGBA(V, CNT, 5)", nullptr, &host, false, &message), CMD_RUN_OK) << message;
    EXPECT_EQ(host.channels, (std::vector<int>{0, 2}));
    EXPECT_EQ(host.counters, (std::vector<double>{0, 2}));
    EXPECT_EQ(ValuesOf(*p.ArrayPtr()), (std::vector<double>{double(11 | 2 << 8 | 13 << 16 | 4 << 24), 10 | 10 << 16}));
    // A literal 3 cannot take an array, so the loop is refused with a message.
    EXPECT_EQ(CmdRunText("P.FORRGB(3, CNT)", nullptr, &host, false, &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Die erste Variable muss ein Feld aufnehmen können!");
    // The host is used again and still lists 0 and 2; without the clear, the check that mask 0
    // makes no pass would fail.
    host.channels.clear();
    EXPECT_EQ(CmdRunText("P.FORRGB16(V, CNT, 0)", nullptr, &host, false), CMD_RUN_OK);
    EXPECT_TRUE(host.channels.empty());
    CmdClearAll();
}

TEST(CmdPixelLoop, BodyThatDropsTheVariableAndThePictureLeavesNothingDangling)
{
    CmdRunText("VAR P, V, CNT", nullptr, nullptr, false);
    CmdRunText("DIM(P, 3)", nullptr, nullptr, false);
    LoopHost host;
    // Each pass removes the variable, empties the picture and declares the variable anew, so Store
    // and the next Load meet neither of the arrays the loop began with. The three channels must be
    // visited all the same.
    host.body = "UNDEF V, DIM(P, 0), VAR V";
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    host.counterRow = CmdSymbolLookup("CNT", s.uis, s.uie);
    std::string message;
    EXPECT_EQ(CmdRunText("P.FORRGB(V, CNT)", nullptr, &host, false, &message), CMD_RUN_OK) << message;
    EXPECT_EQ(host.channels, (std::vector<int>{0, 1, 2}));
    CmdClearAll();
}

TEST(CmdPixelLoop, ElementOfTheVariableOutlivesTheLoad)
{
    CmdRunText("VAR P, V, RES", nullptr, nullptr, false);
    CmdRunText("DIM(P, 3), DIM(V, 1), V += 7", nullptr, nullptr, false);
    LoopHost host;
    host.body = "DIM(V, 50)";
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    host.counterRow = CmdSymbolLookup("RES", s.uis, s.uie);
    std::string message;
    // V[0] is taken first and refers into V's first block; loading the
    // channel and the body's DIM give V new blocks before MAX reads it.
    EXPECT_EQ(CmdRunText("RES += MAX(DIMS(P.FORRGB(V)), V[0])", nullptr, &host, false, &message), CMD_RUN_OK)
        << message;
    EXPECT_EQ(host.channels, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(*CmdSymbolTable::Global().Row(host.counterRow).value.OwnNumber(), 7);
    // Blocks kept alive for the reference to V[0] must have been released by the time the run is
    // over.
    EXPECT_EQ(CmdSession::RetiredCount(), 0);
    CmdClearAll();
}

// The loop variable's block takes each channel in turn: the channels come
// out as the extraction of a copy gives them, a block that an element
// reference still points into is kept, and a block shared with another array
// is not written into.
TEST(CmdPixelLoop, EachChannelHoldsThatChannelOfEveryPixel)
{
    // Each channel's values written out by hand: red, green, blue, alpha.
    struct Case {
        const char* loop;
        std::vector<double> picture;
        std::vector<std::vector<double>> channels;
    };
    // This pixel has no bits above blue, so its alpha reads 0 in the FORRGBA case, next to the 7
    // of the second pixel.
    const double c8a = double(1 | 2 << 8 | 3 << 16);
    const double c8b = double(200 | 100 << 8 | 50 << 16 | 7 << 24);
    const Case cases[] = {
        {"P.FORRGB(V, CNT)", {c8a, c8b, 0}, {{1, 200, 0}, {2, 100, 0}, {3, 50, 0}}},
        {"P.FORRGBA(V, CNT)", {c8a, c8b, 0}, {{1, 200, 0}, {2, 100, 0}, {3, 50, 0}, {0, 7, 0}}},
        {"P.FORRGB16(V, CNT)",
         {Colour16(1, 2, 3), Colour16(65535, 0, 40000), Colour16(7, 8, 9)},
         {{1, 65535, 7}, {2, 0, 8}, {3, 40000, 9}}},
    };
    for (const Case& c : cases) {
        CmdRunText("VAR P, V, CNT", nullptr, nullptr, false);
        CmdRunText("DIM(P, 3)", nullptr, nullptr, false);
        // The variable holds a block of the picture's shape before the loop.
        CmdRunText("DIM(V, 3)", nullptr, nullptr, false);
        (*CmdSymbolTable::Global().Row(Row("P")).value.ArrayPtr()).CopyValues(DoublesOf(c.picture));
        LoopHost host;
        // Adding 0 leaves the channel as loaded, so Store puts back the same values and later
        // channels come from an unchanged picture.
        host.body = "V += 0";
        host.variableRow = Row("V");
        host.counterRow = Row("CNT");
        std::string message;
        ASSERT_EQ(CmdRunText(c.loop, nullptr, &host, false, &message), CMD_RUN_OK) << message;
        EXPECT_EQ(host.loaded, c.channels) << c.loop;
        CmdClearAll();
    }
}

// Here V already has the picture's three elements, so its block would fit for loading in place.
// The reference to V[0] has to prevent that: MAX must still see the 7 from before the loop.
TEST(CmdPixelLoop, AReferencedElementKeepsItsBlock)
{
    CmdRunText("VAR P, V, RES", nullptr, nullptr, false);
    CmdRunText("DIM(P, 3), DIM(V, 3), V += 7", nullptr, nullptr, false);
    LoopHost host;
    host.body = "V += 1";
    host.variableRow = Row("V");
    host.counterRow = Row("RES");
    std::string message;
    // V[0] is taken before the loop loads its channels into V.
    ASSERT_EQ(CmdRunText("RES = MAX(DIMS(P.FORRGB(V)), V[0])", nullptr, &host, false, &message), CMD_RUN_OK)
        << message;
    EXPECT_EQ(*CmdSymbolTable::Global().Row(Row("RES")).value.OwnNumber(), 7);
    EXPECT_EQ(host.loaded.size(), 3u);
    CmdClearAll();
}

TEST(CmdPixelLoop, ABlockSharedWithAnotherArrayIsNotWrittenInto)
{
    Arry picture = DoublesOf({double(10 | 20 << 8 | 30 << 16), double(1 | 2 << 8 | 3 << 16)});
    Arry target = DoublesOf({0, 0});
    Arry twin;
    const int32_t two = 2;
    // twin now uses target's block, so a write into target would show up in twin. The copy must
    // return false and leave both zeros.
    twin.InitSharedN(target, ArryElemType::Double, 1, &two);
    EXPECT_FALSE(CopyRgbChannelInto(target, picture, 1, false));
    EXPECT_EQ(ValuesOf(twin), (std::vector<double>{0, 0}));
    Arry own;
    own.Init1D(ArryElemType::Double, 2);
    // An unshared block of two doubles fits the two pixels and takes their green values, 20 and 2.
    ASSERT_TRUE(CopyRgbChannelInto(own, picture, 1, false));
    EXPECT_EQ(ValuesOf(own), (std::vector<double>{20, 2}));
    Arry other;
    other.Init1D(ArryElemType::Double, 3);
    EXPECT_FALSE(CopyRgbChannelInto(other, picture, 1, false)) << "another shape";
}

}  // namespace

}  // namespace ORV_UNITY_ID
