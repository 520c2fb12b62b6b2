// Image built-ins against a recording host: the exact records of IMAGE,
// OPTICS, SETGRADATION, FINDSTARS, ADDSTARS, MATCHSTARS, MAPIMAGE and
// SETRANGE, what the window writes into the result arrays, and the errors
// that stop a call before any request.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/Arry.h"
#include "script/CmdImageRecords.h"
#include "script/CmdRequest.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kImageId = 20303;

std::vector<double> Values(const Arry* a)
{
    return a && a->RecordCount() > 0 ? ValuesOf(*a) : std::vector<double>{};
}

// One request as it reached the host, its records copied out.
struct Seen {
    int32_t type = 0;
    int32_t operation = 0;
    int64_t id = 0;
    int64_t b = 0;
    int64_t c = 0;
    bool bNull = true;
    bool cNull = true;
    std::vector<double> doubles;      // FINDSTARS, ADDSTARS
    std::vector<double> bArray;       // SETGRADATION, ADDSTARS
    std::vector<double> cArray;       // SETGRADATION levels, SETRANGE regions
    CmdMatchStarsBlock match;
    std::vector<double> stars, reference, transform, source;
    CmdMapImageBlock map;
    CmdSetRangeRecord range;
    CmdSetRangeValues rangeValues;
};

class RecordingHost : public CmdHost {
public:
    std::vector<Seen> seen;
    int32_t answer = 1;
    // What the window writes into a result array.
    std::vector<double> fill;
    int32_t fillColumns = 1;

protected:
    void HandleRequest(CmdRequest& request) override
    {
        Seen s;
        s.type = request.type;
        s.operation = request.status;
        s.id = request.argA.value;
        s.b = request.argB.value;
        s.c = request.argC.value;
        s.bNull = !request.argB.HasRef();
        s.cNull = !request.argC.HasRef();
        Arry* result = nullptr;
        switch (request.status) {
        case CMD_IMG_FINDSTARS:
            result = request.argB.Ref<Arry>();
            s.doubles.assign(request.argC.Ref<double>(),
                             request.argC.Ref<double>() + kCmdFindStarsValues);
            break;
        case CMD_IMG_ADDSTARS:
            s.bArray = Values(request.argB.Ref<Arry>());
            s.doubles.assign(request.argC.Ref<double>(),
                             request.argC.Ref<double>() + kCmdAddStarsValues);
            break;
        case CMD_IMG_SETGRADATION:
            s.bArray = Values(request.argB.Ref<Arry>());
            s.cArray = Values(request.argC.Ref<Arry>());
            break;
        case CMD_IMG_MATCHSTARS:
            s.match = *request.argC.Ref<const CmdMatchStarsBlock>();
            s.stars = Values(s.match.stars);
            s.reference = Values(s.match.reference);
            result = s.match.result;
            break;
        case CMD_IMG_MAPIMAGE:
            s.map = *request.argC.Ref<const CmdMapImageBlock>();
            s.source = Values(s.map.source);
            s.transform = Values(s.map.transform);
            result = s.map.result;
            break;
        case CMD_IMG_SETRANGE:
            s.range = *request.argB.Ref<const CmdSetRangeRecord>();
            if (s.range.section == kCmdRegionSection)
                s.cArray = Values(request.argC.Ref<Arry>());
            else
                s.rangeValues = *request.argC.Ref<const CmdSetRangeValues>();
            break;
        default:
            break;
        }
        if (result && !fill.empty()) {
            const int32_t extents[2] = {fillColumns, static_cast<int32_t>(fill.size()) / fillColumns};
            result->InitN(ArryElemType::Double, fillColumns > 1 ? 2 : 1, fillColumns > 1 ? extents : extents + 1);
            auto* p = reinterpret_cast<double*>(result->Data());
            for (size_t i = 0; i < fill.size(); ++i)
                p[i] = fill[i];
        }
        seen.push_back(s);
        request.status = answer;
    }
};

