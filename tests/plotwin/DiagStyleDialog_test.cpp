// The new-diagram dialog driven as a user would: which types it offers, the
// contour check box that follows the top view, the diagram made from the
// section of the chosen type on OK, and the template button's loader.
#include "plotwin/DiagStyleDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <memory>
#include <string>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ModalDriver.h"

namespace ORV_UNITY_ID {

namespace {

// Ids of the three type buttons. The bare 1410 and 1411 in the tests are the form buttons: 1410 is
// checked when the dialog opens, and 1411 makes the simple form with fewer axes.
constexpr int kButton2D = 1406, kButton3D = 1407, kButtonTop = 1408;

// Gives false for a control that is missing as well as for one that is disabled, so a test that
// needs to prove absence compares FindCtrl with nullptr instead.
bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}

bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

// Writes a section of new diagrams, removing what an earlier test left.
void WriteSize(const char* section, const char* size)
{
    // The old key goes first, so a null size leaves the section without "Size"; the last lines of
    // the section test clean up that way.
    ProfileSection s(GetProductKey(), section);
    s.Store().Delete(s.KeyPath(), "Size");
    if (size)
        s.WriteString("Size", size);
}

// Owns the diagram a dialog hands out through &made. A test that runs several dialogs has to free
// the earlier results itself, because TearDown deletes just the last one.
struct DiagStyleDialogTest : testing::Test {
    ModalDriver driver;
    Diagram* made = nullptr;
    void TearDown() override
    {
        EXPECT_FALSE(driver.TimedOut());
        delete made;
        // The loader is static and outlives the dialog. Left installed, it would keep a reference
        // to a finished test's local variable and enable the template button that another test
        // expects to be disabled.
        DiagStyleDialog::SetTemplateLoader(nullptr);
    }
};

}  // namespace

