// The page font dialog.
#include "plotwin/FontDialog.h"

#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QVBoxLayout>
#include <cmath>

#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"
#include "plot/DiagWindow.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"

namespace {

DialogDescr FontDescr()
{
    DialogDescr d;
    d.helpTopic = FontDialog::kHelpTopic;
    return d;
}

}  // namespace

// Both conversions cover the same six properties: face, height, weight, italic, underline and
// strike-out.
QFont QFontOfPageFont(const PageFont& f)
{
    QFont font(ToQ(f.face));
    // The sign of the height is dropped and 0 counts as 1, because setPointSizeF needs a size
    // above zero: -120 gives 12.0 points, 0 gives 0.1.
    font.setPointSizeF(std::max(1, std::abs(f.height)) / 10.0);
    // A weight of 0 or less counts as 400, and the rest is held to Qt's range, so 950 becomes 900
    // and 50 becomes 100.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight > 0 ? f.weight : 400, 100, 900)));
    font.setItalic(f.italic != 0);
    font.setUnderline(f.underline != 0);
    font.setStrikeOut(f.strikeOut != 0);
    return font;
}

PageFont PageFontOfQFont(const QFont& font, const PageFont& base)
{
    // Starting from base keeps the fields that a QFont cannot supply.
    PageFont f = base;
    f.face = FromQ(font.family());
    // Qt reports -1 here for a font sized in pixels; 12 points then stand in, stored as 120.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    f.height = static_cast<int32_t>(std::lround(points * 10));
    f.weight = static_cast<int32_t>(font.weight());
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    return f;
}

FontDialog::FontDialog(QWidget* parent, DiagWindow& window, DiagList* list)
    : HDialog(parent, FontDescr()), window_(window), list_(list)
{
    setWindowTitle(ToQ("Schriftart auswählen"));
    auto* main = new QVBoxLayout(this);
    // Slot 2 is read here and written in Apply.
    chooser_ = new QFontDialog(QFontOfPageFont(window.Page().GetPageFont(2)), this);
    // The chooser is embedded as a plain child widget: it must bring no buttons of its own, must
    // not be the native dialog, and must lose its window flags, or it would open as a separate
    // window.
    chooser_->setOption(QFontDialog::NoButtons);
    chooser_->setOption(QFontDialog::DontUseNativeDialog);
    chooser_->setWindowFlags(Qt::Widget);
    SetCtrlId(chooser_, kChooser);
    // The chooser's own texts name its fields.
    for (QLabel* label : chooser_->findChildren<QLabel*>())
        if (QWidget* field = label->buddy())
            LabelField(label, field);
    // The family and style edits stand in the column of the list their
    // text names.
    if (auto* grid = qobject_cast<QGridLayout*>(chooser_->layout())) {
        for (QLineEdit* edit : chooser_->findChildren<QLineEdit*>()) {
            const int at = grid->indexOf(edit);
            // Skips edits outside the grid itself, such as those inside compound fields, and edits
            // that already got a label through a buddy.
            if (at < 0 || !FieldLabelText(edit).isEmpty())
                continue;
            int row = 0, col = 0, rows = 0, cols = 0;
            grid->getItemPosition(at, &row, &col, &rows, &cols);
            // Goes downwards, so with several labels in the column the one nearest the edit is
            // passed last.
            for (int r = 0; r < row; ++r)
                if (QLayoutItem* item = grid->itemAtPosition(r, col))
                    if (auto* label = qobject_cast<QLabel*>(item->widget()))
                        LabelField(label, edit);
        }
    }
    main->addWidget(chooser_, 1);
    main->addLayout(AddButtonRow({{IDOK, "OK"}, {kApply, "&Übernehmen"}, {IDCANCEL, "Abbrechen"}, {kHelp, "&Hilfe"}}));
}

void FontDialog::Apply()
{
    window_.Page().SetPageFont(PageFontOfQFont(chooser_->currentFont(), window_.Page().GetPageFont(2)), 2);
    if (list_)
        for (int i = 0; i < list_->Count(); ++i)
            if (Diagram* d = list_->GetDiagram(i))
                d->MarkLayoutDirty();
    // Comes after the marks, so that a repaint finds the diagrams already due for a new layout.
    window_.Invalidate(false);
}

void FontDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case IDOK:
        Apply();
        Destroy(IDOK);
        return;
    case kApply: Apply(); return;
    case kHelp: ShowHelpTopic(this, kHelpTopic); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

namespace {

// The window is declared before the dialog, which holds a reference to it, and so is destroyed
// after it.
void RunFontSample(QWidget* parent)
{
    DiagWindow window("Muster");
    FontDialog dialog(parent, window, nullptr);
    dialog.Execute();
}

[[maybe_unused]] const bool kListedFont = ListDialog("plot_page_font", RunFontSample);

}  // namespace
