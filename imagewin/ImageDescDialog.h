// The entry details dialog "Bildausrichtung bearbeiten": one entry of an
// image window's list with its file, the kind of its alignment, the sixteen
// coefficients of its transform in a grid, the match result and the
// entry's line. OK writes a changed name and transform back and tells the
// window (UM_ALIGNIMAGE 4); the list is asked for through UM_ALIGNIMAGE 3
// when the dialog opens and again when it closes, so a list that changed
// under the dialog is never written.
#pragma once

#include <cstdint>
#include <string>

#include "data/XFileData.h"
#include "imagedoc/EntryDetails.h"
#include "ui/HDialog.h"
#include "ui/WindowFileQuestions.h"

class DblGrid;
class FileComboBox;
class ImageList;
class RadioGroup;

class ImageDescDialog : public HDialog {
public:
    // Control ids.
    enum : int {
        kGridId = 19371, kRadioId = 19373, kFileId = 19379, kBrowseId = 19380, kMatchTextId = 19381,
        kEntryTextId = 19382,
    };

    ImageDescDialog(QWidget* parent, QWidget* window, int32_t position);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    int16_t Choice() const { return choice_; }

private:
    // The window's list, null when it does not answer.
    ImageList* AskList() const;
    void Browse();

    QWidget* window_;
    int32_t position_;
    double table_[kDetailCells] = {};
    int16_t choice_ = 0;
    WindowFileQuestions fileQuestions_{this};
    XFileData files_;
    DblGrid* grid_ = nullptr;
    RadioGroup* radios_ = nullptr;
    FileComboBox* fileBox_ = nullptr;
};
