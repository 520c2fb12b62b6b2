// The check-box labels of the stacking options and the output scale table.
#include "stack/StackOptions.h"

// Pairs each option bit with its German check-box text, where "&" marks the access key, and turns
// a scale index into its factor. Row n holds bit 1 << n, so a new bit belongs at the end; a reader
// of the labels has to allow for the null ones.
const StackOptionLabel kStackOptionLabels[19] = {
    {StackOptCurrentSection, "Nur den aktuellen &Ausschnitt berechnen"},
    {StackOptSelectLimit, "&Nur Bilder verwenden mit einer Abweichung bis zu:"},
    {StackOptUnmarked, "Auch nicht &markierte Bilder berücksichtigen"},
    {StackOptFullArea, "&Summenbild umfasst alle Einzelbildbereiche vollständig"},
    {StackOptMasterTemplate, "Master nur als &Vorlage verwenden"},
    {StackOptCombineMaster, "Master mit (Summen-)Bild &kombinieren"},
    {StackOptNegativeSums, "Negative Zwischensummen zulassen, Offset addieren:"},
    {StackOptLimitInterpolation, "Interpolation\n  be&grenzen"},
    {StackOptBayerDrizzle, "Ba&yer-Drizzle"},
    {StackOptExportSum, "Summenbild in hoher Auflösung und/oder mit Gewichten e&xportieren"},
    {StackOptAlphaWeights, "Bilder ge&wichtet nach ihrem Alpha-Kanal überlagern"},
    {StackOptBlock, "Nur den Bilder-&Block verwenden von / bis:"},
    {StackOptUnaligned, ".. einschließlich nicht ausge&richteter Bilder"},
    {StackOptSigmaClip, "Sigma-&Clipping - zulässige Abweichung kappa (nach oben):"},
    {StackOptVarianceClip, "Abw&eichung vom Mittel begrenzen nach oben/unten in %:"},
    {StackOptNoInterpolation, "Keine Interpo&lation"},
    {StackOptAutoAlign, "Noch nicht ausgerichtete Bilder automatisch a&usrichten"},
    {StackOptShowFirst, nullptr},
    {StackOptStartImage, nullptr},
};

double StackScaleFactor(int index)
{
    // The factors are not sorted: 4 to 6 shrink, while 7 enlarges by 3, so a larger index does not
    // mean a larger scale.
    static const double kFactors[kStackScalingCount] = {1.0, 2.0, 4.0, 8.0, 0.5, 1.0 / 3.0, 0.25, 3.0};
    // The index is signed, so both ends are tested: -1 and 8 give 1.0.
    if (index < 0 || index >= kStackScalingCount)
        return kFactors[0];
    return kFactors[index];
}
