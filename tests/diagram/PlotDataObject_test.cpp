// Data records read as the arrays of a curve: a single array over its index
// or its matrix indices, a complex array as real and imaginary parts, other
// element types as doubles, data sets whose arrays fit or do not, and the
// records that are no data at all.
#include "diagram/PlotFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Gives an empty vector for a null array, so an output slot that stays unset compares equal to an
// empty expectation. The copy takes eight bytes per element, which only holds for arrays of
// doubles, not for what Ints or Complex build.
std::vector<double> Values(const Arry* a)
{
    // Read arrays are compact doubles.
    std::vector<double> v(a ? a->GetElemCount() : 0);
    if (a)
        std::memcpy(v.data(), a->Data(), v.size() * sizeof(double));
    return v;
}

// Takes real and imaginary parts in turn, so the array has half as many elements as the vector:
// {1, 2, 3, 4} becomes 1+2i and 3+4i. The vector must have an even length, or the copy would run
// past the array.
std::unique_ptr<Arry> Complex(const std::vector<double>& reIm)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Complex, static_cast<uint32_t>(reIm.size() / 2));
    std::memcpy(a->Data(), reIm.data(), reIm.size() * sizeof(double));
    return a;
}

std::unique_ptr<Arry> Ints(const std::vector<int32_t>& v)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Int, static_cast<uint32_t>(v.size()));
    std::memcpy(a->Data(), v.data(), v.size() * sizeof(int32_t));
    return a;
}

// The first index runs fastest in v: with n0 = 3 and n1 = 2, the values 1 to 6 put 1, 2, 3 at
// second index 0 and 4, 5, 6 at second index 1. Storage runs the other way, hence the expected Z
// of 1, 4, 2, 5, 3, 6.
std::unique_ptr<Arry> Matrix(const std::vector<double>& v, uint32_t n0, uint32_t n1)
{
    auto a = std::make_unique<Arry>();
    VectorToMatrix(*a, v, n0, n1);
    return a;
}

struct Case {
    const char* what;
    uint16_t type;   // 13 one array, 14 a data set of the arrays
    std::vector<std::shared_ptr<Arry>> arrays;
    const char* error;   // null: read
    // Expected X, Y and Z in this order; a slot past the end of the list must come back without
    // values.
    std::vector<std::vector<double>> want;
    // Compared for single arrays only; a data set must return the name it was written with.
    std::string title;
};

std::vector<Case> Cases()
{
    // Shared pointers keep Case copyable, which the braced list needs because a vector copies its
    // elements out of it.
    const auto v = [](const std::vector<double>& x) { return std::shared_ptr<Arry>(ValuesArry(x)); };
    return {
        {"one array: Y over its index", XdfArray, {v({5, 6, 7})}, nullptr, {{0, 1, 2}, {5, 6, 7}}, ""},
        {"matrix: Z over both indices", XdfArray, {std::shared_ptr<Arry>(Matrix({1, 2, 3, 4, 5, 6}, 3, 2))},
         nullptr, {{0, 1, 2}, {0, 1}, {1, 4, 2, 5, 3, 6}}, ""},   // Z in storage order
        {"complex: imaginary over real parts", XdfArray, {std::shared_ptr<Arry>(Complex({1, 2, 3, 4}))}, nullptr,
         {{1, 3}, {2, 4}}, "Im vs. Re"},
        {"integers become doubles", XdfArray, {std::shared_ptr<Arry>(Ints({-2, 9}))}, nullptr, {{0, 1}, {-2, 9}},
         ""},
        {"empty array", XdfArray, {std::make_shared<Arry>()}, "Das Array enthält keine Daten!", {}, ""},
        {"X and Y pairs", XdfDataSet, {v({1, 2}), v({3, 4})}, nullptr, {{1, 2}, {3, 4}}, ""},
        {"points in space", XdfDataSet, {v({1, 2}), v({3, 4}), v({5, 6})}, nullptr, {{1, 2}, {3, 4}, {5, 6}}, ""},
        {"Z that fits nothing is dropped", XdfDataSet, {v({1, 2}), v({3, 4}), v({5, 6, 7})}, nullptr,
         {{1, 2}, {3, 4}}, ""},
        {"X and Y of other lengths", XdfDataSet, {v({1, 2, 3}), v({3, 4})},
         "Die Daten sind nicht als Kurve darstellbar!", {}, ""},
        {"Y alone closes up", XdfDataSet, {nullptr, v({8, 9})}, nullptr, {{0, 1}, {8, 9}}, ""},
        {"a set without arrays", XdfDataSet, {}, "Die Daten sind nicht als Kurve darstellbar!", {}, ""},
    };
}

}  // namespace

