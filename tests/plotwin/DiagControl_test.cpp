// The diagram control in a dialog, offscreen: it takes the place of the
// dialog's control, paints its button face behind the paper, and shows the
// worst drawing error of a paint in the box its severity asks for.
#include "plotwin/DiagControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTest>
#include <QPalette>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Puts diagram controls into a QDialog and judges them by what they leave behind: calls on a
// recording surface, boxes caught by scripted prompts, or pixels of a grabbed dialog. PaintOn is
// called directly where the recorded calls matter, so those tests need no visible window; the last
// test shows the dialog and reads real colours. Drawing errors enter through an override of
// DrawDiagram that adds them to the result of the real drawing. Diagrams are made on the heap and
// handed to AddDiagram, and whatever a paint should report has to be set before PaintOn runs.
constexpr int kControlId = 1408;

// A control whose paint plants errors into chosen diagrams.
class PlantingControl : public DiagControl {
public:
    using DiagControl::DiagControl;
    // Maps the zero-based index of a diagram to the severity its error gets. A diagram without an
    // entry keeps the result of its real drawing.
    std::map<int, int> planted;

protected:
    DiagError DrawDiagram(Diagram& d, int index) override
    {
        // The base class draws first, so the planted error replaces nothing on the surface and
        // lands on the result the real drawing returned.
        DiagError e = DiagControl::DrawDiagram(d, index);
        // find leaves the map as it is; operator[] would add an entry of severity 0 for each
        // diagram drawn.
        if (auto it = planted.find(index); it != planted.end())
            e.SetText(700, it->second, "Daten fehlen", 4711);
        return e;
    }
};

// Makes the folder beside the test program on demand; mkpath also succeeds when the folder is
// already there, so repeated runs work.
QString ArtefactPath(const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Position and size are fractions of the page. With x = 0.05 + 0.3 * i three of them stand side by
// side: 0.05 to 0.25, 0.35 to 0.55 and 0.65 to 0.85.
Diagram* SmallDiagram(double x)
{
    auto* d = new Diagram(DT_2D);
    AddPlainAxes(*d, 2);
    d->SetPosition(x, 0.2);
    d->SetSize(0.2, 0.5, 0);
    return d;
}

}  // namespace

TEST(DiagControl, TakesTheDialogsControlAndShowsTheButtonFace)
{
    QDialog dialog;
    auto* placeholder = new QWidget(&dialog);
    placeholder->setGeometry(10, 20, 300, 200);
    // The id has to be on the placeholder before the control is made, because the control takes
    // over the geometry of the widget it finds under that id.
    SetCtrlId(placeholder, kControlId);
    auto* control = new DiagControl(&dialog, kControlId);
    EXPECT_EQ(control->parentWidget(), &dialog);
    // The same id now leads to the new control, so code that looks it up in the dialog no longer
    // meets the placeholder.
    EXPECT_EQ(FindCtrl(&dialog, kControlId), control);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(control->windowTitle().isEmpty());

    const QColor face = control->palette().color(QPalette::Button);
    // Red goes into the lowest byte and blue into the third, the reverse of the usual RGB
    // notation: red 0x10, green 0x20, blue 0x30 gives 0x302010.
    const uint32_t ref = static_cast<uint32_t>(face.red() | face.green() << 8 | face.blue() << 16);
    EXPECT_EQ(control->Page().Settings().BackColor(), ref);
    RecordingSurface surface;
    surface.kind = SurfaceKind::Screen;
    control->PaintOn(surface, {0, 0, 300, 200});
    char brush[32];
    std::snprintf(brush, sizeof brush, "brush %06x", ref);
    ASSERT_FALSE(surface.calls.empty());
    EXPECT_EQ(surface.Calls("brush").front(), brush);
    // Comparing the whole list demands a single fill that covers the full 300 x 200 area; a second
    // fill would fail as well.
    EXPECT_EQ(surface.Calls("fillrect"), std::vector<std::string>{"fillrect 0 0 300 200"});

    control->LoadSettings();
    EXPECT_EQ(control->Page().GetPageFont(2).height, 180);
}

TEST(DiagControl, ShowsTheWorstDrawingErrorOncePerPaint)
{
    struct Case {
        std::map<int, int> planted;
        std::vector<std::string> captions;
        unsigned icon;
    };
    // Key 1 is the second diagram, hence "Diagramm 2" in the caption. The second case plants
    // severities 1 and 2 and expects one box, with the warning icon. Without errors no box
    // appears, so the icon 0 is not compared.
    const Case cases[] = {
        {{{1, 3}}, {"Abbruch nach Fehler beim Zeichnen von Diagramm 2!"}, MB_ICONERROR},
        {{{0, 1}, {2, 2}}, {"Fehler bei der Datenanzeige:"}, MB_ICONWARNING},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        QDialog dialog;
        auto* control = new PlantingControl(&dialog, kControlId);
        for (int i = 0; i < 3; ++i)
            control->AddDiagram(SmallDiagram(0.05 + 0.3 * i), true, nullptr, -1);
        control->planted = c.planted;
        RecordingSurface surface;
        surface.kind = SurfaceKind::Screen;
        // Set beforehand so that the false after the paint proves that PaintOn cleared the mark.
        control->SetChangedSincePaint(true);
        control->PaintOn(surface, {0, 0, 400, 300});
        EXPECT_FALSE(control->ChangedSincePaint());
        std::vector<std::string> captions;
        for (const auto& b : prompts.Boxes()) {
            captions.push_back(b.caption);
            EXPECT_EQ(b.text, "Daten fehlen");
            // The mask 0xF0 keeps the icon bits of the box style and drops the button bits below
            // them.
            EXPECT_EQ(b.style & 0xF0u, c.icon);
            EXPECT_EQ(b.owner, control);
        }
        // The loop above passes when there are no boxes at all; this comparison catches a missing
        // or an extra one.
        EXPECT_EQ(captions, c.captions);
    }
}

TEST(DiagControl, ShowsItsDiagramsInADialogWithGreyStripsBesideThePage)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    QDialog dialog;
    dialog.setWindowTitle("Vorschau");
    dialog.resize(420, 220);
    auto* control = new DiagControl(&dialog, kControlId);
    // No placeholder lends its geometry here, so the control gets its place by hand. The sample
    // points below add the same offset of 10.
    control->setGeometry(10, 10, 400, 200);
    Diagram* d = SmallDiagram(0.12);
    d->SetSize(0.8, 0.7, 0);
    // Red and blue are equal in this colour, so it reads the same in either byte order.
    d->s.dataAreaColor = 0xE0FFE0;
    control->AddDiagram(d, true, "Vorschau", -1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    const QImage shot = dialog.grab().toImage();
    shot.save(ArtefactPath("DiagControl.png"));
    // A4 landscape in 400 x 200: the page is 283 wide; right of it the strip.
    EXPECT_EQ(shot.pixel(10 + 350, 10 + 100), qRgb(0xE0, 0xE0, 0xE0));
    // 150 of 283 is about 0.53 of the page width, inside the box from 0.12 to 0.92.
    EXPECT_EQ(shot.pixel(10 + 150, 10 + 100), qRgb(0xE0, 0xFF, 0xE0));
}

}  // namespace ORV_UNITY_ID
