// Image built-ins against a recording image window found in a registry, a
// recording opener, client port and host: the typed payloads of IMAGE,
// SETGRADATION, FINDSTARS, ADDSTARS, MATCHSTARS, MAPIMAGE (with a window or
// on arrays alone) and SETRANGE, the records of OPTICS, what the window
// writes into the result arrays, and the errors that stop a call before any.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/Arry.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/CmdHost.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "support/FakeClientPort.h"
#include "support/FakeImagePort.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// The registry entry and the variable IMG must both use this id, or calls on IMG would not find
// the recording port.
constexpr int32_t kImageId = 20303;

// Copies an array's values, turning null and an array without records into an empty vector. The
// two cases look alike afterwards, which is why SETGRADATION also notes whether its pointers were
// null.
std::vector<double> Values(const Arry* a)
{
    return a && a->RecordCount() > 0 ? ValuesOf(*a) : std::vector<double>{};
}

// One call as it reached the window's port, the opener or the host, its
// records copied out.
struct Seen {
    std::string call;  // the port's or opener's method; "request" at the host
    int32_t type = 0;
    int32_t operation = 0;
    int64_t id = 0;
    int64_t b = 0;
    int64_t c = 0;
    // These two flags carry meaning for SETGRADATION alone; other calls leave them at true.
    bool bNull = true;
    bool cNull = true;
    ImageWindowOpenForm open;
    std::vector<double> doubles;      // FINDSTARS, ADDSTARS
    std::vector<double> bArray;       // SETGRADATION, ADDSTARS
    std::vector<double> cArray;       // SETGRADATION levels, SETRANGE regions
    // The block is kept with its pointers as they came. Tests compare those pointers with null and
    // read the contents from the copied vectors below.
    CmdMatchStarsBlock match;
    std::vector<double> stars, reference, transform, source;
    CmdMapImageBlock map;
    CmdSetRangeRecord range;
    CmdSetRangeValues rangeValues;
};

// What the window writes into a result array, and what it answers.
struct WindowScript {
    // Shared by the window port, the opener, the client port and the host, so the calls stand in
    // one list in the order they arrived, whichever of them was asked.
    std::vector<Seen> seen;
    // Read as a success flag by FINDSTARS, MATCHSTARS and MAPIMAGE, and as the new window's id by
    // IMAGE. AddStars, SetGradation and SetRange return nothing and so ignore it.
    int32_t answer = 1;
    std::vector<double> fill;
    int32_t fillColumns = 1;

    void FillResult(Arry* result) const
    {
        // With nothing to write, the result array stays exactly as the built-in passed it in,
        // which is how a test plays a window that finds nothing.
        if (!result || fill.empty())
            return;
        // The number of values must be a multiple of fillColumns, since the division drops a
        // remainder. With 17 values and 17 columns the extents are {17, 1} and the rank is 2; with
        // 23 values and one column the pointer moves on to the second extent, giving a
        // one-dimensional array of 23.
        const int32_t extents[2] = {fillColumns, static_cast<int32_t>(fill.size()) / fillColumns};
        result->InitN(ArryElemType::Double, fillColumns > 1 ? 2 : 1, fillColumns > 1 ? extents : extents + 1);
        auto* p = reinterpret_cast<double*>(result->Data());
        for (size_t i = 0; i < fill.size(); ++i)
            p[i] = fill[i];
    }
    // A match or mapping seen as s, its result filled; the answer.
    bool Match(Seen s, const CmdMatchStarsBlock& block)
    {
        // The inputs are copied out during the call, before the result is filled, so the record
        // does not depend on how long the caller's arrays live.
        s.match = block;
        s.stars = Values(block.stars);
        s.reference = Values(block.reference);
        FillResult(block.result);
        seen.push_back(s);
        return answer != 0;
    }
    bool Map(Seen s, const CmdMapImageBlock& block)
    {
        // Works like Match: copy the block and its inputs, fill the result, record the call, then
        // turn the answer into success or failure.
        s.map = block;
        s.source = Values(block.source);
        s.transform = Values(block.transform);
        FillResult(block.result);
        seen.push_back(s);
        return answer != 0;
    }
};

