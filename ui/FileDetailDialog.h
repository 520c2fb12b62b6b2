// Dialog 15740 "Datei-Info -- Details": the bytes of a file from a position
// as rows of hex bytes or typed numbers, and the value of the bytes at the
// position as every integer and floating-point type. Step buttons choose the
// format and the step of the position; a file dropped on the dialog is shown
// in place of the first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/HDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class RandomFile;
class U32Edit;

struct FileDetailIds {
    static constexpr int kResource = 15740;
    static constexpr int kName = 15741;
    static constexpr int kPosition = 15742;
    static constexpr int kByteSigned = 15743, kByteUnsigned = 15744, kByteHex = 15745;
    static constexpr int kWordSigned = 15746, kWordUnsigned = 15747, kWordHex = 15748;
    static constexpr int kLongSigned = 15749, kLongUnsigned = 15750, kLongHex = 15751;
    static constexpr int kDump = 15752;
    static constexpr int kFloat = 15753, kDouble = 15754, kLongDouble = 15755;
    static constexpr int kPositionLabel = 15756;
    static constexpr int kStepGroup = 15758, kFirstStep = 15759;  // ten buttons
    static constexpr int kHelpTopic = 7710;
};

inline constexpr const char* kFileEmptyText = "Die Datei ist leer!";

class FileDetailDialog : public HDialog {
public:
    // file is attached for reading by the caller and stays its own.
    FileDetailDialog(QWidget* parent, RandomFile* file, int64_t length, const char* fileName);
    ~FileDetailDialog() override;

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // The state the tests look at.
    uint32_t Position() const { return position_; }
    int Format() const { return format_; }
    uint32_t Step() const { return step_; }
    int Rows() const { return rows_; }
    // Shows the file from position 0.
    void Reset();
    // Chooses step button index (0 to 9), as a click does.
    void ChooseStep(int index);
    // Shows the file in place of the one shown (false with the error shown).
    bool TakeFile(const std::string& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DrawDump();
    void PositionChanged();

    RandomFile* file_;
    std::unique_ptr<RandomFile> ownFile_;
    int64_t length_;
    std::string name_;
    uint32_t position_ = 0;
    uint32_t step_ = 1;
    int format_ = 0;
    int rows_ = 8;
    bool dropping_ = false;
    QLabel* nameText_ = nullptr;
    U32Edit* positionEdit_ = nullptr;
    QPlainTextEdit* dump_ = nullptr;
};

// The detail dialog on the attached file, run modally; kFileEmptyText for an
// empty file (nothing shown), else null.
const char* ShowFileDetail(QWidget* parent, RandomFile* file, const char* fileName);
