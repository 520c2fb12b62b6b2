// Pictures of the list controls as the program shows them, on sample data:
// the data-set list and combo box, a checked drag list with its special row
// and insertion bar, the value slider with its edit, the tab control and the
// file-name combo box with its browse button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "data/DDtIterator.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "support/ScriptedPrompts.h"
#include "ui/ChkDragList.h"
#include "ui/DListBox.h"
#include "ui/DragListData.h"
#include "ui/FileComboBox.h"
#include "ui/HDialog.h"
#include "ui/HTabControl.h"
#include "ui/NumEditClasses.h"
#include "ui/SetBox.h"
#include "ui/dHSlider.h"

namespace ORV_UNITY_ID {

namespace {

// Supplies the sample rows when the list is refilled. The first row carries the special mark and
// the third is left unchecked, so each state appears in the picture.
class Frames : public DragListData {
public:
    void Fill(HDragList& list) override
    {
        // The static_cast is not checked at run time, so this model may only be given to a
        // ChkDragList.
        auto& chk = static_cast<ChkDragList&>(list);
        chk.AddStringData("Licht_001.fits\t12.3 s", DLR_CHECKED | DLR_SPECIAL);
        chk.AddStringData("Licht_002.fits\t12.1 s", DLR_CHECKED);
        chk.AddStringData("Licht_003.fits\t11.8 s", 0);
        chk.AddStringData("Licht_004.fits\t12.4 s", DLR_CHECKED);
    }
};

// Shows a widget and saves its picture under the given name.
void Save(QWidget& w, const char* name)
{
    w.adjustSize();
    w.show();
    // Lets Qt handle the pending layout and paint events before the widget is grabbed.
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/controls";
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

// The pages have a control count of 0, so this array is only a placeholder; the picture needs just
// the tab titles.
const int16_t kPage1[] = {1};
const HTabPage kPages[] = {{kPage1, 0, "&Achsen"}, {kPage1, 0, "Kurven"}, {kPage1, 0, "&Texte"}};

}  // namespace

TEST(ListControlShots, EveryControlIsDrawn)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};

    DataSetStore store;
    const int32_t n = 6;
    for (int i = 0; i < 4; ++i) {
        store.EnsureSet(i);
        QuelmoData* set = DDtIterator(&store).MoveTo(i);
        set->X.InitN(ArryElemType::Double, 1, &n);
        // Set 2 gets X values but no Y values, so the lists also have to draw a set without Y
        // data.
        if (i != 2)
            set->Y.InitN(ArryElemType::Double, 1, &n);
        set->twoD = 1;
        // The last title is far longer than the others, to show how the controls draw a text that
        // may not fit.
        set->SetTitle(i == 3 ? "Eine sehr lange Messreihe über die ganze Nacht" : "Messreihe");
    }
    store.SelectActiveSet(1);
    store.MarkSetQuiet(3, true);
    {
        QWidget w;
        // The layout and both controls are children of w, which deletes them at the end of the
        // block while the store still exists.
        auto* l = new QVBoxLayout(&w);
        auto* list = new DListBox(&w, 1400, &store);
        list->Fill(1, -1, true, true, 40);
        auto* box = new SetBox(&w, 1401, &store, -1);
        box->Fill(1);
        l->addWidget(list);
        l->addWidget(box);
        Save(w, "data_set_lists");
    }
    {
        // The model is declared before the list that points to it, so it is destroyed after the
        // list.
        Frames model;
        ChkDragList list(nullptr, 1305, DLF_CHECKBOXES | DLF_DRAG | DLF_ONE_SPECIAL, &model);
        list.Refill();
        list.setCurrentRow(1);
        list.resize(260, 120);
        list.show();
        // Sets the insertion bar directly, so it is visible without a drag.
        list.SetMark(3);
        Save(list, "checked_drag_list");
    }
    {
        HDialog d(nullptr, DialogDescr{});
        auto* l = new QVBoxLayout(&d);
        double gain = 2.5;
        auto* slider = new dHSlider(&d, 1500, &gain, 100, 0, SLF_EDIT);
        slider->SetRange(0, 10, 10);
        slider->Refresh();
        auto* tabs = new HTabControl(&d, 1400, kPages, 3);
        auto* files = new FileComboBox(&d, 1600, 5);
        files->AddToHistory("/daten/M42_Summe.fits");
        l->addWidget(tabs);
        l->addWidget(slider);
        // The slider's edit and the browse button below are widgets of their own, so each has to
        // be added to the layout separately.
        l->addWidget(slider->DoubleCompanion());
        l->addWidget(files);
        l->addWidget(files->BrowseButton());
        Save(d, "slider_tabs_files");
    }
}

}  // namespace ORV_UNITY_ID
