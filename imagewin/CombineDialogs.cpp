// The dialogs of combining by paste (see CombineDialogs.h).
#include "imagewin/CombineDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/NumEditClasses.h"

namespace {

// Asks for the settings of combining by paste, in two dialogs that leave the caller's settings
// alone until OK. ColourCombineDialog shows the flag bits as eight boxes and edits a copy of the
// offset; its OK branch validates, then writes both back. AskChannelMix does the same with local
// variables and a generic input dialog, and assigns the whole record at the end.
const char* const kBoxTexts[8] = {
    "&Rot",
    "&Grün",
    "&Blau",
    "Farbeiträge ge&wichten mit der Augenempfindlichkeit",
    "&Pegel korrigieren, wenn nicht alle Farben verwendet werden",
    "A&uf das Robbild anwenden (ohne Flat und Dark)",
    "Ergebnis in einem &neuen Fenster anzeigen",
    "Abschwächen entsprechend der Farb&sättigung",
};

DialogDescr CombineDialogsDescr()
{
    DialogDescr d;
    d.resourceId = ColourCombineDialog::kResource;
    d.helpTopic = kColourCombineHelp;
    return d;
}

QCheckBox* CombineDialogsBox(const HDialog* d, int bit)
{
    // Box ids run with the bits: bit 3 is 19034 + 3 = 19037.
    return qobject_cast<QCheckBox*>(d->Item(ColourCombineDialog::kFirstBox + bit));
}

} // namespace

ColourCombineDialog::ColourCombineDialog(QWidget* parent, ColourCombineOptions& options)
    : HDialog(parent, CombineDialogsDescr()), options_(options), offset_(options.offset)
{
    setWindowTitle(ToQ("Farbton und Intensität kombinieren"));
    auto* main = new QVBoxLayout(this);
    // The index is at once the position in kBoxTexts, the flag bit and the id offset, so moving a
    // text to another place changes which flag its box sets.
    for (int bit = 0; bit < 8; ++bit)
        main->addWidget(AddCtrl(new QCheckBox(ToQ(kBoxTexts[bit]), this), kFirstBox + bit));
    auto* row = new QGridLayout;
    // The edit is bound to offset_, not to options_.offset, so a cancelled dialog leaves the
    // caller's offset as it was.
    offsetEdit_ = new DblEdit(this, kOffsetEdit, &offset_, -255.993, 255.993);
    auto* label = new QLabel(ToQ("O&ffset zu Farbtonwerten addieren:"), this);
    label->setBuddy(offsetEdit_);
    row->addWidget(label, 0, 0);
    row->addWidget(AddCtrl(offsetEdit_, kOffsetEdit), 0, 1);
    main->addLayout(row);
    main->addLayout(AddButtonRow({{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}, {IDHELP, "Hilfe"}}));
}

bool ColourCombineDialog::Ask(QWidget* parent, ColourCombineOptions& options)
{
    ColourCombineDialog dialog(parent, options);
    dialog.Execute();
    // ok_ is set only in the OK branch of HandleCommand; every other way of closing leaves it
    // false.
    return dialog.ok_;
}

void ColourCombineDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // Bit by bit: flags of 5 (binary 101) check boxes 0 and 2 and clear the rest.
    for (int bit = 0; bit < 8; ++bit)
        CombineDialogsBox(this, bit)->setChecked((options_.flags >> bit) & 1);
}

void ColourCombineDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == IDHELP) {
        ShowHelpTopic(this, kColourCombineHelp);
        return;
    }
    // Only an IDOK that comes with a sender is the answer handled below; everything else is left
    // to the base class.
    if (id != IDOK || !sender) {
        HDialog::HandleCommand(id, code, sender);
        return;
    }
    // An offset that fails validation keeps the dialog open, with nothing written to the options
    // yet.
    if (!offsetEdit_->Validate(false))
        return;
    offsetEdit_->Store();
    // Built up from zero, so bits above 7 that the options held before are dropped. Boxes 0 and 3
    // checked give 1 + 8 = 9.
    uint32_t flags = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (CombineDialogsBox(this, bit)->isChecked())
            flags |= 1u << bit;
    options_.flags = flags;
    options_.offset = offset_;
    ok_ = true;
    CloseWindow(IDOK);
}

bool AskChannelMix(QWidget* parent, ChannelMixSettings& s)
{
    // Working copies for the items to point at; s is not touched on Cancel.
    int32_t plane = s.plane;
    double own = s.own, red = s.red, green = s.green, blue = s.blue, weight = s.weight;
    InputItem items[7];
    items[0].SetInt(InputItem::Int, 0, &plane, 1, 4);
    items[1].SetDouble(0, &own, -1000, 1000);
    items[2].SetDouble(0, &red, -1000, 1000);
    items[3].SetDouble(0, &green, -1000, 1000);
    items[4].SetDouble(0, &blue, -1000, 1000);
    items[5].SetDouble(0, &weight, -1000, 1000);
    // The first six texts belong to items 0 to 5 in this order, then come the caption and the null
    // entry that ends the list. A new field needs its item and its text at the same position.
    const AutoText texts[] = {
        {"In welche &Farbebene des Bildes soll die Mischung eingefügt werden?  (1..4 für Rot, Grün, Blau, "
         "Gewichtung)",
         0},
        {"Beitrag der &Ziel-Farbebene\r\n (1.0 für volle Helligkeit)", 0},
        {"Beiträge des Bildes in der Zwischenablage:\r\nGewichtung des &Rot-Kanals", 0},
        {"Gewichtung des &Grün-Kanals ...", 0},
        {"Gewichtung des &Blau-Kanals ...", 0},
        {"Gewichtung des Ge&wicht-Kanals ...", 0},
        {"Farbebenen mischen und einfügen:", 0},
        {nullptr, 0},
    };
    {
        AutoNEditDialog dialog(parent, DialogDescr{kChannelMixHelp, 0}, items, texts);
        dialog.Execute();
    }
    // AutoNEditOk() takes no dialog as argument, so it has to be asked directly after this one,
    // before another such dialog can run.
    if (!AutoNEditOk())
        return false;
    // Filled by position: the values must stand in the order of the members of ChannelMixSettings.
    s = ChannelMixSettings{plane, own, red, green, blue, weight};
    return true;
}

namespace {

[[maybe_unused]] const bool kListedCombineDialogs = ListDialog("colour_combine", [](QWidget* p) {
    ColourCombineOptions options;
    ColourCombineDialog::Ask(p, options);
});
[[maybe_unused]] const bool kMixListed = ListDialog("channel_mix", [](QWidget* p) {
    ChannelMixSettings settings;
    AskChannelMix(p, settings);
});

} // namespace
