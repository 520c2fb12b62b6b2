// The table input dialog: a prompt and a grid over a copy of a caller's
// array (one column for a vector, the matrix with its first index across)
// or of a data set's arrays; OK writes the copy back in the caller's own
// layout, Cancel leaves the caller's data as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "ui/HDialog.h"

class DblGrid;
class DSetGrid;
class d2DSet;

class GridInputDialog : public HDialog {
public:
    // Resource 1291 (with Help) when a help text is given, else 1290.
    GridInputDialog(QWidget* parent, const char* caption, const char* prompt, Arry& array, const char* helpText);
    // Resource 1291 when a help topic is given, else 1290.
    GridInputDialog(QWidget* parent, const char* caption, const char* prompt, Arry& array, int32_t helpTopic);
    // Always resource 1291.
    GridInputDialog(QWidget* parent, const char* caption, const char* prompt, d2DSet& set, const char* helpText);
    ~GridInputDialog() override;

    void SetArray(Arry& array);
    void SetDataSet(d2DSet& set);
    // n > 0 significant digits, n < 0 fixed decimals.
    void SetDigits(int n);

    DblGrid* ArrayGrid() const { return arrayGrid_; }
    DSetGrid* SetGrid() const { return setGrid_; }

    bool CanClose() override;
    void SetupWindow() override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void Build(const char* caption, const char* prompt, bool withHelp);
    void DropGrid();
    void InsertGrid(QWidget* grid);

    static constexpr int kGridMinWidth = 280;
    static constexpr int kGridMinHeight = 120;

    std::string prompt_;
    Arry* callerArray_ = nullptr;
    d2DSet* callerSet_ = nullptr;
    Arry copy_;
    std::vector<double> table_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    DblGrid* arrayGrid_ = nullptr;
    DSetGrid* setGrid_ = nullptr;
    int digits_ = 6;
};
