// The part the display and plot selection dialogs share: the list of sets a
// diagram can show, one selection word per set (flags in the low half, the
// colour number in the high half), the three-state check boxes over the
// selected rows, the colour edit, the selection buttons and the preview of
// a single selected set.
#pragma once

#include <cstdint>
#include <vector>

#include "data/ColorPalette.h"

class ColorEdit;
class DataSetStore;
class DiagControl;
class DListBox;
class HDialog;
class PlotSelection;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QRadioButton;

// A check box of the panel and the word bit it shows; inverted boxes are
// checked while the bit is clear.
struct WordBox {
    int id;
    const char* text;
    uint32_t bit;
    bool inverted;
};

struct SelectionPanelIds {
    int list, mark;
    const char* markText;
    int colour;  // its colour button is colour + 1
    const char* paletteText;
    int preview;
    int all, marked, invert, shown;  // shown 0: none
    const char* allText;
};

class SetSelectionPanel {
public:
    SetSelectionPanel(HDialog& dialog, DataSetStore* store, const SelectionPanelIds& ids);

    // Adds the list, the boxes and the buttons; the boxes of the words and
    // an optional radio pair for a bit (first button set, second clear).
    void Build(QBoxLayout* into, const std::vector<WordBox>& boxes, int radioGroup, const char* radioTitle,
               const WordBox* radios);
    // The sets a diagram can show; the number of rows.
    int Fill();

    // The words from the selection, one per set of the store, and back.
    void TakeWords(PlotSelection& selection);
    void GiveWords(PlotSelection& selection) const;
    std::vector<uint32_t>& Words() { return words_; }

    // The keys of the selected rows.
    std::vector<int32_t> SelectedKeys() const;
    void SelectKeys(const std::vector<int32_t>& keys);
    // The boxes, the radio pair and the colour from the selected words;
    // with rebuild the preview too.
    void Update(bool rebuild, bool leaveMark = false);
    // The mark box checked or not over the selected rows; the number of
    // sets refused for their shape (the message then shown).
    int ApplyMark(bool on, bool allowMixedShapes, bool skipEmpty);
    bool AnyMarked() const;
    QCheckBox* MarkBox() const { return mark_; }
    ColorEdit* Colour() const { return colour_; }
    DListBox* List() const { return list_; }
    DiagControl* Preview() const { return preview_; }
    ColorPalette& Palette() { return palette_; }

    // The dialog's commands for the panel's controls; false for others.
    // changed is set when the list selection changed.
    bool HandleCommand(int id, int code, bool allowMixedShapes, bool skipEmpty);
    // The selection before the last change, to return to when the colour
    // edit holds a bad entry.
    bool selectionChanged = false;

private:
    void SelectionMoved();
    void BoxClicked(const WordBox& box);
    std::vector<int> Kinds() const;

    HDialog& dialog_;
    DataSetStore* store_;
    SelectionPanelIds ids_;
    std::vector<WordBox> boxes_;
    WordBox radios_[2] = {};
    bool hasRadios_ = false;
    std::vector<uint32_t> words_;
    std::vector<int32_t> lastKeys_;
    ColorPalette palette_;
    DListBox* list_ = nullptr;
    QCheckBox* mark_ = nullptr;
    std::vector<QCheckBox*> boxWidgets_;
    QRadioButton* radioWidgets_[2] = {};
    ColorEdit* colour_ = nullptr;
    DiagControl* preview_ = nullptr;
    bool restoring_ = false;
};

// Two curves for the sample runs of the selection dialogs.
DataSetStore& SampleCurveSets();
