/*
 * Checks the image window's menus at two levels. The first group of tests builds menu bars and
 * popups without a frame, flattens them into lists of path, text and command id, and compares
 * these with expected rows, counts and the view's command table. The FrameMenuTest group opens a
 * real frame in an MDI area, runs the enablers over its menu tree and sends commands and events,
 * then looks at which items are enabled and which popup the view has open. Texts are compared
 * exactly, so mnemonic ampersands, padding blanks and tabbed shortcuts all count.
 */
#include "imagewin/ImageWindowMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "stack/ImageList.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// One item of a menu as a user reaches it: the popup titles on the way, its
// text and its command id (popups: the id of their enabler, else 0).
struct Item {
    // Every level ends in a slash, as in "&Datei  /E&xport/". It is empty for items that stand
    // directly in a popup built on its own.
    std::string path;
    std::string text;
    int id;
    bool popup;
};

// Walks the menu depth first and appends to out in display order, leaving out separators. A popup
// is listed before its contents, and its text plus "/" extends the path: under "&Datei  /" the
// popup "E&xport" is listed with that path, and its items get "&Datei  /E&xport/".
void Collect(QMenu* menu, const std::string& path, std::vector<Item>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const std::string text = FromQ(a->text());
        if (QMenu* sub = a->menu()) {
            out.push_back({path, text, ActionCommandId(a), true});
            Collect(sub, path + text + "/", out);
        } else {
            out.push_back({path, text, ActionCommandId(a), false});
        }
    }
}

// Bar titles appear only as the start of the paths, not as items of their own. Each action on the
// bar must open a popup, because its menu is handed straight to Collect.
std::vector<Item> Items(const QMenuBar& bar)
{
    std::vector<Item> out;
    for (QAction* a : bar.actions())
        Collect(a->menu(), FromQ(a->text()) + "/", out);
    return out;
}

// The menus that MenuItems gets from BuildImageWindowPopup. The full and reduced menus are bars
// and take the other branch there.
const int kPopupMenuIds[] = {kContextMenu,    kDarkKeyMenu,  kFlatKeyMenu, kBadPixelKeyMenu,
                             kSectionKeyMenu, kCopyKeyMenu, kListKeyMenu};

// Builds the menu afresh for each call and returns copies of its texts and ids, so the result
// stays valid after the bar or popup is destroyed. An id without a popup gives an empty list.
std::vector<Item> MenuItems(int menuId)
{
    if (menuId == kFullMenu || menuId == kReducedMenu) {
        QMenuBar bar;
        // An EXPECT, since gtest's fatal ASSERT macros can't be used in a function that returns a
        // value. If building fails, the failure is recorded and the items of the bar as it stands
        // are returned.
        EXPECT_TRUE(BuildImageWindowMenu(menuId, &bar, nullptr));
        return Items(bar);
    }
    // The popup is built without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<QMenu> menu(BuildImageWindowPopup(menuId, nullptr, nullptr));
    std::vector<Item> out;
    if (menu)
        Collect(menu.get(), "", out);
    return out;
}

std::vector<std::string> Titles(const QMenuBar& bar)
{
    std::vector<std::string> out;
    for (QAction* a : bar.actions())
        out.push_back(FromQ(a->text()));
    return out;
}

// One expected item: the menu to build, the popup path to it, its exact text and its command id.
// The name goes into the gtest case name and follows the same rule of unique letters, digits and
// underscores.
struct Spot {
    const char* name;
    int menu;
    const char* path;
    const char* text;
    int id;
};

std::ostream& operator<<(std::ostream& os, const Spot& s) { return os << s.name; }

class MenuSpot : public testing::TestWithParam<Spot> {};

// Counting the matches catches a missing item as well as one listed twice in the same popup. The
// id is checked apart from the search, so a wrong id is reported as such and not as a missing
// item.
TEST_P(MenuSpot, TheItemStandsUnderItsPopupWithItsTextAndId)
{
    const Spot& s = GetParam();
    int found = 0;
    for (const Item& item : MenuItems(s.menu))
        if (item.path == s.path && item.text == s.text) {
            EXPECT_EQ(item.id, s.id);
            ++found;
        }
    EXPECT_EQ(found, 1) << s.path << s.text;
}

