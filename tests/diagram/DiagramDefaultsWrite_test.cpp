// A diagram's defaults written into a section come back in a new diagram
// made from that section.
#include "diagram/DiagramDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// A section held in memory.
class MemorySection : public DiagProfile, public DiagProfileWriter {
public:
    // Copies at most n values and returns how many were copied. An unknown name gives 0 and leaves
    // the caller's buffer as it was; an entry shorter than n fills only the front of it.
    int ReadDoubles(const char* name, double* values, int n) const override
    {
        const auto it = doubles.find(name);
        if (it == doubles.end())
            return 0;
        const int count = std::min<int>(n, static_cast<int>(it->second.size()));
        std::copy_n(it->second.begin(), count, values);
        return count;
    }
    int32_t ReadInt(const char* name, int32_t def) const override
    {
        const auto it = ints.find(name);
        return it == ints.end() ? def : it->second;
    }
    // Succeeds only if the text is shorter than size, which leaves room for a terminating zero:
    // with size 5 "Temp" fits and a text of five characters is refused. On refusal out keeps its
    // old content.
    bool ReadText(const char* name, std::string& out, int size) const override
    {
        const auto it = texts.find(name);
        if (it == texts.end() || static_cast<int>(it->second.size()) >= size)
            return false;
        out = it->second;
        return true;
    }
    void WriteDoubles(const char* name, const double* values, int n) override
    {
        // assign replaces an earlier entry of that name, so the stored length is the n of the last
        // write. The tests read that length to see how many values were written.
        doubles[name].assign(values, values + n);
    }
    void WriteInt(const char* name, int32_t value) override { ints[name] = value; }
    void WriteText(const char* name, const std::string& text) override { texts[name] = text; }

    std::map<std::string, std::vector<double>> doubles;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::string> texts;
};

}  // namespace

TEST(DiagramDefaultsWrite, FlatDiagramWithTwoGroupsWritesAxesOneToFour)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, nullptr));
    ASSERT_EQ(d->Groups().Count(), 2);
    d->SetPosition(0.2, 0.25);
    d->SetSize(0.5, 0.4, 0);
    // GetAxisAt takes the direction first, then the group, so (1, 0) is the Y axis of the first
    // group.
    d->GetAxisAt(1, 0)->name = "Temp";
    d->GetAxisAt(1, 0)->sides[0].grid = -0.01;
    MemorySection section;
    WriteDiagramDefaults(*d, section);
    EXPECT_STREQ(DiagDefaultsSection(DT_2D), "Diag2D");
    EXPECT_EQ(section.doubles["Size"].size(), 2u);
    EXPECT_EQ(section.doubles.count("Angle"), 0u);
    // Two groups with two directions each take the numbers 1 to 4, so Axis5 must be missing.
    // count() is used because operator[] would create the entry it looks for.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(section.ints.count("Axis" + std::to_string(n) + ".Type"), 1u) << n;
    EXPECT_EQ(section.ints.count("Axis5.Type"), 0u);
    // A flat diagram stores one position per axis; the space diagram below stores two.
    EXPECT_EQ(section.doubles["Axis2.Pos"].size(), 1u);

    std::unique_ptr<Diagram> back(NewDiagramFromProfile(DT_2D, ND_Standard, &section));
    EXPECT_DOUBLE_EQ(back->s.boxX, 0.2);
    EXPECT_DOUBLE_EQ(back->s.boxY, 0.25);
    EXPECT_DOUBLE_EQ(back->s.boxWidth, 0.5);
    EXPECT_DOUBLE_EQ(back->s.boxHeight, 0.4);
    ASSERT_NE(back->GetAxisAt(1, 0), nullptr);
    EXPECT_EQ(back->GetAxisAt(1, 0)->name, "Temp");
    EXPECT_DOUBLE_EQ(back->GetAxisAt(1, 0)->sides[0].grid, -0.01);
    for (int g = 0; g < 2; ++g)
        for (int dir = 0; dir < 2; ++dir)
            EXPECT_EQ(back->GetAxisAt(dir, g)->type, d->GetAxisAt(dir, g)->type) << g << dir;
}

TEST(DiagramDefaultsWrite, SpaceDiagramWritesItsDepthAndAngle)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_3D, ND_Simple, nullptr));
    d->SetPosition(0.1, 0.15);
    d->SetSize(0.45, 0.5, 0.25);
    d->SetSpaceAxisAngle(30);
    MemorySection section;
    WriteDiagramDefaults(*d, section);
    // Contour diagrams share their section with the 3D type.
    EXPECT_STREQ(DiagDefaultsSection(DT_Contour), "Diag3D");
    EXPECT_EQ(section.doubles["Size"], (std::vector<double>{0.45, 0.5, 0.25}));
    // Compared with the field and not with the 30 passed to the setter, so the check does not
    // depend on the form in which the setter keeps the angle.
    EXPECT_EQ(section.doubles["Angle"], (std::vector<double>{d->s.spaceAngle}));
    EXPECT_EQ(section.doubles["Axis1.Pos"].size(), 2u);

    std::unique_ptr<Diagram> back(NewDiagramFromProfile(DT_3D, ND_Simple, &section));
    EXPECT_DOUBLE_EQ(back->s.boxWidth, 0.45);
    EXPECT_DOUBLE_EQ(back->s.spaceLength, 0.25);
    EXPECT_DOUBLE_EQ(back->s.spaceAngle, d->s.spaceAngle);
    for (int dir = 0; dir < 3; ++dir) {
        ASSERT_NE(back->GetAxisAt(dir, 0), nullptr) << dir;
        EXPECT_EQ(back->GetAxisAt(dir, 0)->name, d->GetAxisAt(dir, 0)->name);
        EXPECT_DOUBLE_EQ(back->GetAxisAt(dir, 0)->sides[1].position, d->GetAxisAt(dir, 0)->sides[1].position);
    }
}

}  // namespace ORV_UNITY_ID
