// The curve layout that every data set of the store carries: how its curve
// is drawn when the set is plotted, with the data-label block it may own.
// Only the layout's 178 bytes are stored with the set; the block is stored
// apart by its owner.
#pragma once

#include <memory>

#include "data/CurveLayout.h"

class CurveLayoutX : public CurveLayout {
public:
    CurveLayoutX() = default;
    CurveLayoutX(const CurveLayoutX&) = delete;
    CurveLayoutX& operator=(const CurveLayoutX&) = delete;
    ~CurveLayoutX() = default;

    // All defaults, no data-label block.
    void Init();
    // Frees the data-label block.
    void Release() { dataLabels_.reset(); }
    // The layout's bytes, then the other's data-label block as
    // SetDataLabelParams takes it.
    void Assign(const CurveLayoutX& other);
    // With params: the block (made from the default when missing) receives a
    // copy. With null: an existing block is switched off, kept.
    void SetDataLabelParams(const DataLabelParams* params);
    // Density (symbol) made its magnitude, 30 (4) when it was 0, negated
    // when off.
    void ShowLine(bool on);
    void ShowSymbols(bool on);
    // On makes the block from the default when missing; an existing block
    // gets the sign of its interval from on.
    void ShowDataLabels(bool on);
    // A block exists and its interval is above 0.
    bool HasDataLabels() const { return dataLabels_ && dataLabels_->interval > 0; }
    const DataLabelParams* DataLabels() const { return dataLabels_.get(); }
    DataLabelParams* DataLabels() { return dataLabels_.get(); }

private:
    std::unique_ptr<DataLabelParams> dataLabels_;
};