// A path has to repeat the popup titles as Collect joins them. FullDarkDebayerAhd, for example,
// descends through four titles: "&Bearbeiten  ", "&Korrekturbilder + Crop", "&Dark\tAlt-D" and
// "Deb&ayer []". Items shared by several menus have a row for each one tested, such as 18294 in
// both the full and the reduced menu. Rows for single popups have an empty path unless the item
// sits in a nested popup.
const Spot kSpots[] = {
    {"FullSelectImages", kFullMenu, "&Datei  /", "&Bilder auswählen, erstes öffnen...\tStrg+O", 18125},
    {"FullListUse", kFullMenu, "&Datei  /Bilder-&Liste\tAlt-L/", "Liste ver&wenden", 18162},
    {"FullListRemoveUnaligned", kFullMenu, "&Datei  /Bilder-&Liste\tAlt-L/",
     "Nicht &ausgerichtete Einträge entfernen, Dateien löschen ...", 18149},
    {"FullExportBayer", kFullMenu, "&Datei  /E&xport/", "... als Ba&yer-Bild in 16 Bit", 18267},
    {"FullExportList", kFullMenu, "&Datei  /E&xport/", "Bilder-Li&ste", 18160},
    {"FullImportCurve", kFullMenu, "&Datei  /&Import/", "&Gradationskurve aus Datensatz kopieren", 18273},
    {"FullSave", kFullMenu, "&Datei  /", "&Speichern...\tStrg+S", 17844},
    {"FullExit", kFullMenu, "&Datei  /", "Beenden\tAlt+F4", 24310},
    {"FullDarkOn", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "&Darkframe subtrahieren\tStrg+D", 18281},
    {"FullDarkDebayerAhd", kFullMenu,
     "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/Deb&ayer []/", "&AHD-Interpolation...", 18314},
    {"FullFlatAddList", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Flat\tAlt-F/",
     "Aktuelle Bildauswahl zum Master-Flat hi&nzufügen", 18415},
    {"FullDarkExport16", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "Master-Dark e&xportieren in Datensatz, 16 Bit pro Farbe", 18287},
    {"FullDarkExport8", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "D&arkframe in Datensatz, 8 Bit pro Farbe", 18288},
    {"FullDarkImport", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "Master-Dark &importieren aus Datensatz", 18294},
    {"FullFlatExport16", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Flat\tAlt-F/",
     "Master-Flat e&xportieren in Datensatz, 16 Bit pro Farbe", 18407},
    {"FullFlatExport8", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Flat\tAlt-F/",
     "F&lat in Datensatz, 8 Bit pro Farbe", 18408},
    {"FullFlatImport", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Flat\tAlt-F/",
     "Master-Flat &importieren aus Datensatz", 18413},
    {"ReducedDarkImport", kReducedMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "Master-Dark &importieren aus Datensatz", 18294},
    {"DarkKeysExport16", kDarkKeyMenu, "", "Master-Dark e&xportieren in Datensatz, 16 Bit pro Farbe", 18287},
    {"FlatKeysImport", kFlatKeyMenu, "", "Master-Flat &importieren aus Datensatz", 18413},
    {"FullNewWindow", kFullMenu, "&Datei  /", "&Neues Bildbearbeitungfenster\tStrg+Shift+I", 7493},
    {"FullBiasLoad", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Bias/",
     "Master-&Bias für Dark-Skalierung auswählen...", 18331},
    {"FullBadPixelsOnFlat", kFullMenu, "&Bearbeiten  /&Korrekturbilder + Crop/Badpi&xel + Crop\tAlt-X/",
     "Badpixel-Interpolation auf Master-&Flat anwenden", 18340},
    {"FullTemplateFromAlign", kFullMenu, "&Bearbeiten  /&Verzeichnungskorrektur/",
     "&Vorlage aus einer Bildausrichtung erzeugen", 18074},
    {"FullSectionDelete", kFullMenu, "&Bearbeiten  /Bilda&usschnitte\tAlt-A/",
     "Auschnittdefinion 2 l&öschen", 18262},
    {"FullRegionsMark", kFullMenu, "&Bearbeiten  /Bilda&usschnitte\tAlt-A/",
     "Bereichsliste markieren/&demarkieren\t0", 17891},
    {"FullCopyDrift", kFullMenu, "&Bearbeiten  /&Kopieren\tAlt-K/", "&Drift", 18214},
    {"FullPasteInSection", kFullMenu, "&Bearbeiten  /Einf&ügen\t(Strg+V)/", "... in Ausschnitt\tStrg+Alt+V",
     18236},
    {"FullStack", kFullMenu, "&Bearbeiten  /", "Bilder add&ieren (stacken)...\tStrg+I", 18252},
    {"FullDebayerVng", kFullMenu, "&Nachbearbeitung/(&De)bayer []/", "&VNG-Interpolation...", 18442},
    {"FullWeightsGauss", kFullMenu, "&Nachbearbeitung/", "mit &Gauss-Funktion...", 17989},
    {"FullOuterWeightsLow", kFullMenu, "&Nachbearbeitung/Außerhalb der &Bereichsliste/",
     "&Pixel mit geringem Gewicht löschen oder ausgewichten...", 17957},
    {"FullSectionFade", kFullMenu, "&Nachbearbeitung/&Außerhalb des aktiven Ausschnitts/",
     "&Abblenden oder abgewichten...", 17978},
    {"FullBackground", kFullMenu, "&Nachbearbeitung/", "&Untergrund subtrahieren nach Polynom-Fit\tStrg+U",
     17852},
    {"FullLiveVideo", kFullMenu, "&Capture  /", "&Live Video", 18101},
    {"FullMacroStarnet", kFullMenu, "&Makro  /", "Starnet&++ ausführen", 18497},
    {"FullMacroBadPixelMap", kFullMenu, "&Makro  /", "Badpi&xel-Map erstellen", 18485},
    {"FullReduceMenus", kFullMenu, "&Makro  /", "Men&üs auf Basisfunktionen reduzieren", 17921},
    {"FullZoomIn", kFullMenu, "&Ansicht           /", "Bild &vergrößern\t +", 17881},
    {"FullBlue", kFullMenu, "&Ansicht           /", "&Blau\tB", 18433},
    {"ReducedListExport", kReducedMenu, "&Datei  /Bilder-&Liste\tAlt-L/", "Liste e&xportieren", 18160},
    {"ReducedListImport", kReducedMenu, "&Datei  /Bilder-&Liste\tAlt-L/", "Liste &importieren", 18161},
    {"ReducedNewWindow", kReducedMenu, "&Datei  /", "&Neues Bildbearbeitungfenster\tStrg+Shift+I", 7493},
    {"ReducedDarkLoad", kReducedMenu, "&Bearbeiten  /&Korrekturbilder + Crop/&Dark\tAlt-D/",
     "Master-&Dark laden...", 18324},
    {"ReducedCopyBitmap", kReducedMenu, "&Bearbeiten  /&Kopieren\tAlt-K/", "B&ild als Bitmap\tStrg+C", 18191},
    {"ReducedTransform", kReducedMenu, "&Nachbearbeitung/", "Bild &transformieren...\tStrg+T", 18438},
    {"ReducedMacroFile", kReducedMenu, "&Makro  /", "&Makro-Datei auswählen", 18494},
    {"ReducedFitToFrame", kReducedMenu, "&Ansicht           /", "Bildgröße an &Rahmenfenster anpassen\t#",
     17899},
    {"ContextZoomOut", kContextMenu, "", "Bild ver&kleinern\t -", 17882},
    {"ContextImageInfo", kContextMenu, "", "Bild-Info anzeigen\ti", 18245},
    {"ContextCopyAll", kContextMenu, "&Kopieren\tAlt-K/", "&Alles kopieren\tStrg+Shift+C", 18190},
    {"ContextPasteProduct", kContextMenu, "Einf&ügen\t(Strg+V)/", "&Produkt der Farbwerte", 18235},
    {"ContextSection3", kContextMenu, "Bilda&usschnitte\tAlt-A/", "Nur Ausschnitt 3 anzeigen\t3", 17888},
    {"ContextSettings", kContextMenu, "", "&Einstellungen: Format + Vorschau\tStrg+E", 18249},
    {"DarkKeysPasteSection", kDarkKeyMenu, "", "... in Ausschnitt", 18290},
    {"DarkKeysKeepFile", kDarkKeyMenu, "", "Master-Dark zusätzlich auch mit Auswertungen speichern", 18328},
    {"DarkKeysDebayerPpg", kDarkKeyMenu, "Deb&ayer []/", "&PPG-Interpolation...", 18313},
    {"DarkKeysBiasRemove", kDarkKeyMenu, "", "Biasframe &entfernen", 18332},
    {"FlatKeysPasteSection", kFlatKeyMenu, "", "... in &Ausschnitt", 18410},
    {"FlatKeysKeepFile", kFlatKeyMenu, "", "Master-Flat zusätzlich auch mit Auswertungen speichern", 18419},
    {"BadPixelKeysCropSection", kBadPixelKeyMenu, "", "Aktuellen &Ausschnitt für Crop verwenden...", 18337},
    {"SectionKeysExtend", kSectionKeyMenu, "", "Bereichsliste &erweitern\tAlt+0", 17890},
    {"CopyKeysFwhm", kCopyKeyMenu, "", "Sterndurchmesser (&FWHM)", 18210},
    {"ListKeysDialog", kListKeyMenu, "", "Bilder-&Liste bearbeiten...\tStrg+L", 18129},
    {"ListKeysImport", kListKeyMenu, "", "Liste &importieren", 18161},
};

