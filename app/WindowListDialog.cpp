// The window-list dialog (see WindowListDialog.h).
#include "app/WindowListDialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

// Builds a modal choice of one row from the given lines. The row is the only result: CanClose
// copies it into chosen_, where Chosen() reads it once the dialog has closed. A selected index
// outside the list, such as -1, preselects nothing.
WindowListDialog::WindowListDialog(QWidget* parent, const std::vector<std::string>& lines,
                                   int selected)
    : HDialog(parent, DialogDescr{})
{
    setWindowTitle(ToQ("Fenster-Liste"));
    auto* main = new QVBoxLayout(this);
    auto* prompt = new QLabel(ToQ("Fenster auswählen:"), this);
    main->addWidget(AddCtrl(prompt, IDC_LISTSEL_PROMPT));
    list_ = new QListWidget(this);
    for (const std::string& line : lines)
        list_->addItem(ToQ(line));
    if (selected >= 0 && selected < list_->count())
        list_->setCurrentRow(selected);
    main->addWidget(AddCtrl(list_, IDC_LISTSEL_LIST));
    // A double click ends the dialog with the same IDOK as the Ok button.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { CloseWindow(IDOK); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton(IDOK, "&Ok"));
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    main->addLayout(buttons);
}

bool WindowListDialog::CanClose()
{
    // currentRow() is -1 without a current row, so an empty list closes with -1.
    chosen_ = list_->currentRow();
    return true;
}

namespace {

// Initialising the constant makes the ListDialog call at program start; its value is not read.
[[maybe_unused]] const bool kListed = ListDialog("window_list", [](QWidget* p) {
    WindowListDialog(p, {"1 Datenansicht", "2 Bild 1 - M 42.fits", "3 Plot 1"}, 1).Execute();
});

} // namespace
