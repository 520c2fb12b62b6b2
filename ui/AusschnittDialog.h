// The data-range dialog "Datenausschnitt": the visible range of an array's
// first dimension as first element, last element and step, or by value as a
// lower and an upper limit; applied to the array and to a second one (the
// matching X array). Derived dialogs of the data-set and fit windows use the
// second constructor with the same controls.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/HDialog.h"

class Arry;
class ASTEdit;
class DblEdit;

// Control ids of dialog 15360.
enum : int {
    IDC_RANGE_LOWER = 15361,
    IDC_RANGE_UPPER = 15362,
    IDC_RANGE_ALL = 15364,
    IDC_RANGE_STEP = 15365,
    IDC_RANGE_LAST = 15366,
    IDC_RANGE_FIRST = 15367,
};

// The range rules on the values of the full first dimension.
namespace SectionRange {
// The first finite value above the last finite one.
bool Descending(const std::vector<double>& values);
// The first element at or beyond x (at or below for descending data); the
// last element when none is.
uint32_t LowerStart(const std::vector<double>& values, double x, bool descending);
// The element before the first one beyond x (below for descending data), 0
// for the first two; the last element when none is beyond.
uint32_t UpperLast(const std::vector<double>& values, double x, bool descending);
uint32_t Count(uint32_t start, uint32_t last, uint32_t step);
} // namespace SectionRange

class AusschnittDialog : public HDialog {
public:
    AusschnittDialog(QWidget* parent, int helpTopic, Arry* data, Arry* second);
    // For derived dialogs: the same controls, the caller's descriptor.
    AusschnittDialog(QWidget* parent, const DialogDescr& descr, Arry* data, Arry* second);

    // Shows the range of the view, or of the data array for null.
    void Update(const Arry* view);
    // The range from two limits (either order), shown.
    void SetRange(double lower, double upper);
    void DetectOrder();
    bool Descending() const { return descending_; }
    void ApplyAndShow();
    void ShowAll();

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    uint32_t Start() const { return start_; }
    // Another array (and matching array) for the range; shown at once.
    void SetArrays(Arry* data, Arry* second);
    uint32_t Last() const { return last_; }
    uint32_t Step() const { return step_; }

private:
    void BuildControls();
    std::vector<double> FullValues() const;
    void ShowRange(uint32_t start, uint32_t count, uint32_t step, uint32_t extent, const Arry* values);
    bool ReportConflict(const char* text);
    void ApplyRange();

    Arry* data_;
    Arry* second_;
    uint32_t start_ = 0, count_ = 0, step_ = 1, extent_ = 0, last_ = 0;
    bool descending_ = false;
    ASTEdit* first_ = nullptr;
    ASTEdit* lastEdit_ = nullptr;
    ASTEdit* stepEdit_ = nullptr;
    DblEdit* lower_ = nullptr;
    DblEdit* upper_ = nullptr;
    double lowerValue_ = 0, upperValue_ = 0;
};