INSTANTIATE_TEST_SUITE_P(ImageWindowMenus, MenuSpot, testing::ValuesIn(kSpots),
                         [](const testing::TestParamInfo<Spot>& info) { return std::string(info.param.name); });

// Guards the overall shape of both bars, where the rows of kSpots only sample single items. Any
// item added to or dropped from a menu changes the totals here, which then have to be adjusted on
// purpose.
TEST(ImageWindowMenus, TheFullMenuHasSixPopupsAndTheReducedOneDropsCaptureAndTheLongerItems)
{
    QMenuBar full;
    QMenuBar reduced;
    ASSERT_TRUE(BuildImageWindowMenu(kFullMenu, &full, nullptr));
    ASSERT_TRUE(BuildImageWindowMenu(kReducedMenu, &reduced, nullptr));
    EXPECT_EQ(Titles(full), (std::vector<std::string>{"&Datei  ", "&Bearbeiten  ", "&Nachbearbeitung",
                                                      "&Capture  ", "&Makro  ", "&Ansicht           "}));
    EXPECT_EQ(Titles(reduced), (std::vector<std::string>{"&Datei  ", "&Bearbeiten  ", "&Nachbearbeitung",
                                                         "&Makro  ", "&Ansicht           "}));

    // The sets hold distinct ids while the counters count every plain item, so an id that stands
    // in two places shows up as the difference between the two. Popups are left out of both.
    std::set<int> fullIds;
    std::set<int> reducedIds;
    size_t fullItems = 0;
    size_t reducedItems = 0;
    std::set<std::string> reducedPaths;
    for (const Item& i : Items(full))
        if (!i.popup) {
            fullIds.insert(i.id);
            ++fullItems;
        }
    for (const Item& i : Items(reduced)) {
        // Taken before the popup test, so that a path is recorded even if the popup holds nothing
        // but further popups.
        reducedPaths.insert(i.path);
        if (!i.popup) {
            reducedIds.insert(i.id);
            ++reducedItems;
        }
    }
    // 18485 is both a calibration item and a macro; the six master exchange
    // items stand in the export or import popup and in the dark or flat one.
    EXPECT_EQ(fullItems, 271u);
    // 271 items less 264 ids leaves seven repeats: 18485 once more, and each of the six master
    // exchange items once more.
    EXPECT_EQ(fullIds.size(), 264u);
    EXPECT_EQ(reducedItems, 218u);
    // The reduced menu may only leave commands out. An id that the full menu lacks fails here.
    for (int id : reducedIds)
        EXPECT_TRUE(fullIds.count(id)) << id;
    for (const char* gone : {"&Datei  /E&xport/", "&Datei  /&Import/", "&Capture  /"})
        EXPECT_FALSE(reducedPaths.count(gone)) << gone;
    for (int gone : {18101, 18200, 18214, 18073, 18074, 18471 + 2})
        EXPECT_FALSE(reducedIds.count(gone)) << gone;

    // The reduced "&Makro  " popup ends with the menu switch.
    QMenu* macros = reduced.actions()[3]->menu();
    // Index 3 is "&Makro  " only in the reduced bar. In the full bar "&Capture  " stands before it
    // and moves it to index 4.
    EXPECT_EQ(ActionCommandId(macros->actions().back()), CM_REDUCEMENUS);
    // An id that is neither of the two bars must be refused with false and must leave the bar
    // without any title.
    QMenuBar other;
    EXPECT_FALSE(BuildImageWindowMenu(17814, &other, nullptr));
    EXPECT_TRUE(other.actions().isEmpty());
}

