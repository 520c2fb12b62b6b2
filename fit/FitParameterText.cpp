/*
 * Puts a model's formatted parameters onto a curve, and converts line breaks in the parameter
 * template by plain substring replacement in either direction.
 */
#include "fit/FitParameterText.h"

#include <vector>

#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "fit/FitModel.h"

namespace {

// The pattern must not be empty, or the search would never advance.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    size_t at = 0;
    for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
        out.append(text, at, hit - at);
        out += to;
        // Searching resumes behind the match in the source, so inserted text is not searched
        // again.
        at = hit + from.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

int32_t AddFitParameterText(const FitModel& model, Curve& curve, Diagram& diagram)
{
    for (int i = 0; i < 3; ++i)
        curve.ShowText(i, true);
    // The text takes at most 766 bytes of an 866-byte buffer.
    std::vector<char> text(866, '\0');
    const int32_t result = model.FormatParameters(text.data(), 766, nullptr);
    curve.SetTexts(text.data());
    // The -1 selects the last curve, so the curve must be the one just added.
    diagram.PlaceCurveText(-1, CurveTextLayout{0.05, 0.45, 0.15, -0.25});
    return result;
}

std::string FormatTextForEdit(const std::string& format)
{
    return ReplaceAll(format, "\\n", "\r\n");
}

std::string FormatTextFromEdit(const std::string& edited)
{
    return ReplaceAll(edited, "\r\n", "\\n");
}
