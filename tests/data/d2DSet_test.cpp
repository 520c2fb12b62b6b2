// Data-set holders: shape bits, sizing, assigning and taking over arrays,
// exchanging X and Y, narrowing, store nodes with title and comment, and the
// ownership rules of pointer sets.
#include "data/d2DSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/Errors.h"
#include "data/DDataHead.h"
#include "data/QuelmoData.h"
#include "data/d3DPtrSet.h"

namespace ORV_UNITY_ID {

namespace {

// Each element holds its own storage index, so a test can tell from a value where it came from.
Arry Ramp(std::initializer_list<int32_t> extents, ArryElemType type = ArryElemType::Double)
{
    Arry a;
    std::vector<int32_t> e(extents);
    a.InitN(type, static_cast<int>(e.size()), e.data());
    // Element k (storage order) = k.
    for (uint32_t k = 0; k < a.GetBlockElemCount(); ++k) {
        const double v = k;
        // The offset is computed in 64 bits so that k times the element size cannot overflow.
        // Convert writes the value in the array's own type.
        ArryElem::Convert(&v, ArryElemType::Double, a.Data() + uint64_t(k) * a.ElemSize(), type);
    }
    return a;
}

// Reads element (i, j) of a two-dimensional array as double, whatever its type. The 1 is the
// position of the last index, not the number of indexes.
double At(const Arry& a, uint32_t i, uint32_t j)
{
    const uint32_t idx[2] = {i, j};
    return ArryElem::ToDouble(a.ElemAddress(idx, 1), a.ElemType());
}

struct ShapeCase {
    std::vector<int32_t> x, y, z;   // empty: array absent; one value: 1-D
    uint32_t bits;
    int kind;
};

// No extents leave the array uninitialised, which stands for an absent one. The elements are not
// set, since the shape depends on the extents alone.
Arry Make(const std::vector<int32_t>& extents)
{
    Arry a;
    if (!extents.empty())
        a.InitN(ArryElemType::Double, static_cast<int>(extents.size()), extents.data());
    return a;
}

}  // namespace

// The order of extents counts: X 4 and Y 5 with Z 4 x 5 have bit 0x200 and kind 3, while Z 5 x 4
// lacks that bit and has kind 0. Equal lengths of X and Y add 0x100. With 10, 10 and 10 x 10 both
// bits are set.
TEST(DataSetShape, ClassifiesPairsGridsAndPoints)
{
    const ShapeCase cases[] = {
        {{10}, {10}, {10, 10}, 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x40 + 0x100 + 0x200, 3},
        {{10}, {10}, {10}, 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x20 + 0x100 + 0x400, 3},
        {{10}, {9}, {}, 0x1 + 0x2 + 0x8 + 0x10, 0},
        {{}, {}, {}, 0, 0},
        {{4}, {4}, {}, 0x1 + 0x2 + 0x8 + 0x10 + 0x100, 2},
        {{4}, {5}, {4, 5}, 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x40 + 0x200, 3},
        {{4}, {5}, {5, 4}, 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x40, 0},
        {{4, 2}, {4}, {}, 0x1 + 0x2 + 0x10, 0},
    };
    for (const ShapeCase& c : cases) {
        Arry x = Make(c.x), y = Make(c.y), z = Make(c.z);
        const uint32_t bits = GetSetShape(&x, &y, &z);
        EXPECT_EQ(bits, c.bits) << c.x.size() << c.y.size() << c.z.size();
        EXPECT_EQ(ShapeKindOf(bits), c.kind);
    }
    // Null pointers count like empty arrays.
    EXPECT_EQ(GetSetShape(nullptr, nullptr, nullptr), 0u);
}

TEST(DataSet, SetSizeBuildsPairsOrGrids)
{
    d3DSet s;
    s.Set2D(true);
    // Two positive sizes give a grid with Z of 5 x 3, even though the set was marked as 2D before.
    s.SetSize(5, 3);
    EXPECT_EQ(s.X.GetElemCount(), 5u);
    EXPECT_EQ(s.Y.GetElemCount(), 3u);
    EXPECT_EQ(s.Z.GetDimSize(0), 5u);
    EXPECT_EQ(s.Z.GetDimSize(1), 3u);
    EXPECT_TRUE(s.HasZ());
    // A second size of 0 means pairs: Y gets the length of X, and the Z of the earlier grid is
    // released.
    s.SetSize(5, 0);
    EXPECT_EQ(s.Y.GetElemCount(), 5u);
    EXPECT_EQ(s.Z.RecordCount(), 0);
    EXPECT_FALSE(s.HasZ());
    for (auto nm : {std::pair{0, 0}, std::pair{-1, 2}, std::pair{3, -1}}) {
        try {
            s.SetSize(nm.first, nm.second);
            // Reached only if SetSize did not throw. ADD_FAILURE does not end the test, so the
            // remaining pairs are still tried.
            ADD_FAILURE() << nm.first << " " << nm.second;
        } catch (const AnyError& e) {
            EXPECT_STREQ(e.Message(), "Ungültige Dimensionsgröße!");
        }
    }
}

TEST(DataSet, AssignsCopiesAndTakesArrays)
{
    Arry x = Ramp({4}), y = Ramp({4}, ArryElemType::Int), z = Ramp({4, 4});
    d2DSet a;
    // Without a Z the set becomes 2D; the call with z further down turns that off again.
    a.SetArrays(&x, &y, nullptr, 0);
    EXPECT_TRUE(a.Is2D());
    EXPECT_EQ(a.Y.ElemType(), ArryElemType::Double);   // Assign keeps the target's type
    EXPECT_FALSE(a.X.SharesBuffer(x));
    a.SetArrays(&x, &y, &z, ArryCopyMode::Share);
    // Mode Share lets the set use the same buffer, in contrast to the copies made with mode 0
    // above.
    EXPECT_FALSE(a.Is2D());
    EXPECT_TRUE(a.Z.SharesBuffer(z));

    d2DSet b;
    b.CopyFrom(a, 0);
    EXPECT_TRUE(b.HasZ());
    EXPECT_EQ(b.GetShapeKind(), 3);
    d2DSet c;
    // Two elements, unlike the 4 x 4 Z of b, so it shows whether CopyXY touched Z.
    c.Z = Ramp({2});
    c.CopyXY(b, 0);
    EXPECT_EQ(c.X.GetElemCount(), 4u);
    EXPECT_EQ(c.Z.GetElemCount(), 2u);

    // The arrays are created on the heap because the set takes them over and clears the slots. The
    // null slot in the middle empties Y and does not keep the old one.
    Arry* taken[3] = {new Arry(Ramp({6})), nullptr, new Arry(Ramp({6}))};
    c.TakeArrays(taken);
    EXPECT_EQ(taken[0], nullptr);
    EXPECT_EQ(taken[2], nullptr);
    EXPECT_EQ(c.X.GetElemCount(), 6u);
    EXPECT_EQ(c.Y.RecordCount(), 0);
    EXPECT_EQ(c.Z.GetElemCount(), 6u);
}

// X and Y exchanged; Z transposed with the visible ranges exchanged.
TEST(DataSet, SwapXYTransposesTheGridView)
{
    d2DSet s;
    s.X = Ramp({3});
    s.Y = Ramp({4});
    double hundred = 100;
    // Y becomes 100 to 103; without the shift, element 0 would be 0 in both arrays and the
    // exchange could not be seen there.
    s.Y.ScalarOp(ArryOp::Add, &hundred, nullptr);
    s.Z = Ramp({3, 4});   // Z[i][j] = 4 i + j
    // The arguments are start, count, step and dimension. This leaves i = 1, 2, and the next line
    // leaves j = 0, 2.
    s.Z.NarrowDimArgs(1, 2, 1, 0);
    s.Z.NarrowDimArgs(0, 2, 2, 1);
    s.SwapXY();
    EXPECT_EQ(s.X.GetElemCount(), 4u);
    EXPECT_EQ(s.X.GetDouble1D(0), 100);
    ASSERT_EQ(s.Z.Rank(), 2);
    // The extent is the full stored length, while GetDimSize gives the visible part: 4 against 2.
    // Both must move with the transposed dimension.
    EXPECT_EQ(s.Z.GetDimRecord(0).extent, 4u);
    EXPECT_EQ(s.Z.GetDimSize(0), 2u);
    EXPECT_EQ(s.Z.GetDimSize(1), 2u);
    // New Z[j][i] = old Z[i][j]: visible rows j = 0, 2, columns i = 1, 2.
    EXPECT_EQ(At(s.Z, 0, 0), 4 * 1 + 0);
    EXPECT_EQ(At(s.Z, 1, 0), 4 * 1 + 2);
    EXPECT_EQ(At(s.Z, 0, 1), 4 * 2 + 0);
}

TEST(DataSet, NarrowsXWithYOrZ)
{
    d2DSet pairs;
    pairs.X = Ramp({10});
    pairs.Y = Ramp({10});
    // Marks the set as pairs, so narrowing X has to take Y along to keep the partners together.
    pairs.twoD = 1;
    // Start 2, count 3, step 2 leaves the elements 2, 4 and 6 in both arrays, so Y[1] is 4.
    pairs.NarrowX(2, 3, 2);
    EXPECT_EQ(pairs.X.GetElemCount(), 3u);
    EXPECT_EQ(pairs.Y.GetElemCount(), 3u);
    EXPECT_EQ(pairs.Y.GetDouble1D(1), 4);
    // In a set of pairs NarrowY changes nothing, as the count of 3 afterwards shows.
    pairs.NarrowY(0, 1, 1);
    EXPECT_EQ(pairs.Y.GetElemCount(), 3u);

    // A grid with X 10..15, Y 20..24 and Z(i, j) = 100 i + j: columns 1, 2
    // and rows 3, 4 (the count cut at the end) remain, each with its value.
    d2DSet grid;
    grid.SetSize(6, 5);
    // Works for one or two indexes: the last argument of ElemAddress is the position of the last
    // index, so it is one less than their number.
    const auto put = [](const Arry& a, std::initializer_list<uint32_t> index, double v) {
        const std::vector<uint32_t> idx(index);
        ArryElem::Convert(&v, ArryElemType::Double, a.ElemAddress(idx.data(), int(idx.size()) - 1), a.ElemType());
    };
    for (uint32_t i = 0; i < 6; ++i) {
        put(grid.X, {i}, 10.0 + i);
        for (uint32_t j = 0; j < 5; ++j)
            put(grid.Z, {i, j}, 100.0 * i + j);
    }
    for (uint32_t j = 0; j < 5; ++j)
        put(grid.Y, {j}, 20.0 + j);
    grid.NarrowX(1, 2, 1);
    // Ten are asked for from index 3 on, but Y has only five elements, so 3 and 4 remain.
    grid.NarrowY(3, 10, 1);
    EXPECT_EQ(grid.X.GetElemCount(), 2u);
    EXPECT_EQ(grid.Y.GetElemCount(), 2u);
    ASSERT_EQ(grid.Z.GetDimSize(0), 2u);
    ASSERT_EQ(grid.Z.GetDimSize(1), 2u);
    EXPECT_EQ(grid.X.GetDouble1D(0), 11);
    EXPECT_EQ(grid.X.GetDouble1D(1), 12);
    EXPECT_EQ(grid.Y.GetDouble1D(0), 23);
    EXPECT_EQ(grid.Y.GetDouble1D(1), 24);
    // Old element (1, 3), 100 * 1 + 3. Z has to follow both cuts or the values would no longer
    // belong to their axes.
    EXPECT_EQ(At(grid.Z, 0, 0), 103);
    EXPECT_EQ(At(grid.Z, 0, 1), 104);
    EXPECT_EQ(At(grid.Z, 1, 0), 203);
    EXPECT_EQ(At(grid.Z, 1, 1), 204);
}

// A title holds at most 79 bytes here, and appended parts are joined with ", ".
TEST(QuelmoDataNode, TitleCommentAndReset)
{
    QuelmoData d;
    EXPECT_STREQ(d.Title(), "");
    EXPECT_EQ(d.flags, 0u);
    EXPECT_EQ(d.next, nullptr);
    EXPECT_EQ(d.colors.colorNumber, 1);
    EXPECT_TRUE(d.AppendTitle("a"));
    EXPECT_TRUE(d.AppendTitle("b"));
    EXPECT_STREQ(d.Title(), "a, b");
    d.SetTitle(std::string(77, 'x').c_str());
    // 77 bytes plus the separator fill all 79, so no character of the addition would fit. The call
    // is refused and the title stays unchanged.
    EXPECT_FALSE(d.AppendTitle("y"));
    EXPECT_EQ(std::strlen(d.Title()), 77u);
    d.SetTitle(std::string(70, 'x').c_str());
    // 70 bytes and the separator leave room for 7 of the 10 characters. A shortened addition still
    // counts as success.
    EXPECT_TRUE(d.AppendTitle("0123456789"));
    EXPECT_EQ(std::strlen(d.Title()), 79u);
    d.SetTitle(std::string(200, 'q').c_str());
    EXPECT_EQ(std::strlen(d.Title()), 79u);

    // An empty comment is kept as none at all, so Comment() gives null and not "".
    d.SetComment("");
    EXPECT_EQ(d.Comment(), nullptr);
    d.SetComment("Messung 1");
    EXPECT_STREQ(d.Comment(), "Messung 1");
    d.ShowDataLabels(true);
    EXPECT_TRUE(d.HasDataLabels());
    d.SetFlags(1, 1 | 2 | 8);
    d.SetSize(4, 0);
    d.Reset();
    EXPECT_EQ(d.Comment(), nullptr);
    EXPECT_FALSE(d.HasDataLabels());
    EXPECT_STREQ(d.Title(), "");
    // Reset() clears bit 1 but lets 2 and 8 stand, so it does not return the node to the state of
    // a new one.
    EXPECT_EQ(d.flags, 2u | 8u);
    EXPECT_EQ(d.X.RecordCount(), 0);
}

TEST(QuelmoDataNode, TitleHoldsWhatItsStoredFieldKeeps)
{
    // Limits count the bytes of the stored title (Windows-1252 where it can
    // be): 50 "Ä" are 50 stored bytes, 100 in memory.
    std::string ae;
    // Each "Ä" takes two bytes in memory, so the string has 180 bytes and every substr() length
    // below must be even to avoid half a character.
    for (int i = 0; i < 90; ++i)
        ae += "\xC3\x84";
    QuelmoData d;
    d.SetTitle(ae.substr(0, 100).c_str());
    EXPECT_EQ(std::string(d.Title()), ae.substr(0, 100));
    d.SetTitle(ae.c_str());
    // 79 stored bytes are 79 characters, which take 158 bytes in memory.
    EXPECT_EQ(std::string(d.Title()), ae.substr(0, 158));
    d.SetTitle(ae.substr(0, 140).c_str());   // 70 stored bytes: room to append
    EXPECT_TRUE(d.AppendTitle("0123456789"));
    // 70 stored bytes, 2 for the separator and 7 digits make 79.
    EXPECT_EQ(std::string(d.Title()), ae.substr(0, 140) + ", 0123456");
    d.SetTitle(ae.substr(0, 154).c_str());   // 77 stored bytes
    EXPECT_FALSE(d.AppendTitle("y"));
    // A character outside Windows-1252 makes the title UTF-8: 79 bytes.
    d.SetTitle(("\xE2\x89\x88" + ae).c_str());
    // The first character takes 3 bytes and the 38 "Ä" after it 76, together exactly 79.
    EXPECT_EQ(std::string(d.Title()), "\xE2\x89\x88" + ae.substr(0, 76));

    std::unique_ptr<char[]> buffer;
    NewTitleBuffer(buffer, ae.c_str());
    EXPECT_EQ(std::string(buffer.get()), ae.substr(0, 158));
}

TEST(PointerSet, ModesDecideCopiesViewsAndOwnership)
{
    Arry x = Ramp({5}, ArryElemType::Int);
    Arry y = Ramp({5});
    Arry empty;
    {
        d3DPtrSet p(&x, &y, &empty, d3DPtrSet::CopyAsDouble);
        EXPECT_EQ(p.Get(0)->ElemType(), ArryElemType::Double);
        // Bits 0 and 1 for X and Y. The empty third array is not copied, so its slot stays null
        // and unowned.
        EXPECT_EQ(p.OwnedBits(), 3u);
        EXPECT_EQ(p.Get(2), nullptr);
        EXPECT_TRUE(p.Is2D());
        // Refer stores the caller's pointer itself, even for an empty array. That is why Get()
        // finds it while HasArray() says no.
        p.SetArray(2, &empty, d3DPtrSet::Refer);
        EXPECT_EQ(p.Get(2), &empty);
        EXPECT_FALSE(p.OwnsArray(2));
        EXPECT_FALSE(p.HasArray(2));
        p.SetArray(1, &y, d3DPtrSet::ShareView);
        EXPECT_TRUE(p.Get(1)->SharesBuffer(y));
        // The set owns the array object it created, although the elements behind it are still
        // those of y.
        EXPECT_TRUE(p.OwnsArray(1));
        // Detach gives the object and the duty to delete it to the caller, here the unique_ptr.
        std::unique_ptr<Arry> detached(p.Detach(1));
        EXPECT_EQ(p.Get(1), nullptr);
        EXPECT_FALSE(p.OwnsArray(1));
    }
    // Mode 4: an unshared array gives up its contents; a shared one is copied.
    Arry solo = Ramp({7});
    // The address is remembered to prove that the elements move without being copied, first into q
    // and later into target.
    uint8_t* data = solo.Data();
    d3DPtrSet q;
    q.SetArray(0, &solo, d3DPtrSet::TakeOver);
    EXPECT_EQ(solo.RecordCount(), 0);
    EXPECT_EQ(q.Get(0)->Data(), data);
    Arry view;
    // The second view makes the buffer of y shared. Taking it over would pull it away from view,
    // so y keeps its five elements and q gets a copy.
    view.Assign(y, ArryCopyMode::Share);
    q.SetArray(1, &y, d3DPtrSet::TakeOver);
    EXPECT_EQ(y.GetElemCount(), 5u);
    EXPECT_FALSE(q.Get(1)->SharesBuffer(y));
    q.SetArray(2, new Arry(Ramp({7})), d3DPtrSet::HandOver);
    EXPECT_TRUE(q.HasZ());
    // Lengths 7, 5 and 7 form neither pairs, grid nor points.
    EXPECT_EQ(q.GetShapeKind(), 0);

    d2DSet target;
    target.TakeFromPtrSet(q);
    EXPECT_EQ(q.Get(0), nullptr);
    EXPECT_EQ(target.X.Data(), data);
    EXPECT_EQ(target.Z.GetElemCount(), 7u);
}

TEST(PointerSet, TakesAStoreSetWithoutHandingOverMembers)
{
    QuelmoData d;
    d.SetSize(3, 4);
    CurveData c;
    // The arrays are members of d and can never be deleted singly, so HandOver moves their
    // contents into arrays that c owns.
    c.SetFromSet(d, d3DPtrSet::HandOver);
    EXPECT_TRUE(c.HasZ());
    EXPECT_EQ(c.OwnedBits(), 7u);
    EXPECT_EQ(d.X.RecordCount(), 0);   // contents moved, not the member object
    EXPECT_EQ(c.GetShapeKind(), 3);

    // The first step left d empty, so it is filled again, this time as pairs without Z.
    d.SetSize(3, 0);
    c.SetFromSet(d, d3DPtrSet::Refer);
    // c now points at a member of d and owns nothing, so d must live as long as c uses it.
    EXPECT_EQ(c.Get(0), &d.X);
    EXPECT_EQ(c.Get(2), nullptr);
    EXPECT_EQ(c.OwnedBits(), 0u);
    c.SetOwned(0, 1);
    c.Clear();   // forgets without deleting the member
    EXPECT_EQ(c.Get(0), nullptr);
    EXPECT_EQ(d.X.GetElemCount(), 3u);
}

}  // namespace ORV_UNITY_ID