// Ties the menus to the view: an item whose id has no row in the view's command table fails here,
// whichever of the nine menus it stands in.
TEST(ImageWindowMenus, EveryCommandOfBothMenusHasARowInTheViewsTable)
{
    // Commands that the menus offer but that are exempt from the lookup in the view's table. An id
    // belongs here only if something other than the view is to carry it out.
    const std::set<int> elsewhere = {kNewImageWindowCommand, kExitCommand, CM_REDUCEMENUS};
    std::vector<int> menus = {kFullMenu, kReducedMenu};
    menus.insert(menus.end(), std::begin(kPopupMenuIds), std::end(kPopupMenuIds));
    for (int menu : menus)
        for (const Item& i : MenuItems(menu)) {
            // A popup without an enabler has no command to look up. One that does carry an id goes
            // on to the same checks as a plain item.
            if (i.popup && i.id == 0)
                continue;
            EXPECT_NE(i.id, 0) << i.path << i.text;
            if (!elsewhere.count(i.id)) {
                EXPECT_TRUE(BitmapView::HasCommand(i.id)) << menu << " " << i.path << i.text << " " << i.id;
            }
        }
}

class FrameMenuTest : public testing::Test {
protected:
    FrameMenuTest() { client.resize(800, 600); }

    BitmapFrame* Open()
    {
        BitmapFrame* frame = OpenImageWindow(client, counter, "", 640, 480);
        return frame;
    }

