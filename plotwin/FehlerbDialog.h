// "Fehlerbalken" (2470): how a curve shows its extra data, as error bars or
// as vectors or not at all, with one tab per direction and side (error
// bars) or per component (vectors): the kind of each slot, its value or
// scale, the data field it holds, and the diagram's cap and arrow size.
#pragma once

#include <cstdint>
#include <string>

#include "plotwin/DiagDialogBase.h"

class CrvBox;
class Curve;
class DblEdit;
class QTabBar;
class RadioGroup;
class S16Edit;

class FehlerbDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 2470;
    static constexpr int kHelpTopic = 4440;
    enum : int {
        kCurves = 2471, kValueLabel = 2474, kValue = 2475, kCapSize = 2478, kTabs = 2479, kGetData = 2480,
        kMenu = 2481, kDeleteData = 2482, kMoveOut = 2483, kCopyData = 2484, kMode = 2485, kKinds = 2489,
    };

    FehlerbDialog(QWidget* parent, Diagram* d, const std::string& caption);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void LoadControls() override;
    bool StoreControls() override { return StoreSlot(); }

    Curve* CurrentCurve() const { return curve_; }
    // The slot the shown tab stands for (as displayed).
    int CurrentSlot() const;
    // 0 error bars, 1 vectors, 2 hidden.
    int KindShown() const { return kindShown_; }

private:
    void RebuildTabs(int kind, int tab);
    void LoadSlot();
    void KindChosen();
    bool StoreSlot();
    void ModeChosen();
    void TabChosen(int tab);
    void CurveChosen();
    void GetData();
    void AfterDataChange();
    int Dims() const;

    Curve* curve_ = nullptr;
    int kindShown_ = -1;
    int tabShown_ = 0;
    int kindChoice_ = 0;
    double value_ = 0;
    int16_t capSize_ = 100;
    CrvBox* curveBox_ = nullptr;
    RadioGroup* modeGroup_ = nullptr;
    QTabBar* tabs_ = nullptr;
    RadioGroup* kindGroup_ = nullptr;
    DblEdit* valueEdit_ = nullptr;
    S16Edit* capEdit_ = nullptr;
};
