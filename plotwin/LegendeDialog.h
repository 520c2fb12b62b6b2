// "Legende" (2400): whether and where a diagram's legend is drawn, its look,
// its title and the entries of the curves, with a preview of its position.
#pragma once

#include <QWidget>
#include <QTimer>

#include "diagram/LegendPreview.h"
#include "plotwin/DiagDialogBase.h"

class BitCheck;
class ColorPickControl;
class CrvList;
class Curve;
class DblEdit;
class S16Edit;
class TxtEdit;
class V16Check;

// The preview of the legend's place in the diagram box (or the page): a
// click moves the preview's top left corner there.
class PositionControl : public QWidget {
public:
    PositionControl(QWidget* parent, int id);
    void SetPreview(const LegendPreviewRect& r);
    const LegendPreviewRect& Preview() const { return rect_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    LegendPreviewRect rect_;
};

class LegendeDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 2400;
    static constexpr int kHelpTopic = 4470;
    enum : int {
        kShown = 2401,
        kCurves = 2402,
        kEntry = 2403,
        kX = 2404,
        kY = 2405,
        kSymbolWidth = 2406,
        kPosition = 2407,
        kFrame = 2408,
        kCurveColour = 2409,
        kPolynomial = 2413,
        kPolynomialLabel = 2414,
        kEntryLabel = 2416,
        kTransparent = 2417,
        kBackground = 2418,
        kTitle = 2421,
        kFontSize = 2422,
        kFlags = 2426,   // 2426 centred, 2427 to the left, 2428 upwards, 2429 free, 2430 reversed
        kPreviewCommand = 321,
    };

    // start: a legend line (>= 0), -1 .. -9 the first curve, <= -10 curve
    // -start - 10.
    LegendeDialog(QWidget* parent, Diagram* d, DiagList* list, int start, const std::string& caption);

    void LoadControls() override;
    bool StoreControls() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // A new start request, then as a fresh load.
    void Refresh(int start) override;
    // The data view's entry changed: shown again when flag is 0 and c is
    // the chosen curve.
    void RefreshEntry(int flag, const Curve* c);
    // Recomputes the preview from the shown values (or waits for the first
    // drawing of the diagram).
    void UpdatePreview();
    const PositionControl& Position() const { return *position_; }

private:
    void LoadEntries();
    void StoreEntries();
    Curve* ChosenCurve() const;

    int start_;
    bool edited_ = false, shownClicked_ = false, loading_ = false;
    Curve* shownCurve_ = nullptr;
    double x_ = 0, y_ = 0;
    int16_t fontSize_ = 100, symbolWidth_ = 6, flags_ = 0, shown_ = 0, curveColour_ = 0, frame_ = 0,
            transparent_ = 0;
    uint32_t background_ = 0;
    char title_[256] = {}, entry_[256] = {}, polynomial_[256] = {};
    DblEdit* xEdit_ = nullptr;
    DblEdit* yEdit_ = nullptr;
    S16Edit* fontEdit_ = nullptr;
    S16Edit* symbolEdit_ = nullptr;
    V16Check* checks_[4] = {};
    ColorPickControl* backgroundPick_ = nullptr;
    BitCheck* flagChecks_ = nullptr;
    TxtEdit* titleEdit_ = nullptr;
    TxtEdit* entryEdit_ = nullptr;
    TxtEdit* polyEdit_ = nullptr;
    CrvList* curves_ = nullptr;
    PositionControl* position_ = nullptr;
    QTimer retry_;
};