    // The order of these members matters. The scope refers to prompts and so must come after it,
    // and since members are destroyed in reverse, the MDI area goes first while the scripted
    // prompts are still in place.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20302;
};

// Brings the enabled, checked and text state of a whole menu tree up to date without opening a
// popup. The states are a snapshot, so it has to run again after anything that may change them.
void EnableAll(QMenu* menu, PWindow* target)
{
    RunMenuEnablers(menu, target);
    for (QAction* a : menu->actions())
        if (a->menu())
            EnableAll(a->menu(), target);
}

// Calls fn for a popup's own action before going into the popup. Unlike Collect it also passes
// separators, so callbacks have to pick their actions by id.
void ForEachAction(QMenu* menu, const std::function<void(QAction*)>& fn)
{
    for (QAction* a : menu->actions()) {
        fn(a);
        if (a->menu())
            ForEachAction(a->menu(), fn);
    }
}

// Sorts each item of an empty window's full menu into one of several expectations: a few ids with
// fixed results, commands without a handler, commands that need a master, and the rest, which must
// agree with their enabler.
TEST_F(FrameMenuTest, ItemsWithoutHandlerAreGreyAndHandledOnesFollowTheirEnablers)
{
    // Master commands that an empty window offers greyed out.
    const std::set<int> kNeedMaster = {CM_DARKADDLIST, CM_FLATADDLIST, CM_DARKSAVE,   CM_FLATSAVE,   CM_DARKREMOVE,
                                       CM_FLATREMOVE,  CM_BIASREMOVE,  CM_DARKWEIGHT, CM_FLATWEIGHT,
                                       CM_DARKDESCRIPTION, CM_FLATDESCRIPTION, CM_DARKDEBAYER_FIRST, CM_DARKDEBAYER_FIRST + 1,
                                       CM_DARKDEBAYER_FIRST + 2, CM_DARKDEBAYER_FIRST + 3, CM_DARKDEBAYER_LAST,
                                       CM_DARKKEEPFILE,          CM_FLATKEEPFILE};
    BitmapFrame* frame = Open();
    // Type 0 is the full menu with six popups, type 1 the reduced one with five. Setting it
    // explicitly makes the test independent of the type the frame opened with.
    frame->SetMenuType(0);
    ASSERT_NE(frame->Menu(), nullptr);
    std::set<int> unhandled;
    // Spreads the ranges without a handler into single ids, with both ends included: a range from
    // 5 to 7 would add 5, 6 and 7.
    for (const CommandRange& r : BitmapView::CommandRanges())
        if (!r.handled)
            for (int id = r.first; id <= r.last; ++id)
                unhandled.insert(id);

    // All enablers run before the first check. Otherwise the loop below would read the states the
    // items were built with.
    for (QAction* top : frame->Menu()->actions())
        EnableAll(top->menu(), frame);
    int grey = 0;
    for (QAction* top : frame->Menu()->actions())
        ForEachAction(top->menu(), [&](QAction* a) {
            // The first matching branch decides, so the fixed ids must come before the general
            // groups. An id found in both unhandled and kNeedMaster is counted as grey once.
            const int id = ActionCommandId(a);
            if (id == CM_DEBAYERPOPUP) {
                EXPECT_TRUE(a->isEnabled());
                EXPECT_EQ(FromQ(a->text()), "(&De)bayer []");
            } else if (id == CM_LISTPATHS) {
                // The item's grey state here comes from its enabler, so it is kept apart from the
                // unhandled commands and not counted in grey.
                EXPECT_FALSE(a->isEnabled());  // the window has no image list
            } else if (id == CM_ALIGN || id == CM_STACK) {
                // Aligning and stacking need a list with a frame besides the master.
                EXPECT_FALSE(a->isEnabled());
            } else if (unhandled.count(id)) {
                EXPECT_FALSE(a->isEnabled()) << id;
                ++grey;
            } else if (kNeedMaster.count(id)) {
                EXPECT_FALSE(a->isEnabled()) << id << ": needs a master";
                ++grey;
            } else if (id != 0) {
                // Enabled as the item's own enabler says (enabled without one).
                CommandEnabler ce(id);
                // Asks the frame directly with a new enabler object and compares the answer with
                // the menu action. This shows that RunMenuEnablers passed the result on, without a
                // second list of expected states to maintain.
                frame->EnableCommand(ce);
                EXPECT_EQ(a->isEnabled(), ce.enabled) << id;
            }
        });
    EXPECT_GT(grey, 10);  // fewer as the later features take their commands

    // Handled items keep their enablers: the view flags check their items.
    ForEachAction(frame->Menu()->actions().back()->menu(), [&](QAction* a) {
        // The last popup of the bar is "&Ansicht           ". In a newly opened window the
        // follow-image item is checked and the zoom-to-window item is not.
        if (ActionCommandId(a) == CM_FOLLOWIMAGE) {
            EXPECT_TRUE(a->isChecked());
        }
        if (ActionCommandId(a) == CM_ZOOMTOWINDOW) {
            EXPECT_FALSE(a->isChecked());
        }
    });
}

