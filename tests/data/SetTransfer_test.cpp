// Handing a data input window's edits back to a set: the question about
// shared arrays (Yes writes into the shared buffer, No gives the set new
// arrays, Cancel changes nothing) and an allocation that fails half-way,
// which leaves the set byte for byte as it was.
#include "data/SetTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/d2DSet.h"

namespace ORV_UNITY_ID {

namespace {

void Fill(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (uint32_t i = 0; i < v.size(); ++i)
        std::memcpy(a.Elem1D(i), &v[i], sizeof(double));
}

// Reads elements as doubles without checking the type, so it fits only arrays of doubles such as
// Fill makes.
std::vector<double> Values(const Arry& a)
{
    std::vector<double> v(a.GetDimSize(0));
    for (uint32_t i = 0; i < v.size(); ++i)
        std::memcpy(&v[i], a.Elem1D(i), sizeof(double));
    return v;
}

// Set A with X and Y, its Y sharing its buffer with set B's Y; the edits
// change both.
struct Fixture {
    // request holds pointers to x and y, and ask captures this, so a Fixture must stay where it
    // was built and not be copied.
    Fixture()
    {
        Fill(a.X, {1, 2, 3});
        Fill(a.Y, {10, 20, 30});
        a.twoD = 1;
        b.X.InitCopy(a.X, ArryElemType::Double, 0);
        // b.Y is given the same shape as a.Y before it takes over the buffer; from then on a
        // change through one is seen through the other.
        b.Y.Init1D(ArryElemType::Double, 3);
        b.Y.ShareBufferOf(a.Y);
        Fill(x, {1, 2, 4});
        Fill(y, {11, 21, 31});
        request.edited[0] = &x;
        request.edited[1] = &y;
        request.ask = [this](const std::string& text, const std::string& caption) {
            questions.push_back(caption + "|" + text);
            return answer;
        };
    }
    d2DSet a, b;
    Arry x, y;
    SetTransferRequest request;
    std::vector<std::string> questions;
    // What ask returns: 1 for Yes, 0 for No, -1 for Cancel.
    int answer = 1;
};

}  // namespace

// The shared Y is overwritten in place, so set B shows 11, 21, 31 as well though only A was
// edited.
TEST(SetTransfer, SharedArrayAsksAndYesWritesIntoTheSharedBuffer)
{
    Fixture f;
    const SetTransferResult r = TransferToSet(f.a, f.request);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.questions[0],
              "Daten an Datensatz übertragen:|Ein Feld des bearbeiteten Datensatzes hat gemeinsame Daten mit einem "
              "anderen Feld\r\n\r\nSollen die referenzierten Daten überschrieben werden anstatt neue Felder zu "
              "erzeugen?");
    EXPECT_EQ(Values(f.a.Y), (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(Values(f.b.Y), (std::vector<double>{11, 21, 31}));
    EXPECT_TRUE(f.a.Y.SharesBuffer(f.b.Y));
    EXPECT_EQ(Values(f.a.X), (std::vector<double>{1, 2, 4}));
}

// On No, A's Y moves to a buffer of its own and B keeps 10, 20, 30. On Cancel the code is -4, and
// even X, about which nothing was asked, stays as it was.
TEST(SetTransfer, NoGivesTheEditedSetNewArraysCancelChangesNothing)
{
    Fixture f;
    f.answer = 0;
    EXPECT_EQ(TransferToSet(f.a, f.request).code, 0);
    EXPECT_EQ(Values(f.a.Y), (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(Values(f.b.Y), (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(f.a.Y.SharesBuffer(f.b.Y));

    Fixture g;
    g.answer = -1;
    EXPECT_EQ(TransferToSet(g.a, g.request).code, -4);
    EXPECT_EQ(Values(g.a.X), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(g.a.Y), (std::vector<double>{10, 20, 30}));
}

TEST(SetTransfer, QuestionNamesTheNumberOfSharedArrays)
{
    // Only the opening 55 characters are compared; they are enough to tell the form for two arrays
    // from that for three.
    EXPECT_EQ(SharedTransferQuestion(2).substr(0, 55), "Zwei Felder des bearbeiteten Datensatzes haben gemeinsa");
    EXPECT_EQ(SharedTransferQuestion(3).substr(0, 55), "Die Felder des bearbeiteten Datensatzes haben gemeinsam");
    // Nothing shared: no question.
    Fixture f;
    // Freeing B's Y ends the only sharing, and the transfer goes ahead unasked.
    f.b.Y.Free();
    EXPECT_EQ(TransferToSet(f.a, f.request).code, 0);
    EXPECT_TRUE(f.questions.empty());
}

TEST(SetTransfer, AllocationFailureAtTheSecondArrayLeavesTheSetAsItWas)
{
    Fixture f;
    f.answer = 0;
    // Called with the array's index before an allocation; the answer No makes new arrays
    // necessary. Throwing at 1 fails at Y, after the step for X has passed, so a transfer that
    // replaced X at once would be caught half-done.
    f.request.beforeAllocation = [](int i) {
        if (i == 1)
            throw std::bad_alloc();
    };
    const std::vector<uint8_t> before[2] = {
        {static_cast<const uint8_t*>(f.a.X.Elem1D(0)), static_cast<const uint8_t*>(f.a.X.Elem1D(0)) + 24},
        {static_cast<const uint8_t*>(f.a.Y.Elem1D(0)), static_cast<const uint8_t*>(f.a.Y.Elem1D(0)) + 24}};
    // Addresses are kept beside the contents: equal bytes alone would not show that a new buffer
    // had been put in.
    const void* buffers[2] = {f.a.X.Elem1D(0), f.a.Y.Elem1D(0)};
    const SetTransferResult r = TransferToSet(f.a, f.request);
    EXPECT_EQ(r.code, -5);
    EXPECT_STREQ(r.error, "Nicht ausreichend Speicher verfügbar!");
    EXPECT_EQ(f.a.X.Elem1D(0), buffers[0]);
    EXPECT_EQ(f.a.Y.Elem1D(0), buffers[1]);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(f.a.X.Elem1D(0)),
                                   static_cast<const uint8_t*>(f.a.X.Elem1D(0)) + 24), before[0]);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(f.a.Y.Elem1D(0)),
                                   static_cast<const uint8_t*>(f.a.Y.Elem1D(0)) + 24), before[1]);
    EXPECT_TRUE(f.a.Y.SharesBuffer(f.b.Y));
}

}  // namespace ORV_UNITY_ID
