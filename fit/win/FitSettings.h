// The fit window's settings in section "Fit": the display of the data, model
// and difference curves that fit plots take ("PC%dColor" and the keys beside
// it, with their data labels), and the section's name.
#pragma once

#include <array>
#include <memory>

class Curve;
class ProfileSection;

constexpr const char* kFitSection = "Fit";

using FitStyleCurves = std::array<std::unique_ptr<Curve>, 3>;

// Curve i takes colour, symbol (size 70), line style, density and spline
// from the section, the defaults where a key is missing (colour i + 1;
// symbol 4 for the data, else none; style 4444 for the difference, else
// -4444; density -33 for the data, else 33); its data labels come back when
// the stored interval list starts with a shown interval.
void ReadFitCurveStyles(const ProfileSection& section, FitStyleCurves& curves);
// Writes the same keys, the label keys only for a curve with labels.
void WriteFitCurveStyles(ProfileSection& section, const FitStyleCurves& curves);
