// The dialog "Datei im Textformat laden" (15800): comment lines, positions of
// X, Y and Z, the layout of the numbers, the number of ordinate sets, decimal
// character, placeholder and replacement value of a text import, bound to
// its settings record; "Ok für a&lle" for a row of files.
#pragma once

#include <cstdint>

#include "data/TextImportSettings.h"
#include "ui/HDialog.h"

class IntEdit;
class DblEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class RadioGroup;

class TextInDialog : public HDialog {
public:
    static constexpr int kResource = 15800;
    static constexpr int kComments = 15801, kX = 15802, kY = 15803, kZ = 15804, kFileInfo = 15805;
    static constexpr int kFileName = 15807, kOrdinateSets = 15808, kIndependentX = 15809;
    static constexpr int kLayoutGroup = 15810, kFirstLayout = 15811, kXLabel = 15820;
    static constexpr int kPlaceholder = 15821, kReplacement = 15822, kDecimalGroup = 15823;
    static constexpr int kPoint = 15824, kComma = 15825, kOkForAll = 15826;

    // Clears the fixed mark of the settings' comment lines.
    TextInDialog(QWidget* parent, TextImportSettings& settings);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // The controls follow the layout chosen.
    void LayoutChanged(int layout);
    void CmOkForAll();
    int CurrentLayout() const;

private:
    void Build();

    TextImportSettings& settings_;
    int16_t layout_ = 0;
    int16_t decimal_ = 0;
    int32_t shownSets_ = 1;
    IntEdit* comments_ = nullptr;
    IntEdit* x_ = nullptr;
    IntEdit* y_ = nullptr;
    IntEdit* z_ = nullptr;
    IntEdit* sets_ = nullptr;
    DblEdit* replacement_ = nullptr;
    QLineEdit* placeholder_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QCheckBox* independent_ = nullptr;
    QLabel* xLabel_ = nullptr;
    RadioGroup* layouts_ = nullptr;
    RadioGroup* decimals_ = nullptr;
};
