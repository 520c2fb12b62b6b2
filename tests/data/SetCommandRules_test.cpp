// The enabling rules of the Filter menu, command by command, on the shapes
// a set can have.
#include "data/SetCommandRules.h"

#include <gtest/gtest.h>

#include <string>

#include "SetCommandFakes.h"

namespace ORV_UNITY_ID {

TEST(SetCommandRules, EnableEachCommandForItsShapes)
{
    // Shapes: empty, curve, curve with Y a matrix, 3-D list, grid with
    // unequal axes, Z alone one-dimensional.
    d3DSet curve, matrixY, list, grid, zOnly;
    curve.X = MakeArry({1, 2});
    curve.Y = MakeArry({1, 2});
    matrixY.X = MakeArry({1, 2});
    matrixY.Y = MakeArry({1, 2, 3, 4}, ArryElemType::Double, {2, 2});
    list.X = MakeArry({1, 2});
    list.Y = MakeArry({1, 2});
    list.Z = MakeArry({1, 2});
    grid.X = MakeArry({1, 2});
    grid.Y = MakeArry({1, 2, 3});
    grid.Z = MakeArry({1, 2, 3, 4, 5, 6}, ArryElemType::Double, {2, 3});
    zOnly.Z = MakeArry({1, 2});
    const uint32_t shapes[6] = {0, curve.GetShape(), matrixY.GetShape(), list.GetShape(), grid.GetShape(),
                                zOnly.GetShape()};
    // One character per shape: 1 enabled.
    const struct {
        int command;
        const char* enabled;
    } rows[] = {
        {7131, "010110"}, {7132, "010110"}, {7133, "010100"}, {7134, "010100"}, {7135, "010100"},
        {7136, "010100"}, {7137, "111111"}, {7139, "010100"}, {7140, "010100"}, {7141, "000100"},
        {7143, "111111"}, {7145, "000101"}, {7148, "000101"}, {7149, "010100"}, {7151, "111111"},
        {7152, "000010"}, {7153, "000010"}, {7154, "000100"}, {7155, "000010"}, {7156, "000100"},
        {7157, "010110"}, {7302, "111111"}, {7414, "111111"},
    };
    for (const auto& row : rows) {
        std::string got;
        for (uint32_t shape : shapes)
            got += SetCommandEnabled(row.command, shape) ? '1' : '0';
        EXPECT_EQ(got, row.enabled) << row.command;
    }
}

}  // namespace ORV_UNITY_ID
