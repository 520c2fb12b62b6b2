// The reflex or scatter light of one marked bright star, added to the dark
// master: each colour plane of the star is fitted with a Gauss peak, the
// model (or only its part above the clip level) is spread with the reflex
// or scatter kernel inside a window around the star, and after the report
// is answered with Yes the dark takes up the sums. The mouse tool chains
// the stars: 17/27 for the first, 18/28 for each further one.
#pragma once

#include <string>

#include "calib/ReflexSpread.h"

class ImageDocument;
class ProgressInfo;
struct SubFieldRange;

inline constexpr const char* kPeakReflexProgressCaption = "Reflex/Steu-Korrektur für Gauss-Peaks";
inline constexpr const char* kPeakReflexReportCaption = "Peak-Analyse mit Gauss-Fit I*e^((r-r0)²/b²) + Io";

// The report box of the correction, with Yes, No and Cancel.
class PeakReflexQuestions {
public:
    enum Answer { Yes, No, Cancel };
    virtual ~PeakReflexQuestions() = default;
    virtual Answer AskReport(const std::string& text) = 0;
};

// The mouse tool of the first star of each kind, and of the further ones.
inline constexpr int kPeakReflexTool = 17;
inline constexpr int kPeakScatterTool = 27;

// Corrects the star in region (x range, then y; a clicked axis grows as in
// the peak analysis) with the settings; a = mouse tool − 17 (0, 1 reflex;
// 10, 11 scatter). The report is asked; the dark changes only with Yes.
// Returns the next mouse tool (18 or 28), or -1 when the work ends; *error
// is then the text to show (kNoPeakVisible), or null.
int CorrectPeakReflex(ImageDocument& doc, const SubFieldRange region[2], int a, const ReflexParams& params,
                      ProgressInfo* progress, PeakReflexQuestions& questions, const char** error);
