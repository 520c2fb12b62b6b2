// New diagrams from the profile values as the settings store holds them:
// number lists, integers and names of at most 14 characters.
#include "plotwin/DiagProfileSection.h"

#include <gtest/gtest.h>

#include <memory>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(DiagProfileSection, ReadsTheKeysOfNewDiagramsFromTheStore)
{
    RegistryStore store(TestTempPath("diag2d.reg"), RegistryStore::Root::CurrentUser);
    ProfileSection section(store, "Software\\Morwent\\Orvanex", "Diag2D");
    section.WriteInt("Axis4.Type", -1);
    section.WriteInt("Axis3.Type", 2);
    section.WriteInt("Axis3.Link", 5);
    section.WriteString("Axis1.Name", "Wellenlaenge");
    section.WriteString("Axis2.Name", "Intensitaet_rel");   // 15 characters: too long
    section.WriteString("Position", "0.12,0.2");
    section.WriteString("Size", "0.7,0.6,0.3");
    section.WriteString("Axis2.Grid", "0.05");
    const DiagProfileSection values(section);
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, &values));
    EXPECT_EQ(d->GetAxis(4), nullptr);
    ASSERT_NE(d->GetAxis(3), nullptr);
    EXPECT_EQ(d->GetAxis(3)->link, 1);
    EXPECT_EQ(d->GetAxis(3)->type, AT_Linear);
    EXPECT_EQ(d->GetAxis(0)->name, "Wellenlaenge");
    EXPECT_EQ(d->GetAxis(1)->name, "Y1-Achse");
    EXPECT_DOUBLE_EQ(d->GetAxis(1)->sides[0].grid, 0.05);
    EXPECT_DOUBLE_EQ(d->s.boxX, 0.12);
    // Three numbers of "Size" do not fit a 2D diagram.
    EXPECT_DOUBLE_EQ(d->s.boxWidth, Diagram(DT_2D).s.boxWidth);
}

TEST(DiagProfileSection, ContourAndThreeDimensionalDiagramsShareTheirSection)
{
    EXPECT_STREQ(DiagramSectionName(DT_2D), "Diag2D");
    EXPECT_STREQ(DiagramSectionName(DT_3D), "Diag3D");
    EXPECT_STREQ(DiagramSectionName(DT_Contour), "Diag3D");
}

}  // namespace ORV_UNITY_ID