// The image window's port: records each image call with its typed payload.
class RecordingImagePort : public image_fake::FakeImagePort {
public:
    explicit RecordingImagePort(WindowScript& script) : script_(script) {}

    bool FindStars(Arry& table, const StarSearch& search) override
    {
        Seen s = Call("FindStars");
        // The search values arrive as a plain run of doubles, so the tests can compare the whole
        // list with its defaults in one step.
        s.doubles.assign(search.values, search.values + kCmdFindStarsValues);
        // The table is filled whatever the answer is; a test of a failed search therefore has to
        // clear fill as well.
        script_.FillResult(&table);
        script_.seen.push_back(s);
        return script_.answer != 0;
    }
    void AddStars(const Arry& table, const StarPainting& p) override
    {
        Seen s = Call("AddStars");
        s.bArray = Values(&table);
        s.doubles = {p.colours, p.factor, p.size};
        script_.seen.push_back(s);
    }
    void SetGradation(const Arry* x, const Arry* y) override
    {
        Seen s = Call("SetGradation");
        // Values gives an empty vector for null, so the null check has to be recorded separately
        // to tell a missing curve from an empty one.
        s.bNull = x == nullptr;
        s.cNull = y == nullptr;
        s.bArray = Values(x);
        s.cArray = Values(y);
        script_.seen.push_back(s);
    }
    bool MatchStars(const CmdMatchStarsBlock& block) override { return script_.Match(Call("MatchStars"), block); }
    bool MapImage(const CmdMapImageBlock& block) override { return script_.Map(Call("MapImage"), block); }
    void SetRange(const CmdSetRangeRecord& record, const CmdSetRangeValues* values, const Arry* regions) override
    {
        Seen s = Call("SetRange");
        s.range = record;
        // The values may be null, in which case the record keeps what a new Seen starts with.
        if (values)
            s.rangeValues = *values;
        s.cArray = Values(regions);
        script_.seen.push_back(s);
    }

private:
    // Starts a record for a call on the window. The id is filled in here because the port's
    // methods do not receive it.
    Seen Call(const char* name) const
    {
        Seen s;
        s.call = name;
        s.id = kImageId;
        return s;
    }
    WindowScript& script_;
};

// The client's opener: IMAGE answers the script's answer as the window id.
class RecordingOpener : public CmdWindowOpener {
public:
    explicit RecordingOpener(WindowScript& script) : script_(script) {}
    int32_t OpenImageWindow(const ImageWindowOpenForm& form) override
    {
        Seen s;
        s.call = "OpenImageWindow";
        s.open = form;
        script_.seen.push_back(s);
        // The answer goes back as the window id, so a test sets host.answer to the id it expects
        // in the program's handle.
        return script_.answer;
    }

private:
    WindowScript& script_;
};

// The client's own port: MATCHSTARS and MAPIMAGE on arrays alone.
class RecordingClient : public client_fake::FakeClientPort {
public:
    explicit RecordingClient(WindowScript& script) : script_(script) {}
    bool MatchTables(const CmdMatchStarsBlock& block) override { return script_.Match(Named("MatchTables"), block); }
    bool MapArray(const CmdMapImageBlock& block) override { return script_.Map(Named("MapArray"), block); }

private:
    // Starts a record without a window id: it stays 0 for calls that work on arrays alone.
    static Seen Named(const char* call)
    {
        Seen s;
        s.call = call;
        return s;
    }
    WindowScript& script_;
};

// A host with the image window in its registry, the opener and the client's
// port; the requests that still reach the host (OPTICS) are recorded as
// they come.
class RecordingHost : public host_fake::RecordingCmdHost {
public:
    // Must stay the first member: the port, the opener, the client and the references below are
    // bound to it during construction, in the order of declaration.
    WindowScript script;
    WindowRegistry windows;
    RecordingImagePort port{script};
    RecordingOpener opener{script};
    RecordingClient client{script};
    std::vector<Seen>& seen = script.seen;
    // Hides the recording host's own answer: the window's and the host's are one.
    int32_t& answer = script.answer;
    std::vector<double>& fill = script.fill;
    int32_t& fillColumns = script.fillColumns;