TEST(PlotDataObject, ArraysArrangedAsACurve)
{
    for (const Case& k : Cases()) {
        XtdMemFile f;
        f.InitForWriting(0, "");
        if (k.type == XdfArray) {
            ASSERT_EQ(f.WriteArray(*k.arrays[0], 0, 0), nullptr) << k.what;
        } else {
            // The position decides the role (X, Y, Z), so a null entry before an array is kept as
            // a gap and the later array stays in its place.
            const Arry* arrays[3] = {nullptr, nullptr, nullptr};
            for (size_t i = 0; i < k.arrays.size(); ++i)
                arrays[i] = k.arrays[i].get();
            ASSERT_EQ(f.WriteArrays(arrays, static_cast<int32_t>(k.arrays.size()), 0, "Satz", 0), nullptr) << k.what;
        }
        const std::vector<uint8_t> bytes = plot_fixture::Finished(f);
        XtdMemFile in;
        ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
        Arry* out[3];
        // Starts with a text that no case expects, so an array without a title must actively clear
        // it to pass.
        std::string title = "vorher";
        const char* error = ReadDataObject(in, 0, k.type, out, &title);
        // Taken over before the first check, so the arrays are freed even when an assertion leaves
        // the test. The slots have no initial value: ReadDataObject has to set all three, also
        // when it fails.
        std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(out[0]), std::unique_ptr<Arry>(out[1]),
                                          std::unique_ptr<Arry>(out[2])};
        if (k.error) {
            EXPECT_STREQ(error, k.error) << k.what;
            EXPECT_TRUE(!out[0] && !out[1] && !out[2]) << k.what;
            continue;
        }
        ASSERT_EQ(error, nullptr) << k.what;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Values(out[i]), i < k.want.size() ? k.want[i] : std::vector<double>{}) << k.what << " " << i;
        EXPECT_EQ(title, k.type == XdfDataSet ? "Satz" : k.title) << k.what;
    }
}

TEST(PlotDataObject, CurveTakesTheArraysOrOtherRecordsAreRefused)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    auto z = Matrix({1, 2, 3, 4}, 2, 2);
    // Only Z is given, so both X and Y must be made up from the matrix indices, 0 and 1 for the 2
    // x 2 matrix.
    const Arry* arrays[3] = {nullptr, nullptr, z.get()};
    ASSERT_EQ(f.WriteArrays(arrays, 3, 0, "", 0), nullptr);
    const std::vector<uint8_t> bytes = plot_fixture::Finished(f);
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);

    Curve c;
    ASSERT_EQ(ReadDataObjectIntoCurve(in, 0, XdfDataSet, c, nullptr), nullptr);
    EXPECT_EQ(c.form.dimension, 3);
    EXPECT_EQ(Values(c.RawArray(0)), (std::vector<double>{0, 1}));
    EXPECT_EQ(Values(c.RawArray(2)), Values(z.get()));

    Arry* out[3];
    EXPECT_STREQ(ReadDataObject(in, 0, XdfDiagram, out, nullptr), "? XDF_???");
    // The stream holds a single data set, so number 3 does not exist. The next check shows that
    // the refused read left the curve's dimension as the earlier one had set it.
    EXPECT_STREQ(ReadDataObjectIntoCurve(in, 3, XdfDataSet, c, nullptr), DataFileErrorText(DFE_UnknownObject));
    EXPECT_EQ(c.form.dimension, 3);
}

}  // namespace ORV_UNITY_ID