// Triggers the switch inside the full menu and expects the same frame to hold the reduced one
// afterwards, then goes back to the full menu through SetMenuType.
TEST_F(FrameMenuTest, TheSwitchItemRebuildsTheFramesMenuAtOnce)
{
    BitmapFrame* frame = Open();
    frame->SetMenuType(0);
    EXPECT_EQ(Titles(*frame->Menu()).size(), 6u);
    QAction* reduce = nullptr;
    ForEachAction(frame->Menu()->actions()[4]->menu(), [&](QAction* a) {
        if (ActionCommandId(a) == CM_REDUCEMENUS)
            reduce = a;
    });
    // Fatal, because the action is dereferenced next. The search above uses index 4, the place of
    // "&Makro  " in the full bar.
    ASSERT_NE(reduce, nullptr);
    // The action belongs to the menu that its own command replaces, so neither it nor a menu
    // pointer taken earlier is used after this. Processing events lets queued work finish before
    // the new menu is read.
    reduce->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame->MenuType(), 1);
    EXPECT_EQ(Titles(*frame->Menu()).size(), 5u);
    // In the reduced bar "&Makro  " has moved to index 3. It must have been filled, not merely
    // given a title.
    EXPECT_FALSE(frame->Menu()->actions()[3]->menu()->actions().isEmpty());
    // Coming from type 1, the value -1 gives the six popups of the full menu again.
    frame->SetMenuType(-1);
    EXPECT_EQ(Titles(*frame->Menu()).front(), "&Datei  ");
    EXPECT_EQ(Titles(*frame->Menu()).size(), 6u);
}