    // Registers the port for every test; a test that needs a closed window removes the id again.
    RecordingHost() { windows.AddImageWindow(kImageId, port); }

    CmdPorts Ports() override
    {
        // Built anew for each request from pointers to this host's own members, so the host must
        // outlive the program it serves. A derived host can change single ports, as the test
        // without an opener does.
        CmdPorts ports;
        ports.windows = &windows;
        ports.opener = &opener;
        ports.client = &client;
        return ports;
    }

protected:
    // Records requests that reach the host itself into the same list. An empty list therefore
    // shows that neither a port nor the host was asked.
    int32_t Note(const std::string&) override
    {
        Seen s;
        s.call = "request";
        seen.push_back(s);
        return answer;
    }
};

void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    // A data set handle is declared as a NumberRef and takes its real kind from SetHandle in the
    // next step; other kinds are declared as they are.
    const int32_t row = CmdDeclareVariable(name, kind == CmdValueKind::DataSet ? CmdValueKind::NumberRef : kind);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class CmdImageBuiltins : public testing::Test {
protected:
    CmdImageBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("IMG", CmdValueKind::ImageWindow, kImageId);
        SetHandleVariable("PL", CmdValueKind::Plot, 15303);
    }
    // The variables live in the global symbol table, so they would carry over into the next test
    // if they were not cleared.
    ~CmdImageBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }
    // Gives the single recorded call. When nothing was recorded it returns an empty record, so the
    // comparisons that follow fail normally instead of reading from an empty list. Clear host.seen
    // before each further program in the same test.
    const Seen& Only()
    {
        EXPECT_EQ(host.seen.size(), 1u);
        static const Seen none;
        return host.seen.empty() ? none : host.seen.back();
    }

    TestDataSets sets;
    CmdContext context;
    RecordingHost host;
};

}  // namespace

// One IMAGE call with the form and value its opener should receive. The data set number is passed
// on counted from zero, so DS(2) gives 1, and a fraction is cut off, so 4.9 gives 4.
struct OpenCase {
    const char* program;
    int32_t form;
    int64_t value;
};

TEST_F(CmdImageBuiltins, ImageAsksTheOpenerWithItsFormAndOpticsAnswersItsIdItself)
{
    const OpenCase images[] = {
        {"IMAGE()", CMD_OPEN_NONE, 0},
        {"IMAGE(DS(2))", CMD_OPEN_DATASET, 1},
        {"IMAGE(4)", CMD_OPEN_NUMBER, 4},
        {"IMAGE(4.9)", CMD_OPEN_NUMBER, 4},
    };
    // An id other than that of the registered window, so the handle can only have come from the
    // opener's answer.
    host.answer = 20306;
    for (const OpenCase& c : images) {
        SCOPED_TRACE(c.program);
        host.seen.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(Only().call, "OpenImageWindow");
        EXPECT_EQ(Only().open.form, c.form);
        EXPECT_EQ(Only().open.value, c.value);
        EXPECT_EQ(v.handleNumber, 20306);
    }
    EXPECT_EQ(Run("IMAGE(4).GETTYPE()").number, 52);
    EXPECT_EQ(Run("OPTICS(2).GETTYPE()").number, 51);
    // The program makes no optics windows: OPTICS answers the id of window n
    // (0 outside the ids) without asking the client.
    host.seen.clear();
    // Window n has the id 5302 + n: OPTICS(2) gives 5304 and OPTICS(60233) gives 65535, the
    // highest id. One more would be 65536 and gives 0, as do a missing number, a text and -5302.
    const std::pair<const char*, int32_t> optics[] = {
        {"OPTICS(2)", 5304}, {"OPTICS()", 0}, {"OPTICS(\"Linse\")", 0}, {"OPTICS(-5302)", 0}, {"OPTICS(60233)", 65535},
        {"OPTICS(60234)", 0},
    };
    for (const auto& [program, id] : optics) {
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "") << program;
        EXPECT_EQ(v.handleNumber, id) << program;
    }
    EXPECT_TRUE(host.seen.empty());
    // A text is refused before the opener is asked, so the list of calls stays empty.
    EXPECT_EQ(Run("IMAGE(\"a\")").error, "Diese Funktion benötigt einen skalaren Parameter!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, ImageWithoutAnOpenerMakesNoWindow)
{
    // Takes away the opener alone and keeps the other ports, so the zero handle can have no other
    // cause.
    struct NoOpenerHost : RecordingHost {
        CmdPorts Ports() override
        {
            CmdPorts ports = RecordingHost::Ports();
            ports.opener = nullptr;
            return ports;
        }
    } bare;
    const CmdProgramValue v = CmdEvalProgram("IMAGE()", &context, &bare);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.handleNumber, 0);
    // The request is not passed to the host in place of the missing opener, and the program still
    // ends without an error.
    EXPECT_TRUE(bare.seen.empty());
}