// Checks each proposal twice over: which type buttons can be chosen and which one is already
// checked. With the any flag set, a 3D proposal also offers 2D; without it, 3D and top view are
// offered together and 2D stands alone.
TEST_F(DiagStyleDialogTest, OffersTheTypesOfTheProposal)
{
    struct Case {
        const char* name;
        int proposed;
        bool any;
        bool e2D, e3D, eTop;
        int checked;
    };
    const Case cases[] = {
        {"2D", DT_2D, false, true, false, false, kButton2D},
        {"3D", DT_3D, false, false, true, true, kButton3D},
        {"contour", DT_Contour, false, false, true, true, kButtonTop},
        {"any, 3D", DT_3D, true, true, true, true, kButton3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t contour = 0;
        DiagStyleDialog d(nullptr, &made, c.proposed, &contour, c.any);
        // Queued before Execute, which returns only once the dialog is closed; the checks
        // therefore run inside that call, while the captured locals are still alive.
        driver.Then([&](QWidget* w) {
            EXPECT_EQ(Enabled(w, kButton2D), c.e2D);
            EXPECT_EQ(Enabled(w, kButton3D), c.e3D);
            EXPECT_EQ(Enabled(w, kButtonTop), c.eTop);
            EXPECT_TRUE(Checked(w, c.checked));
            EXPECT_TRUE(Checked(w, 1410));
            // Of the four rows, only "contour" starts in the top view, so only there is the check
            // box enabled, although every row passes a contour flag.
            EXPECT_EQ(Enabled(w, DiagStyleDialog::kContourCheck), c.checked == kButtonTop);
            // No plot-file reader is installed: no template.
            EXPECT_FALSE(Enabled(w, DiagStyleDialog::kTemplateButton));
            ModalDriver::ClickCtrl(w, IDCANCEL);
        });
        EXPECT_EQ(d.Execute(), IDCANCEL);
        EXPECT_EQ(made, nullptr);
    }
}

TEST_F(DiagStyleDialogTest, ContourCheckFollowsTheTopViewAndIsStoredOnOk)
{
    // Starts at 0, so the 1 expected at the end can only come from the check box and OK.
    int16_t contour = 0;
    DiagStyleDialog d(nullptr, &made, DT_3D, &contour, false);
    driver.Then([&](QWidget* w) {
        EXPECT_FALSE(Enabled(w, DiagStyleDialog::kContourCheck));
        ModalDriver::ClickCtrl(w, kButtonTop);
        EXPECT_TRUE(Enabled(w, DiagStyleDialog::kContourCheck));
        ModalDriver::ClickCtrl(w, DiagStyleDialog::kContourCheck);
        // The detour through 3D disables the check box without clearing it: back in the top view
        // nothing clicks it again, yet OK stores 1.
        ModalDriver::ClickCtrl(w, kButton3D);
        EXPECT_FALSE(Enabled(w, DiagStyleDialog::kContourCheck));
        ModalDriver::ClickCtrl(w, kButtonTop);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(d.Execute(), IDOK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), DT_Contour);
    EXPECT_EQ(d.Type(), DT_Contour);
    EXPECT_EQ(contour, 1);
}

TEST_F(DiagStyleDialogTest, OkMakesTheDiagramFromTheSectionOfItsType)
{
    // The two widths differ so that the finished diagram shows which section was read: 0.31 means
    // Diag2D, 0.41 means Diag3D. The count of numbers must suit the type, two for 2D and three for
    // 3D.
    WriteSize("Diag2D", "0.31,0.32");
    WriteSize("Diag3D", "0.41,0.42,0.2");
    struct Case {
        const char* name;
        int proposed;
        int button;
        int form;
        int type;
        double width;
        int axes;
    };
    const Case cases[] = {
        {"3D standard", DT_3D, kButton3D, 1410, DT_3D, 0.41, 6},
        {"3D simple", DT_3D, kButton3D, 1411, DT_3D, 0.41, 3},
        {"top view reads Diag3D", DT_3D, kButtonTop, 1410, DT_Contour, 0.41, 5},
        {"2D", DT_2D, kButton2D, 1410, DT_2D, 0.31, 4},
        {"2D simple", DT_2D, kButton2D, 1411, DT_2D, 0.31, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the diagram of the previous row before &made is filled again.
        delete made;
        made = nullptr;
        // Without a contour flag there is no check box.
        DiagStyleDialog d(nullptr, &made, c.proposed, nullptr, false);
        driver.Then([&](QWidget* w) {
            EXPECT_EQ(FindCtrl(w, DiagStyleDialog::kContourCheck), nullptr);
            ModalDriver::ClickCtrl(w, c.button);
            ModalDriver::ClickCtrl(w, c.form);
            ModalDriver::ClickCtrl(w, IDOK);
        });
        EXPECT_EQ(d.Execute(), IDOK);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Type(), c.type);
        EXPECT_DOUBLE_EQ(made->s.boxWidth, c.width);
        EXPECT_EQ(made->CountAxes(true), c.axes);
    }
    WriteSize("Diag2D", nullptr);
    WriteSize("Diag3D", nullptr);
}

TEST_F(DiagStyleDialogTest, TemplateLoaderClosesTheDialogWithItsDiagram)
{
    Diagram* loaded = nullptr;
    // Stands in for the file reader. It returns a 3D diagram although the dialog proposes 2D, and
    // ownership passes through made to the fixture.
    DiagStyleDialog::SetTemplateLoader([&](DiagStyleDialog&) {
        loaded = new Diagram(DT_3D);
        return loaded;
    });
    DiagStyleDialog d(nullptr, &made, DT_2D, nullptr, false);
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Enabled(w, DiagStyleDialog::kTemplateButton));
        ModalDriver::ClickCtrl(w, DiagStyleDialog::kTemplateButton);
    });
    // IDOK comes back without a click on OK; the loader's diagram alone ends the dialog.
    EXPECT_EQ(d.Execute(), IDOK);
    // Compares pointers: the dialog must hand on the very object, not a copy.
    EXPECT_EQ(made, loaded);
}

TEST_F(DiagStyleDialogTest, Screenshot)
{
    int16_t contour = 1;
    DiagStyleDialog d(nullptr, &made, DT_Contour, &contour, true);
    driver.Then([&](QWidget* w) {
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        // QPixmap::save creates no folders, so the folder has to exist first; mkpath also succeeds
        // when it is already there.
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/new_diagram_dialog.png", "PNG"));
        EXPECT_EQ(w->windowTitle().toStdString(), "Diagramm erzeugen");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    d.Execute();
}

}  // namespace ORV_UNITY_ID
