/*
 * Feeds LoadDiagrams from a scripted reader and compares the returned code, the record numbers
 * asked for and the diagrams left in the control's list. Each case builds its own window, control
 * and reader, so no state carries over between cases. The reader logs a call before it decides the
 * outcome, so a failed read also appears in the expected sequence.
 */
#include "diagram/DiagControlCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// A plot file of diagram records: each record's type, or an error code
// (negative) that its reading gives.
struct FakeFile {
    std::vector<int> records;
    std::vector<int> read;
    int Read(int record, Diagram& d, std::string& name)
    {
        read.push_back(record);
        if (record >= int(records.size()))
            return 17;
        // The sign is flipped on return: a stored -5 gives 5, and the log {0, 1} shows that record
        // 2 is no longer asked for.
        if (records[record] < 0)
            return -records[record];
        d.SetDefaults(records[record]);
        name = "Diagramm " + std::to_string(record);
        return 0;
    }
};

}  // namespace

TEST(DiagControlLoad, ReadsRecordsUntilTheFirstError)
{
    struct Case {
        const char* name;
        std::vector<int> records;
        int first, count;
        int result;
        std::vector<int> read;
        int kept;
    };
    const Case cases[] = {
        {"all", {DT_2D, DT_3D, DT_2D}, 0, 3, 0, {0, 1, 2}, 3},
        {"from the second", {DT_2D, DT_3D, DT_2D}, 1, 2, 0, {1, 2}, 2},
        {"error in the middle", {DT_2D, -5, DT_2D}, 0, 3, 5, {0, 1}, 1},
        {"beyond the end", {DT_2D}, 0, 2, 17, {0, 1}, 1},
        {"negative first", {DT_2D}, -1, 1, 0, {}, 0},
        {"no count", {DT_2D}, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagWindow window;
        DiagControlCore control(window);
        control.SetMaxPoints(40);
        FakeFile file{c.records, {}};
        const int r = control.LoadDiagrams(
            [&](int record, Diagram& d, std::string& name) { return file.Read(record, d, name); }, c.first, c.count);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(file.read, c.read);
        ASSERT_EQ(control.diagrams.Count(), c.kept);
        if (c.kept == 0)
            continue;
        EXPECT_EQ(control.diagrams.GetCurrentIndex(), 0);
        EXPECT_EQ(window.CurrentDiagram(), control.diagrams.GetDiagram(0));
        // The name carries the record number, not the list position: "from the second" puts
        // "Diagramm 1" at index 0.
        EXPECT_EQ(control.diagrams.Node(0)->name, "Diagramm " + std::to_string(c.first));
        EXPECT_TRUE(control.diagrams.Node(0)->owned);
        EXPECT_EQ(control.diagrams.GetDiagram(0)->s.maxPoints, 40u);
        EXPECT_TRUE(control.diagrams.GetDiagram(0)->UndoDisabled());
    }
}

}  // namespace ORV_UNITY_ID
