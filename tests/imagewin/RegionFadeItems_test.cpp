// "&Abblenden oder abgewichten..." for the region list (17938) and outside
// it (17958): both items stand last in their weight popups, and they stay
// grey even with an image and a non-empty region list, which enable the
// other region weight items, since nothing handles them.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <string>

#include "ImageWindowOpen.h"
#include "calib/MasterImages.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageSection.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ImageWindowMenus.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The text of the item with that id and the title of its popup.
bool FindItem(QMenu* menu, int id, std::string& popup, std::string& text, std::string& last)
{
    // Searches depth first and stops at the first match. The three strings are written on a match
    // alone, so after a false result they still hold what the caller put in.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // An entry that opens a submenu is searched but its own id is not compared. The title
        // reported is therefore that of the innermost popup holding the item.
        if (QMenu* sub = a->menu()) {
            if (FindItem(sub, id, popup, text, last))
                return true;
            continue;
        }
        if (ActionCommandId(a) == id) {
            popup = FromQ(menu->title());
            text = FromQ(a->text());
            // This is the last action of the same popup, separators included, so a separator after
            // the item would make the comparison in the test fail.
            last = FromQ(menu->actions().back()->text());
            return true;
        }
    }
    return false;
}

// Puts the question to the view as a menu would and returns the state the view left in the
// enabler.
bool Enabled(BitmapView* view, int id)
{
    CommandEnabler ce(id);
    view->EnableCommand(ce);
    return ce.enabled;
}

}  // namespace

TEST(RegionFadeItems, StandLastInTheirPopupsWithTheirText)
{
    QMenuBar bar;
    ASSERT_TRUE(BuildImageWindowMenu(kFullMenu, &bar, nullptr));
    const struct {
        int id;
        const char* popup;
    } cases[] = {{CM_REGIONWEIGHTSFADE, "In der &Bereichsliste"}, {CM_OUTERWEIGHTSFADE, "Außerhalb der &Bereichsliste"}};
    for (const auto& c : cases) {
        std::string popup, text, last;
        bool found = false;
        // Entries of the bar without a popup are skipped, and the search ends with the first popup
        // that contains the id.
        for (QAction* a : bar.actions())
            if (a->menu() && FindItem(a->menu(), c.id, popup, text, last)) {
                found = true;
                break;
            }
        ASSERT_TRUE(found) << c.id;
        EXPECT_EQ(text, "&Abblenden oder abgewichten...") << c.id;
        // Equal texts show that the item closes its popup. The & of the keyboard shortcut is part
        // of the compared text.
        EXPECT_EQ(last, text) << c.id;
        EXPECT_NE(popup.find("Bereichsliste"), std::string::npos) << popup;
    }
}

TEST(RegionFadeItems, StayGreyWithRegions)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    client.resize(800, 600);
    client.show();
    int32_t counter = 20602;
    BitmapView* view = MakeImageWindow(client, counter, "", 320, 240)->ImageView();
    // The image, its format and one region are put in place before the items are asked about, so
    // that a missing image or an empty region list cannot be the reason for a grey item.
    view->Document().SetLocalImage(GreyImage(40, 30, 1000), false);
    view->Document().View().ownParams.format = kKindRGB16;
    ImageSection s;
    s.range[0] = SubFieldRange{5, 10, 1};
    s.range[1] = SubFieldRange{5, 10, 1};
    view->Document().Sections().Regions().AddRegion(s);
    view->Document().View().ownParams.correctionFlags = 0x001C;
    view->Document().View().ownParams.displayFlags = 0x001C;
    view->Document().View().ownParams.gradationType = kGradationGamma;
    view->Document().View().ownParams.gamma = 1.0;
    view->Document().View().ownParams.rawFlags = 0;
    view->Redraw(true);
    QApplication::processEvents();
    // Makes sure that a picture was really drawn before the enablers are judged.
    ASSERT_FALSE(view->Shown().isNull());
    // These two are the counter-check: the first weight items inside and outside the regions are
    // enabled in the same state in which the two fade items stay grey.
    EXPECT_TRUE(Enabled(view, CM_REGIONWEIGHTS_FIRST));
    EXPECT_TRUE(Enabled(view, CM_OUTERWEIGHTS_FIRST));
    EXPECT_FALSE(Enabled(view, CM_REGIONWEIGHTSFADE));
    EXPECT_FALSE(Enabled(view, CM_OUTERWEIGHTSFADE));
}

}  // namespace ORV_UNITY_ID
