// Dialog 15700 "Auswahl von Binärdaten:": how raw numbers are read from a
// file, that is where they start, how many there are, the bytes between
// them, their type with or without sign and, when the caller asks, whether
// they become X, Y or Z. With a file it shows its length, refuses a range
// that passes the file's end and lets the user inspect the bytes first.
#pragma once

#include <cstdint>
#include <string>

#include "ui/HDialog.h"

struct BinImportFormat;
class Check16;
class QLabel;
class RadioGroup;
class RandomFile;
class S32Edit;

struct BinFmtDialogIds {
    static constexpr int kResource = 15700;
    static constexpr int kFormat = 15702;  // buttons 15703-15708
    static constexpr int kSigned = 15709;
    static constexpr int kStart = 15710, kCount = 15711, kGap = 15712;
    static constexpr int kTarget = 15713;  // buttons 15714-15716
    static constexpr int kInspect = 15717;
    static constexpr int kLength = 15718;
    static constexpr int kHelpTopic = 7706;
};

class BinFmtDialog : public HDialog {
public:
    // The format is edited in place and written on OK; file (attached for
    // reading) and name may be null.
    BinFmtDialog(QWidget* parent, BinImportFormat& format, RandomFile* file, const char* fileName);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    void FormatChanged();

    BinImportFormat& format_;
    RandomFile* file_;
    std::string name_;
    int64_t length_ = -1;
    int32_t start_ = 0, count_ = 0, gap_ = 0;
    S32Edit* startEdit_ = nullptr;
    S32Edit* countEdit_ = nullptr;
    S32Edit* gapEdit_ = nullptr;
    RadioGroup* formatGroup_ = nullptr;
    RadioGroup* targetGroup_ = nullptr;
    Check16* signedBox_ = nullptr;
    QLabel* lengthText_ = nullptr;
};