// The section tools 1 and 2 work on the image list's sections and wait for
// its entries; section 3, the section dialog and the pixel-info tool are
// there in an empty window too.
TEST_F(FrameMenuTest, SectionToolsOneAndTwoFollowTheListTheOthersAreAlwaysThere)
{
    BitmapFrame* frame = Open();
    frame->SetMenuType(0);
    // Runs the enablers anew and returns the state of the five section and pixel-info commands.
    // Because whole maps are compared, an item missing from the menu fails just as a wrong state
    // does.
    auto shown = [&] {
        std::map<int, bool> enabled;
        for (QAction* top : frame->Menu()->actions())
            EnableAll(top->menu(), frame);
        for (QAction* top : frame->Menu()->actions())
            ForEachAction(top->menu(), [&](QAction* a) {
                const int id = ActionCommandId(a);
                if (id == CM_SECTION1 || id == CM_SECTION2 || id == CM_SECTION3 || id == CM_SECTIONMANUAL ||
                    id == CM_PIXELINFOCOPY)
                    enabled[id] = a->isEnabled();
            });
        return enabled;
    };
    const std::map<int, bool> empty = shown();
    EXPECT_EQ(empty, (std::map<int, bool>{{CM_PIXELINFOCOPY, true}, {CM_SECTION1, false}, {CM_SECTION2, false},
                                          {CM_SECTION3, true}, {CM_SECTIONMANUAL, true}}));
    // A listed frame, still no image shown.
    frame->ImageView()->Document().List().SetEntry(0, "/bilder/m31_001.fits");
    // Makes sure that the list entry alone is what enables sections 1 and 2: no image has been
    // loaded along with it.
    ASSERT_TRUE(frame->ImageView()->Shown().isNull());
    const std::map<int, bool> listed = shown();
    EXPECT_EQ(listed, (std::map<int, bool>{{CM_PIXELINFOCOPY, true}, {CM_SECTION1, true}, {CM_SECTION2, true},
                                           {CM_SECTION3, true}, {CM_SECTIONMANUAL, true}}));
    // The manual section of an empty window does nothing.
    frame->HandleCommand(CM_SECTIONMANUAL, 0, nullptr);
    // Gives a message box that was only queued the chance to appear before the script is checked
    // for boxes.
    QApplication::processEvents();
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Compares four key menus with the matching popups of the full menu, so that a change to one
// without the other is noticed. The dark and flat key menus aren't compared here and are covered
// by rows in kSpots.
TEST(ImageWindowMenus, TheKeyMenusHoldTheirPopupsItemsAndOtherIdsHaveNone)
{
    // Each key menu carries the items of its popup in the full menu.
    struct Pair {
        int keyMenu;
        const char* path;
    };
    const Pair pairs[] = {
        {kBadPixelKeyMenu, "&Bearbeiten  /&Korrekturbilder + Crop/Badpi&xel + Crop\tAlt-X/"},
        {kSectionKeyMenu, "&Bearbeiten  /Bilda&usschnitte\tAlt-A/"},
        {kCopyKeyMenu, "&Bearbeiten  /&Kopieren\tAlt-K/"},
        {kListKeyMenu, "&Datei  /Bilder-&Liste\tAlt-L/"},
    };
    const std::vector<Item> full = MenuItems(kFullMenu);
    for (const Pair& p : pairs) {
        std::vector<std::string> fromFull;
        // Only the popup's own level is taken, with the titles of nested popups but not their
        // contents. The empty path picks the same level of the key menu.
        for (const Item& i : full)
            if (i.path == p.path)
                fromFull.push_back(i.text);
        std::vector<std::string> keys;
        for (const Item& i : MenuItems(p.keyMenu))
            if (i.path.empty())
                keys.push_back(i.text);
        // A key menu may carry further items after those of its popup, so only the leading part is
        // compared. This check must come before the resize, which would otherwise fill a shorter
        // list with empty texts.
        ASSERT_GE(keys.size(), fromFull.size()) << p.keyMenu;
        keys.resize(fromFull.size());
        EXPECT_EQ(keys, fromFull) << p.keyMenu;
    }
    // The popup builder returns null for an id that is no popup, and that includes the id of the
    // full menu, which only BuildImageWindowMenu accepts.
    EXPECT_EQ(BuildImageWindowPopup(17818, nullptr, nullptr), nullptr);
    EXPECT_EQ(BuildImageWindowPopup(kFullMenu, nullptr, nullptr), nullptr);
}

// Follows the three ways to a popup: a key command, a right click, and a direct call with a
// position. Each popup is closed before the next is requested, so OpenPopup can't report an
// earlier one.
TEST_F(FrameMenuTest, KeyCommandsAndTheRightButtonShowTheirMenusWhoseItemsReachTheView)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    struct KeyMenu {
        int command;
        const char* first;
    };
    // Each command is paired with the first text of the menu it must open. Command 17830, which
    // the key table gives for Alt+D, has to show the dark menu that begins with "&Darkframe
    // subtrahieren\tStrg+D".
    const KeyMenu menus[] = {
        {17830, "&Darkframe subtrahieren\tStrg+D"},
        {17831, "&Flat-Korrektur durchführen"},
        {17833, "Badpixel-&Map erstellen"},
        {17834, "Ausschnitt &1 definieren\tAlt+1"},
        {17835, "&Alles kopieren\tStrg+Shift+C"},
        {17836, "Bilder-&Liste bearbeiten...\tStrg+L"},
    };
    for (const KeyMenu& m : menus) {
        frame->HandleCommand(m.command, 0, nullptr);
        // HandleCommand returns while the popup is still open, and that is what allows its items
        // to be read here. The check is fatal because the next lines dereference the popup.
        ASSERT_NE(view->OpenPopup(), nullptr) << m.command;
        EXPECT_TRUE(view->OpenPopup()->isVisible());
        EXPECT_EQ(FromQ(view->OpenPopup()->actions().value(0)->text()), m.first);
        view->OpenPopup()->close();
    }
    // The dark's Bayer popup is grey without a master dark.
    frame->HandleCommand(17830, 0, nullptr);
    ForEachAction(view->OpenPopup(), [](QAction* a) {
        if (ActionCommandId(a) == CM_DARKDEBAYERPOPUP) {
            EXPECT_FALSE(a->isEnabled());
        }
    });
    view->OpenPopup()->close();

    // The right button opens the context menu where it was pressed; its zoom
    // item reaches the view.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 40), view->viewport()->mapToGlobal(QPoint(30, 40)));
    // sendEvent delivers the event before it returns, so the popup can be fetched right away and
    // the event may live on the stack.
    QApplication::sendEvent(view->viewport(), &click);
    QMenu* context = view->OpenPopup();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(FromQ(context->actions().value(0)->text()), "Bild in &Normalgröße darstellen\tEsc");
    // Kept from before the trigger, since the test fixes only the direction of the change and not
    // the size of a zoom step.
    const int zoom = view->Zoom();
    for (QAction* a : context->actions())
        if (ActionCommandId(a) == CM_ZOOMOUT)
            a->trigger();
    EXPECT_LT(view->Zoom(), zoom);
    context->close();

    // A position picks one popup of the menu: the context menu's copy popup.
    view->ShowPopupMenu(kContextMenu, 9);
    // Position 9 opens the nested popup itself, so the first text is the one that command 17835
    // showed above and not the first item of the context menu.
    ASSERT_NE(view->OpenPopup(), nullptr);
    EXPECT_EQ(FromQ(view->OpenPopup()->actions().value(0)->text()), "&Alles kopieren\tStrg+Shift+C");
    view->OpenPopup()->close();
    // A position without a popup shows nothing.
    view->ShowPopupMenu(kContextMenu, 0);
    // The context menu begins with the plain item "Bild in &Normalgröße darstellen\tEsc", so there
    // is no popup to open at position 0 and OpenPopup must be null.
    EXPECT_EQ(view->OpenPopup(), nullptr);
}

} // namespace

}  // namespace ORV_UNITY_ID
