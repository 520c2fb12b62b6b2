// The catalogue of the program's dialogs: each dialog's source lists a sample
// run of it (the dialog shown as the program shows it, on sample values), so
// that every dialog can be looked at and checked against the layout rules.
#pragma once

#include <vector>

class QWidget;

struct CatalogEntry {
    const char* name;           // file name of its picture: letters, digits, '_'
    void (*run)(QWidget* parent);  // shows the dialog modally and returns when it closes
};

// Lists a dialog (at static initialisation); returns true.
bool ListDialog(const char* name, void (*run)(QWidget* parent));
// Every listed dialog, in name order.
std::vector<CatalogEntry> DialogCatalog();