TEST_F(CmdImageBuiltins, FindStarsSendsItsDefaultsAndReturnsTheWindowsTable)
{
    // Seventeen values in 17 columns make one star, so the program's table has the extents 17 and
    // 1.
    host.fill = {10, 20, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    host.fillColumns = 17;
    CmdProgramValue v = Run("IMG.FINDSTARS()");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().call, "FindStars");
    EXPECT_EQ(Only().doubles, (std::vector<double>{0, 1000000, 1, 8, 2, 0, 2, 0}));
    EXPECT_EQ(v.values, host.fill);
    EXPECT_EQ(v.counts, (std::vector<int32_t>{17, 1}));

    host.seen.clear();
    host.fill.clear();
    // An answer of 0 is a failed search. It is no program error: the built-in returns an empty
    // table and leaves the error text empty.
    host.answer = 0;
    v = Run("IMG.FINDSTARS(0x48, 50, , , 3.5)");
    ASSERT_EQ(v.error, "");
    // Given arguments replace the defaults at their own position. 0x48 and 50 take the first two
    // places, the two blanks keep 1 and 8, and 3.5 replaces the 2 in fifth place.
    EXPECT_EQ(Only().doubles, (std::vector<double>{0x48, 50, 1, 8, 3.5, 0, 2, 0}));
    EXPECT_TRUE(v.values.empty());  // a failed detection leaves the table empty

    host.seen.clear();
    // A plot handle is refused by its kind, before any window is looked up or called.
    EXPECT_EQ(Run("PL.FINDSTARS()").error, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, AddStarsAndSetGradationHandOverTheirArrays)
{
    host.answer = 1;
    CmdProgramValue v = Run("IMG.ADDSTARS(MATRIX(2, 1, 2, 3, 4), 2, , -6)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Only().call, "AddStars");
    // MATRIX takes its values row by row, but they are stored column by column: the rows 1, 2 and
    // 3, 4 of two columns become 1, 3, 2, 4.
    EXPECT_EQ(Only().bArray, (std::vector<double>{1, 3, 2, 4}));
    // The blank third argument keeps the default factor 1, while the negative size is passed on
    // with its sign.
    EXPECT_EQ(Only().doubles, (std::vector<double>{2, 1, -6}));
    host.seen.clear();
    EXPECT_EQ(Run("IMG.ADDSTARS(MATRIX(2, 1, 2))").number, 1);
    EXPECT_EQ(Only().doubles, (std::vector<double>{0, 1, 2}));
    host.seen.clear();
    EXPECT_EQ(Run("IMG.ADDSTARS(VECTOR(1, 2))").error,
              "Diese Funktion benötigt ein zweidimensionales Array als Parameter!");
    EXPECT_TRUE(host.seen.empty());

    // A value other than 1, to show that SETGRADATION's result 1 does not come from the window's
    // answer.
    host.answer = 5;
    v = Run("IMG.SETGRADATION(VECTOR(0, 0.5, 1), VECTOR(0, 0.7, 1))");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Only().call, "SetGradation");
    EXPECT_EQ(Only().bArray, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Only().cArray, (std::vector<double>{0, 0.7, 1}));
    host.seen.clear();
    ASSERT_EQ(Run("IMG.SETGRADATION()").error, "");
    EXPECT_TRUE(Only().bNull);  // no curve: the window switches its curve off
    EXPECT_TRUE(Only().cNull);
    host.seen.clear();
    // Both curves must be one-dimensional; a matrix as the first stops the call before the window
    // hears of it.
    EXPECT_EQ(Run("IMG.SETGRADATION(MATRIX(2, 1, 2, 3, 4), VECTOR(1))").error,
              "Diese Funktion benötigt ein eindimensionales Array als Parameter!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, MatchStarsSendsItsBlockWithTheWindowOrWithoutOne)
{
    host.fill = std::vector<double>(23, 0.5);
    // Whole-number arguments lose their fraction, so 2.7 becomes 2 and 9.9 becomes 9, while the
    // radius keeps its 4.2. MATRIX(17, VECTOR(1, 2)) is one star record whose last 15 values are
    // zero.
    CmdProgramValue v = Run("MATCHSTARS(MATRIX(17, VECTOR(1, 2)), MATRIX(17, VECTOR(3)), 2.7, 9.9, 4.2)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().call, "MatchTables");  // no window: the client matches the tables
    EXPECT_EQ(Only().stars, (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Only().reference.size(), 17u);
    EXPECT_EQ(Only().match.colours, 2);
    EXPECT_EQ(Only().match.options, 9);
    EXPECT_EQ(Only().match.radius, 4.2);
    EXPECT_EQ(v.values, host.fill);

    host.seen.clear();
    // In object notation the window takes the place of the first table, so the single argument is
    // the reference table. Colours, options and radius fall back to 0, 1 and 5.
    ASSERT_EQ(Run("IMG.MATCHSTARS(MATRIX(17, VECTOR(3)))").error, "");
    EXPECT_EQ(Only().call, "MatchStars");
    EXPECT_EQ(Only().match.stars, nullptr);  // the window's own master stars
    EXPECT_EQ(Only().match.colours, 0);
    EXPECT_EQ(Only().match.options, 1);
    EXPECT_EQ(Only().match.radius, 5);
    host.seen.clear();
    // With the window as first argument, the plain function form takes the same path as the object
    // form.
    ASSERT_EQ(Run("MATCHSTARS(IMG, MATRIX(17, VECTOR(3)))").error, "");
    EXPECT_EQ(Only().call, "MatchStars");

    host.seen.clear();
    // Each of the two tables is checked for its rank, so a vector in either place is refused.
    EXPECT_EQ(Run("MATCHSTARS(VECTOR(1, 2), MATRIX(17, VECTOR(3)))").error,
              "Diese Funktion benötigt ein zweidimensionales Array als Parameter!");
    EXPECT_EQ(Run("MATCHSTARS(MATRIX(17, VECTOR(3)), VECTOR(3))").error,
              "Diese Funktion benötigt ein zweidimensionales Array als Parameter!");
    EXPECT_TRUE(host.seen.empty());
}

struct TransformCase {
    const char* name;
    int order;          // the first element
    int count;          // the number of elements
    int options;
    const char* error;  // null: the request goes out
};

// The 10 and 16 element cases fail by their length, although their order 1 is valid. With 17 or 23
// elements the order must be 1 to 3, and options 2 and 3 are accepted for order 1 alone, while
// option 1 passes with order 2. Four elements skip both checks, so even a first element of 9 goes
// out.
const TransformCase kTransforms[] = {
    {"TenElements", 1, 10, 0, "Ungültige Transformationsmatrix!"},
    {"SixteenElements", 1, 16, 0, "Ungültige Transformationsmatrix!"},
    {"OrderFour", 4, 23, 0, "Ungültige Transformationsmatrix!"},
    {"OrderZero", 0, 23, 0, "Ungültige Transformationsmatrix!"},
    {"OrderTwoInverse", 2, 23, 2, "Nur lineare Transformationen können invertiert werden!"},
    {"OrderThreeInverse", 3, 23, 3, "Nur lineare Transformationen können invertiert werden!"},
    {"OrderTwoForward", 2, 23, 1, nullptr},
    {"OrderOneInverse", 1, 23, 2, nullptr},
    {"SeventeenElements", 3, 17, 0, nullptr},
    {"FourElementsUnchecked", 9, 4, 2, nullptr},
};

class MapImageTransforms : public CmdImageBuiltins, public testing::WithParamInterface<TransformCase> {};

TEST_P(MapImageTransforms, AreCheckedBeforeAnyRequest)
{
    const TransformCase& c = GetParam();
    // Writes the order as the first element and fills up with 0.5. Order 4 with 23 elements gives
    // VECTOR(4, 0.5, ...) with 22 times 0.5.
    std::string program = "MAPIMAGE(MATRIX(2, 1, 2, 3, 4), VECTOR(" + std::to_string(c.order);
    for (int i = 1; i < c.count; ++i)
        program += ", 0.5";
    program += "), 0, " + std::to_string(c.options) + ")";
    const CmdProgramValue v = Run(program.c_str());
    if (c.error) {
        EXPECT_EQ(v.error, c.error);
        EXPECT_TRUE(host.seen.empty());
    } else {
        EXPECT_EQ(v.error, "");
        EXPECT_EQ(Only().call, "MapArray");
        // The transformation must arrive with its full length, neither padded nor cut.
        EXPECT_EQ(Only().transform.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(Only().map.options, c.options);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapImageTransforms, testing::ValuesIn(kTransforms),
                         [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST_F(CmdImageBuiltins, MapImageRefusesArraysOfTheWrongRankAndOtherHandles)
{
    // The first row has a valid source and a matrix as transformation, the second a vector as
    // source, so each message belongs to one argument. The third uses a handle that is not an
    // image window.
    const char* const refused[][2] = {
        {"MAPIMAGE(MATRIX(2, 1, 2), MATRIX(2, 1, 2, 3, 4))",
         "Diese Funktion benötigt ein eindimensionales Array als Parameter!"},
        {"MAPIMAGE(VECTOR(1, 2), VECTOR(1, 0, 0, 1))",
         "Diese Funktion benötigt ein zweidimensionales Array als Parameter!"},
        {"MAPIMAGE(PL, VECTOR(1, 0, 0, 1))", "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Run(r[0]).error, r[1]) << r[0];
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, MapImageSendsTheArrayOrTheWindow)
{
    host.fill = {7, 8, 9, 10};
    host.fillColumns = 2;
    CmdProgramValue v = Run("MAPIMAGE(MATRIX(2, 1, 2, 3, 4), VECTOR(1, 0, 0, 1), 0x80, 1)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().call, "MapArray");
    EXPECT_EQ(Only().source, (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(Only().transform, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(Only().map.mode, 0x80);
    EXPECT_EQ(Only().map.options, 1);
    EXPECT_EQ(v.values, host.fill);
    EXPECT_EQ(v.counts, (std::vector<int32_t>{2, 2}));
    host.seen.clear();
    ASSERT_EQ(Run("MAPIMAGE(IMG, VECTOR(1, 0, 0, 1))").error, "");
    EXPECT_EQ(Only().call, "MapImage");
    // With a window there is no source array; the null pointer leaves the image to the window
    // itself.
    EXPECT_EQ(Only().map.source, nullptr);
}

struct RangeCase {
    const char* name;
    const char* program;
    int32_t section;
    // One flag for each argument that was written out. It is what tells an explicit 0 from a
    // blank, since both give the value 0.
    int32_t given;
    int32_t mode;
    CmdSetRangeValues values;  // x, width, y, height
};

// The program writes x, y, width, height but the record holds x, width, y, height, so -10, 5, 100,
// 20 arrives as -10, 100, 5, 20. A mode of 0 still sets its flag, as the third case shows. Section
// numbers below -1 are brought to -1.
const RangeCase kRanges[] = {
    {"AllGiven", "IMG.SETRANGE(1, 1, -10, 5, 100, 20)", 1, 0x1F, 1, {-10, 100, 5, 20}},
    {"OnlyY", "IMG.SETRANGE(2, , , 7)", 2, CMD_RANGE_Y, 0, {0, 0, 7, 0}},
    {"WidthAndHeight", "IMG.SETRANGE(0, 0, , , 30, 40)", 0, CMD_RANGE_MODE | CMD_RANGE_WIDTH | CMD_RANGE_HEIGHT, 0,
     {0, 30, 0, 40}},
    {"NoneActive", "IMG.SETRANGE(-1)", -1, 0, 0, {0, 0, 0, 0}},
    {"NumberBelowMinusOne", "IMG.SETRANGE(-2)", -1, 0, 0, {0, 0, 0, 0}},
};

class SetRangeRecords : public CmdImageBuiltins, public testing::WithParamInterface<RangeCase> {};

TEST_P(SetRangeRecords, CarryTheGivenValuesInTheWindowsOrder)
{
    const RangeCase& c = GetParam();
    const CmdProgramValue v = Run(c.program);
    ASSERT_EQ(v.error, "");
    const Seen& s = Only();
    EXPECT_EQ(s.call, "SetRange");
    // The script's answer stands at 1 here, so the 0 shows that the result does not depend on it.
    EXPECT_EQ(v.number, 0);  // the window answers nothing
    EXPECT_EQ(s.range.section, c.section);
    EXPECT_EQ(s.range.given, c.given);
    EXPECT_EQ(s.range.mode, c.mode);
    EXPECT_EQ(s.rangeValues.x, c.values.x);
    EXPECT_EQ(s.rangeValues.width, c.values.width);
    EXPECT_EQ(s.rangeValues.y, c.values.y);
    EXPECT_EQ(s.rangeValues.height, c.values.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetRangeRecords, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST_F(CmdImageBuiltins, SetRangeTakesARegionArrayAloneAndRefusesValuesForNoSection)
{
    // A region array takes the place of the section number, leaving the mode as the one further
    // argument allowed.
    CmdProgramValue v = Run("IMG.SETRANGE(MATRIX(4, 1, 2, 3, 4), 1)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(Only().range.section, kCmdRegionSection);
    EXPECT_EQ(Only().range.given, CMD_RANGE_MODE);
    EXPECT_EQ(Only().range.mode, 1);
    EXPECT_EQ(Only().cArray, (std::vector<double>{1, 2, 3, 4}));

    host.seen.clear();
    // Blanks do not hide a later argument: a value in the last place is refused as well. A
    // negative section number switches the section off and allows nothing after it, not even a
    // mode.
    const char* const refused[][2] = {
        {"IMG.SETRANGE(MATRIX(4, 1, 2, 3, 4), 0, 5)", "Zu viele Parameter!"},
        {"IMG.SETRANGE(MATRIX(4, 1, 2, 3, 4), 0, , , , 5)", "Zu viele Parameter!"},
        {"IMG.SETRANGE(-1, 0, 5)", "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!"},
        {"IMG.SETRANGE(-1, , , , , 5)", "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!"},
        {"IMG.SETRANGE(-3, 1)", "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!"},
        {"PL.SETRANGE(1)", "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Run(r[0]).error, r[1]) << r[0];
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, AClosedWindowAnswersZeroAndAnEmptyTableWithoutACall)
{
    host.fill = {1, 2, 3};
    // The variable IMG keeps its id after the window is gone, so each built-in has to look the id
    // up again and cope with finding nothing.
    host.windows.Remove(kImageId);
    const char* const programs[] = {
        "IMG.FINDSTARS()",
        "IMG.ADDSTARS(MATRIX(2, 1, 2))",
        "IMG.SETGRADATION()",
        "IMG.MATCHSTARS(MATRIX(17, VECTOR(3)))",
        "MAPIMAGE(IMG, VECTOR(1, 0, 0, 1))",
        "IMG.SETRANGE(1, 1, 2, 3, 4, 5)",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const CmdProgramValue v = Run(program);
        // A closed window is no program error. Since fill and answer are both set to something, a
        // call that still got through would show in the values or the number.
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 0);
        EXPECT_TRUE(v.values.empty());
    }
    EXPECT_TRUE(host.seen.empty());
}

}  // namespace ORV_UNITY_ID
