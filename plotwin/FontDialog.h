// "Schriftart auswählen": the page font of a diagram window, chosen in the
// platform's font chooser with the buttons of the program's own dialogs,
// "&Übernehmen" among them.
#pragma once

#include "diagram/PageMapping.h"
#include "ui/HDialog.h"

class DiagList;
class DiagWindow;
class QFont;
class QFontDialog;

// The page font as a QFont and back (height in tenths of a point).
QFont QFontOfPageFont(const PageFont& f);
PageFont PageFontOfQFont(const QFont& font, const PageFont& base);

class FontDialog : public HDialog {
public:
    static constexpr int kApply = 1026;
    static constexpr int kHelp = 1113;
    static constexpr int kHelpTopic = 4405;
    static constexpr int kChooser = 1027;

    // list: the page's diagrams that take the new font (may be null).
    FontDialog(QWidget* parent, DiagWindow& window, DiagList* list);

    void HandleCommand(int id, int code, QObject* sender) override;
    QFontDialog* Chooser() const { return chooser_; }
    // Sets the chosen font as the page font and marks every diagram for a
    // new layout.
    void Apply();

private:
    DiagWindow& window_;
    DiagList* list_;
    QFontDialog* chooser_ = nullptr;
};
