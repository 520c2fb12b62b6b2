// The description of a stack result, golden per kind of stack: the source
// file, the frame count with background-only frames and the block, scale
// and interpolation, the pinned time, the level correction and selection.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "DocTestSupport.h"
#include "base/DayNumber.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackResultText.h"
#include "stack/StackOptions.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

// One row gives the state of a list and a finished stack plus the whole text expected for it. The
// options and the gain go to the list, the counts and the scale to the job, and no frame is ever
// stacked.
struct TextCase {
    const char* name;
    uint16_t options;
    int32_t blockFirst, blockLast; // 0, 0: no block
    // Counts background-only frames too: 6 added with 2 background ones reads "Stack(4+2)".
    uint32_t added;
    int32_t background;
    double scale;
    float normalGain;
    const char* expected;
};

// The test names are made from this output, so each name has to be unique and hold only letters,
// digits and underscores.
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class StackText : public testing::TestWithParam<TextCase> {
protected:
    // Runs after a failed test as well, so the pinned time does not leak into later tests.
    void TearDown() override { OverrideNowNumber(NAN); }
};

} // namespace

TEST_P(StackText, DescribesTheStack)
{
    const TextCase& c = GetParam();
    ImageList list;
    for (int p = 0; p < 6; ++p) {
        list.SetEntry(p, "C:\\Bilder\\m" + std::to_string(p) + ".fit");
        ImageListEntry e = MarkedEntry(p);
        list.PutEntry(p, e);
    }
    // Entry 0 is the source named in the text, except with StackOptMasterTemplate, where the
    // expected name is m1.fit.
    list.Master_Index = 0;
    list.StackOptions = c.options;
    // Set for every row, but it shows in the text only where StackOptSelectLimit is on.
    list.SelectLimit = 1.5f;
    list.NormalGain = c.normalGain;
    if (c.blockLast != 0)
        list.SetBlock(c.blockFirst, c.blockLast);

    ImageViewParams view;
    StackJob job(list, view);
    job.BuildFrameList();
    // Stands in for a run: the counts and the scale are written straight into the job.
    job.accumulator.frameCount = c.added;
    job.backgroundCount = c.background;
    job.accumulator.scale = c.scale;
    job.description = "\r\nDunkelbild: d.fit";

    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetDescription("Notiz");
    OverrideNowNumber(45355.5); // 5 March 2024, noon
    // The prefix has to survive, as the text is appended to what is already there.
    std::string text = "Ergebnis: ";
    AppendStackText(doc, text, job);
    EXPECT_EQ(text, c.expected);
}

// The limit wins over the other selection options. Unmarked with unaligned frames gives "Alle",
// unmarked alone "Alle ausgerichtete", and neither gives no selection line. A scale of 1 and a
// gain of 1 leave no trace either.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StackText,
    testing::Values(
        TextCase{"selected_stack", 0x80 | StackOptSelectLimit | StackOptUnmarked, 0, 0, 6, 0, 1.0, 1.0f,
                 "Ergebnis: m0.fit : Stack(6)\r\n05/03/2024 12:00:00\r\nDunkelbild: d.fit"
                 "\r\nAuswahl: Limit = 1.5 (aus allen ausgerichteten)\r\n\r\nNotiz"},
        TextCase{"block_with_background", 0x80 | StackOptUnmarked | StackOptUnaligned, 2, 5, 6, 2, 2.0, 0.5f,
                 "Ergebnis: m0.fit : Stack(4+2) aus [2-5], x2 (begrenzte Interpolation)\r\n05/03/2024 12:00:00"
                 "\r\nDunkelbild: d.fit\r\nPegelkorrektur nach Summation: x0.5\r\nAuswahl: Alle\r\n\r\nNotiz"},
        TextCase{"one_frame_on_a_template", StackOptMasterTemplate | StackOptNoInterpolation, 0, 0, 1, 0, 0.5, 1.0f,
                 "Ergebnis: m1.fit : m1.fit, x1/2\r\n05/03/2024 12:00:00\r\nDunkelbild: d.fit\r\n\r\nNotiz"},
        TextCase{"all_aligned_no_interpolation", StackOptUnmarked | StackOptNoInterpolation, 0, 0, 3, 0, 1.0, 1.0f,
                 "Ergebnis: m0.fit : Stack(3) (keine Interpolation)\r\n05/03/2024 12:00:00\r\nDunkelbild: d.fit"
                 "\r\nAuswahl: Alle ausgerichtete\r\n\r\nNotiz"}),
    testing::PrintToStringParamName());

}  // namespace ORV_UNITY_ID
