// The label factory of a curve's data labels: "+" and "-" before a
// coordinate letter give the value of the curve's upper or lower extra-data
// slot at the labelled point.
#pragma once

#include <memory>

#include "diagram/LabelFormat.h"
#include "diagram/TickList.h"

class Curve;

// The label digits of the axes a curve's data labels refer to, worked out
// once per draw.
struct DataLabelAxes {
    // False when the curve lacks an axis of one of its directions.
    bool Prepare(const Diagram& d, const Curve& c);
    std::unique_ptr<LabelSet> sets[2];
};

class DataLabelFactory : public LabelFactory {
public:
    DataLabelFactory(const Diagram* diagram, const Curve* curve) : LabelFactory(diagram), curve_(curve) {}
    // The slot's constant, its proportion of the point's value, or its
    // array's element at the point (a 2D array at the index pair, clamped);
    // times the axis's display factor unless axis units are asked.
    double GetErrorValue(int i, bool axisUnits, char sign) override;
    // The directions of the view the labels are drawn in (3: x, y, z).
    int viewDims = 2;

private:
    const Curve* curve_;
};
