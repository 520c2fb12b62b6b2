// The image-window chooser (see ImageWindowChoice.h).
#include "imagewin/ImageWindowChoice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

// Shows image windows by title and returns the view of the one picked. Choose builds the dialog,
// runs it and reads Chosen; SetupWindow selects the preset, and CanClose turns the selected row
// into chosen_. The list box has the same order as rows_, so a row number serves as index into
// both.
ImageWindowChoice::ImageWindowChoice(QWidget* parent, const std::string& caption, std::vector<Row> rows,
                                     int32_t preset)
    : HDialog(parent, DialogDescr{0, kResource}), rows_(std::move(rows)), preset_(preset)
{
    // Sorted before the items are added; sorting later would break the match between list rows and
    // rows_.
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    setWindowTitle(ToQ("Fenster auswählen"));
    auto* layout = new QVBoxLayout(this);
    auto* legend = new QLabel(ToQ(caption), this);
    AddCtrl(legend, kLegend);
    layout->addWidget(legend);
    list_ = new QListWidget(this);
    AddCtrl(list_, kList);
    for (const Row& r : rows_)
        list_->addItem(ToQ(r.title));
    list_->setMinimumSize(260, 160);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK"));
    buttons->addWidget(AddButton(IDCANCEL, "Abbrechen"));
    layout->addLayout(buttons);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { CloseWindow(IDOK); });
}

void ImageWindowChoice::SetupWindow()
{
    HDialog::SetupWindow();
    // Compares window ids, not positions; an unknown preset selects nothing here.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == preset_)
            list_->setCurrentRow(static_cast<int>(i));
}

bool ImageWindowChoice::CanClose()
{
    const int row = list_->currentRow();
    // currentRow is -1 without a selection, which gives null.
    chosen_ = row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].view : nullptr;
    return true;
}

BitmapView* ImageWindowChoice::Choose(QWidget* parent, const std::string& caption, const std::vector<Row>& rows,
                                      int32_t preset)
{
    ImageWindowChoice dialog(parent, caption, rows, preset);
    if (dialog.Execute() != IDOK)
        return nullptr;
    return dialog.Chosen();
}

namespace {

// Registers a sample with two rows for the dialog catalog; their views are null.
[[maybe_unused]] const bool kListedImageWindowChoice = ListDialog("image_window_choice", [](QWidget* p) {
    ImageWindowChoice::Choose(p, "Bildfenster wählen:",
                              {{20303, "Bild 1 - M 42.fits", nullptr}, {20304, "Bild 2 - Summe", nullptr}}, 20303);
});

} // namespace