void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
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
    ~CmdImageBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }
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

struct OpenCase {
    const char* program;
    int32_t type;
    int32_t form;
    int64_t value;
};

TEST_F(CmdImageBuiltins, ImageAndOpticsSendTheirFormAndTakeTheAnsweredId)
{
    const OpenCase cases[] = {
        {"IMAGE()", CRQ_IMAGEWIN, CMD_OPEN_NONE, 0},
        {"IMAGE(DS(2))", CRQ_IMAGEWIN, CMD_OPEN_DATASET, 1},
        {"IMAGE(4)", CRQ_IMAGEWIN, CMD_OPEN_NUMBER, 4},
        {"IMAGE(4.9)", CRQ_IMAGEWIN, CMD_OPEN_NUMBER, 4},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.program);
        host.seen.clear();
        host.answer = 20306;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        const Seen& s = Only();
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.operation, 17);
        EXPECT_EQ(s.id, 0);
        EXPECT_EQ(s.c, c.form);
        if (c.form != CMD_OPEN_NONE) {
            EXPECT_EQ(s.b, c.value);
        }
        EXPECT_EQ(v.handleNumber, 20306);
    }
    EXPECT_EQ(Run("IMAGE(4).GETTYPE()").number, 52);
    EXPECT_EQ(Run("OPTICS(2).GETTYPE()").number, 51);
    // The program makes no optics windows: OPTICS answers the id of window n
    // (0 outside the ids) without asking the client.
    host.seen.clear();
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
    EXPECT_EQ(Run("IMAGE(\"a\")").error, "Diese Funktion benötigt einen skalaren Parameter!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, FindStarsSendsItsDefaultsAndReturnsTheWindowsTable)
{
    host.fill = {10, 20, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    host.fillColumns = 17;
    CmdProgramValue v = Run("IMG.FINDSTARS()");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().type, CRQ_IMAGEWIN);
    EXPECT_EQ(Only().id, kImageId);
    EXPECT_EQ(Only().operation, 1039);
    EXPECT_EQ(Only().doubles, (std::vector<double>{0, 1000000, 1, 8, 2, 0, 2, 0}));
    EXPECT_EQ(v.values, host.fill);
    EXPECT_EQ(v.counts, (std::vector<int32_t>{17, 1}));

    host.seen.clear();
    host.fill.clear();
    host.answer = 0;
    v = Run("IMG.FINDSTARS(0x48, 50, , , 3.5)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().doubles, (std::vector<double>{0x48, 50, 1, 8, 3.5, 0, 2, 0}));
    EXPECT_TRUE(v.values.empty());  // a failed detection leaves the table empty

    host.seen.clear();
    EXPECT_EQ(Run("PL.FINDSTARS()").error, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, AddStarsAndSetGradationHandOverTheirArrays)
{
    host.answer = 1;
    CmdProgramValue v = Run("IMG.ADDSTARS(MATRIX(2, 1, 2, 3, 4), 2, , -6)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Only().operation, 1040);
    EXPECT_EQ(Only().bArray, (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(Only().doubles, (std::vector<double>{2, 1, -6}));
    host.seen.clear();
    host.answer = 0;
    EXPECT_EQ(Run("IMG.ADDSTARS(MATRIX(2, 1, 2))").number, 0);
    EXPECT_EQ(Only().doubles, (std::vector<double>{0, 1, 2}));
    host.seen.clear();
    EXPECT_EQ(Run("IMG.ADDSTARS(VECTOR(1, 2))").error,
              "Diese Funktion benötigt ein zweidimensionales Array als Parameter!");
    EXPECT_TRUE(host.seen.empty());

    host.answer = 5;
    v = Run("IMG.SETGRADATION(VECTOR(0, 0.5, 1), VECTOR(0, 0.7, 1))");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Only().operation, 1038);
    EXPECT_EQ(Only().bArray, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Only().cArray, (std::vector<double>{0, 0.7, 1}));
    host.seen.clear();
    ASSERT_EQ(Run("IMG.SETGRADATION()").error, "");
    EXPECT_TRUE(Only().bNull);  // no curve: the window switches its curve off
    EXPECT_TRUE(Only().cNull);
    host.seen.clear();
    EXPECT_EQ(Run("IMG.SETGRADATION(MATRIX(2, 1, 2, 3, 4), VECTOR(1))").error,
              "Diese Funktion benötigt ein eindimensionales Array als Parameter!");
    EXPECT_TRUE(host.seen.empty());
}

TEST_F(CmdImageBuiltins, MatchStarsSendsItsBlockWithTheWindowOrWithoutOne)
{
    host.fill = std::vector<double>(23, 0.5);
    CmdProgramValue v = Run("MATCHSTARS(MATRIX(17, VECTOR(1, 2)), MATRIX(17, VECTOR(3)), 2.7, 9.9, 4.2)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(Only().type, CRQ_IMAGEWIN);
    EXPECT_EQ(Only().operation, 1041);
    EXPECT_EQ(Only().id, 0);  // no window: the client matches the tables
    EXPECT_EQ(Only().stars, (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Only().reference.size(), 17u);
    EXPECT_EQ(Only().match.colours, 2);
    EXPECT_EQ(Only().match.options, 9);
    EXPECT_EQ(Only().match.radius, 4.2);
    EXPECT_EQ(v.values, host.fill);

    host.seen.clear();
    ASSERT_EQ(Run("IMG.MATCHSTARS(MATRIX(17, VECTOR(3)))").error, "");
    EXPECT_EQ(Only().id, kImageId);
    EXPECT_EQ(Only().match.stars, nullptr);  // the window's own master stars
    EXPECT_EQ(Only().match.colours, 0);
    EXPECT_EQ(Only().match.options, 1);
    EXPECT_EQ(Only().match.radius, 5);
    host.seen.clear();
    ASSERT_EQ(Run("MATCHSTARS(IMG, MATRIX(17, VECTOR(3)))").error, "");
    EXPECT_EQ(Only().id, kImageId);

    host.seen.clear();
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
        EXPECT_EQ(Only().operation, 1042);
        EXPECT_EQ(Only().transform.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(Only().map.options, c.options);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapImageTransforms, testing::ValuesIn(kTransforms),
                         [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST_F(CmdImageBuiltins, MapImageRefusesArraysOfTheWrongRankAndOtherHandles)
{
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
    EXPECT_EQ(Only().id, 0);
    EXPECT_EQ(Only().source, (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(Only().transform, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(Only().map.mode, 0x80);
    EXPECT_EQ(Only().map.options, 1);
    EXPECT_EQ(v.values, host.fill);
    EXPECT_EQ(v.counts, (std::vector<int32_t>{2, 2}));
    host.seen.clear();
    ASSERT_EQ(Run("MAPIMAGE(IMG, VECTOR(1, 0, 0, 1))").error, "");
    EXPECT_EQ(Only().id, kImageId);
    EXPECT_EQ(Only().map.source, nullptr);
}

struct RangeCase {
    const char* name;
    const char* program;
    int32_t section;
    int32_t given;
    int32_t mode;
    CmdSetRangeValues values;  // x, width, y, height
};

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
    EXPECT_EQ(s.operation, 1044);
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
    host.answer = 0;
    CmdProgramValue v = Run("IMG.SETRANGE(MATRIX(4, 1, 2, 3, 4), 1)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(Only().range.section, kCmdRegionSection);
    EXPECT_EQ(Only().range.given, CMD_RANGE_MODE);
    EXPECT_EQ(Only().range.mode, 1);
    EXPECT_EQ(Only().cArray, (std::vector<double>{1, 2, 3, 4}));

    host.seen.clear();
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

}  // namespace ORV_UNITY_ID
