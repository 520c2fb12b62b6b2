// The fitted parameters as text on a curve of a plot diagram, and the
// conversions between the parameter template as stored ("\n" between the
// lines) and as edited (CR LF).
#pragma once

#include <cstdint>
#include <string>

class Curve;
class Diagram;
class FitModel;

// The model's parameter text over the first three text entries of the
// curve (switched on), the text block placed as the diagram's last curve's;
// FormatParameters' result (-1: cut at the capacity of 766).
int32_t AddFitParameterText(const FitModel& model, Curve& curve, Diagram& diagram);

// "\n" (backslash and n) as CR LF, and back.
std::string FormatTextForEdit(const std::string& format);
std::string FormatTextFromEdit(const std::string& edited);
