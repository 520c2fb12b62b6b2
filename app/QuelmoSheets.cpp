// The client's workbook imports: the range the user marks split into sets
// by dialog 15830 (command 7170 and dropped or opened workbooks), and the
// sheet read of programs.
#include "app/Quelmo.h"

#include <QPushButton>

#include "plotwin/SheetFieldDialog.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetSetImport.h"
#include "ui/SheetRangePrompts.h"

namespace {

// The import's questions in the client's windows.
class ClientSheetUi : public SheetSetImportUi {
public:
    explicit ClientSheetUi(QWidget* window) : window_(window) {}

    int ImportRange(const std::string& path, SheetImport& sheet, int mode, std::string& error) override
    {
        return ImportSheetRangeFor(window_, path, sheet, mode, error);
    }

    int AskField(SheetFieldOptions& options, int result, bool line3D) override
    {
        SheetFieldDialog dialog(window_, options, result, true);
        dialog.EnableCtrl(SheetFieldDialog::IDC_LINE3D, line3D);
        if (auto* columns = qobject_cast<QPushButton*>(dialog.Item(SheetFieldDialog::IDC_SPLIT_COLUMNS)))
            columns->setDefault(true);
        dialog.Execute();
        return dialog.Answer();
    }

private:
    QWidget* window_;
};

}  // namespace

void Quelmo::ImportSpreadsheet(ImportRequest& request)
{
    ClientSheetUi ui(window());
    ImportSheetIntoSets(loader_, request, ui);
}

bool Quelmo::ImportSpreadsheetIntoSet(const char* name, int32_t n, const SheetRequest& options)
{
    ClientSheetUi ui(window());
    return ImportSheetIntoSet(loader_, SheetApplication(), ui, name, n, options);
}
