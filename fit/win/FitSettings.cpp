/*
 * Reads and writes the styles of the three fit curves in a profile section, under keys that carry
 * the curve's index from 0 to 2. Reader and writer must agree on key names and on the order of the
 * label list. Curves that are null are skipped by both.
 */
#include "fit/win/FitSettings.h"

#include <cstdint>

#include "data/CurveLayout.h"
#include "diagram/Curve.h"
#include "settings/ProfileSection.h"

namespace {

// Interval, size, alignment and colour choice of the labels.
constexpr int kLabelListSize = 4;
// Not kept in the profile: the reader sets it on each curve, and the writer leaves it out.
constexpr int16_t kSymbolSize = 70;

}  // namespace

void ReadFitCurveStyles(const ProfileSection& section, FitStyleCurves& curves)
{
    for (int i = 0; i < 3; ++i) {
        Curve* c = curves[static_cast<size_t>(i)].get();
        if (!c)
            continue;
        // Without an entry the curves get the colour numbers 1, 2 and 3.
        c->style.colorNumber = static_cast<int16_t>(section.ReadIntIndexed("PC%dColor", i, i + 1));
        c->style.symbol = static_cast<int16_t>(section.ReadIntIndexed("PC%dSymbol", i, i == 0 ? 4 : 0));
        c->style.symbolSize = kSymbolSize;
        c->line.pattern = static_cast<int16_t>(section.ReadIntIndexed("PC%dStyle", i, i == 2 ? 4444 : -4444));
        c->line.density = static_cast<int16_t>(section.ReadIntIndexed("PC%dDens", i, i > 0 ? 33 : -33));
        c->line.connection = static_cast<int16_t>(section.ReadIntIndexed("PC%dSpline", i, 0));
        DataLabelParams p = GetDefaultDataLabelParams();
        // Starts from the default label values, which the read may then replace.
        int32_t list[kLabelListSize] = {p.interval, p.size, p.alignment, p.colorAsCurve};
        // Labels are set only if the entry yields a value and the interval is positive; otherwise
        // the curve's label settings are not touched, and format and angle are not read.
        if (section.ReadLongListIndexed("PC%dLblIvl", i, list, kLabelListSize) > 0 && list[0] > 0) {
            p.interval = list[0];
            p.size = static_cast<int16_t>(list[1]);
            p.alignment = static_cast<uint16_t>(list[2]);
            p.colorAsCurve = static_cast<int16_t>(list[3]);
            char format[DataLabelParams::kFormatSize];
            section.ReadStringIndexed("PC%dLblFmt", i, format, sizeof format, " %!");
            p.SetFormat(format);
            p.angle = static_cast<int16_t>(section.ReadIntIndexed("PC%dLblDir", i, 45));
            c->SetDataLabelParams(p);
        }
    }
}

void WriteFitCurveStyles(ProfileSection& section, const FitStyleCurves& curves)
{
    for (int i = 0; i < 3; ++i) {
        const Curve* c = curves[static_cast<size_t>(i)].get();
        if (!c)
            continue;
        section.WriteIntIndexed("PC%dColor", i, c->style.colorNumber);
        section.WriteIntIndexed("PC%dSymbol", i, c->style.symbol);
        section.WriteIntIndexed("PC%dStyle", i, c->line.pattern);
        section.WriteIntIndexed("PC%dDens", i, c->line.density);
        section.WriteIntIndexed("PC%dSpline", i, c->line.connection);
        // Curves without label parameters write no label keys.
        if (const DataLabelParams* p = c->GetDataLabelParams()) {
            // The reader takes these values by position, so a change of order here needs the same
            // change there.
            const int32_t list[kLabelListSize] = {p->interval, p->size, p->alignment, p->colorAsCurve};
            section.WriteLongListIndexed("PC%dLblIvl", i, list, kLabelListSize);
            section.WriteStringIndexed("PC%dLblFmt", i, p->format.c_str());
            section.WriteIntIndexed("PC%dLblDir", i, p->angle);
        }
    }
}
