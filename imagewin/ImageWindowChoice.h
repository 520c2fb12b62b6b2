// The choice of an image window (dialog 17009 "Fenster auswählen"): the
// image windows by title in list box 15380 under a caption, the given
// window preselected; OK with a selection gives its view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/HDialog.h"

class BitmapView;
class QListWidget;

class ImageWindowChoice : public HDialog {
public:
    static constexpr int kResource = 17009;
    static constexpr int kList = 15380;
    static constexpr int kLegend = 1136;

    struct Row {
        int32_t id;        // window id
        std::string title;
        BitmapView* view;
    };

    ImageWindowChoice(QWidget* parent, const std::string& caption, std::vector<Row> rows, int32_t preset);

    // Runs the dialog; the chosen view, null when cancelled or nothing chosen.
    static BitmapView* Choose(QWidget* parent, const std::string& caption, const std::vector<Row>& rows,
                              int32_t preset);

    void SetupWindow() override;
    bool CanClose() override;
    BitmapView* Chosen() const { return chosen_; }

private:
    std::vector<Row> rows_;
    int32_t preset_;
    QListWidget* list_;
    BitmapView* chosen_ = nullptr;
};
