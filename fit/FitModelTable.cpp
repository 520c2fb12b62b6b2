// The descriptors of the thirteen fit models and their table in the order of
// the model list. Texts are UTF-8; formula texts separate lines by CR LF.
#include "fit/FitModelDesc.h"

#include "fit/FitModelFunctions.h"

namespace {

// Continuation lines of the formula texts start with ten blanks.
#define ORV_FIT_NEXT "\r\n          "

// One name per coefficient in ascending powers. The highest order kPolynomial offers is 29, which
// needs 29 + 1 = 30 names, so raising that order means extending this list.
const char* const kPolynomialNames[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19", "a20", "a21", "a22", "a23", "a24", "a25", "a26", "a27", "a28", "a29"};
// Both multi-peak models share these names: three baseline entries, then three for each of nine
// peaks, 3 + 3·9 = 30. Counting peaks from 1, peak k starts at index 3k, so A2 is entry 6. The
// order has to match the parameter array the point and curve functions receive.
const char* const kPeakNames[] = {"y0", "Steigung m", "x²", "A1", "P1", "B1", "A2", "P2", "B2", "A3", "P3", "B3", "A4", "P4", "B4", "A5", "P5", "B5", "A6", "P6", "B6", "A7", "P7", "B7", "A8", "P8", "B8", "A9", "P9", "B9"};
// The offset comes first, then a pair for each of up to 14 terms, 1 + 2·14 = 29 names. Term k has
// its x at index 2k - 1 and its t at 2k.
const char* const kExponentialNames[] = {"y0", "x1", "t1", "x2", "t2", "x3", "t3", "x4", "t4", "x5", "t5", "x6", "t6", "x7", "t7", "x8", "t8", "x9", "t9", "x10", "t10", "x11", "t11", "x12", "t12", "x13", "t13", "x14", "t14"};
const char* const kBoltzmannNames[] = {"y0", "A", "x0", "W"};
const char* const kGaussNames[] = {"Amplitude", "Position", "Breite (.6 FWHM)"};
const char* const kLorentzNames[] = {"Amplitude", "Position", "Breite (½FWHM)"};
const char* const kTrigNames[] = {"y0", "a", "x0", "b"};
// The positions matter beyond display: the record code addresses temperature, cells, steps and
// tolerance as values 5 to 8 and the ideality factor as value 1. Reordering here without changing
// ToRecord and FromRecord would mix up stored fits.
const char* const kDiodeNames[] = {"Io (A)", "A", "Rs (Ohm)", "Rp (Ohm)", "Iph (A)",
                                   "T (°C)", "Zellenzahl", "[Iterationen]", "[Fehlergrenze]"};

// Shared by several models, which take only as many leading entries as they have starting values,
// four at most.
const uint16_t kAllFree[] = {1, 1, 1, 1, 1, 1};

const double kPolynomialDefaults[] = {1.0, 0.1, 0.01, 0.001};
const double kBoltzmannDefaults[] = {0.0, 1.0, 0.0, 1.0};
const double kPeakDefaults[] = {1.0, 0.0, 1.0};
// A zero baseline and a single peak of height 1 at x = 0, six values for the smallest case, one
// peak.
const double kPeaksDefaults[] = {0.0, 0.0, 0.0, 1.0, 0.0, 1.0};
// The three baseline entries carry 0 and the three peak entries 1, in the order of kPeaksDefaults.
const uint16_t kPeaksFlags[] = {0, 0, 0, 1, 1, 1};
// The last value is 1/(2π), so the starting curve sin(x/b) completes one period as x goes from 0
// to 1.
const double kSineDefaults[] = {0.0, 1.0, 0.0, 0.1591549430919};
const double kTangentDefaults[] = {0.0, 1.0, 0.0, 1.0};
// The amplitude is 1/π. Since arctan and arcsin stay within ±π/2, the starting curve stays within
// ±0.5 around y0.
const double kArcDefaults[] = {0.0, 0.3183098861838, 0.0, 1.0};
const double kExponentialDefaults[] = {0.0, 0.0, 1.0};
// The 25 °C and the one cell are also what FromRecord fills in for a diode record with fewer than
// eight values, so changing them here alone would make the two disagree.
const double kDiodeDefaults[] = {1e-06, 1.3, 1.0, 1000000.0, 0.0, 25.0, 1.0, 100.0, 1e-08};
const uint16_t kDiodeFlags[] = {1, 1, 1, 0, 0, 2, 2, 2, 2};
// Six entries, as many as the sample text in kUser declares variables.
const double kUserDefaults[] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0};
const uint16_t kUserFlags[] = {0, 0, 0, 0, 0, 0};

// Labels in parameter order, separated by bars; the second one is empty. Boltzmann uses the list
// too, as its offset and x0 sit at the same indices 0 and 2.
const char kTrigLabels[] = "y\\_0\\.||x\\_0\\.|~";
const char kPeakLabels[] = "A|x\\_0\\.|B";
const char kPeaksLabels[] = "y\\_0\\.|m|a|A\\_1\\.|x\\_1\\.|B\\_1\\.|A\\_2\\.|x\\_2\\.|B\\_2\\.|A\\_3\\.|x\\_3\\.|B\\_3\\.|A\\_4\\.|x\\_4\\.|B\\_4\\.|A\\_5\\.|x\\_5\\.|B\\_5\\.|A\\_6\\.|x\\_6\\.|B\\_6\\.|A\\_7\\.|x\\_7\\.|B\\_7\\.|A\\_8\\.|x\\_8\\.|B\\_8\\.|A\\_9\\.|x\\_9\\.|B\\_9\\.|~";

// The initializer is positional, like those of the other descriptors, so a field inserted into
// FitModelDesc shifts whatever follows it. The null before PolynomialCurve is the point function,
// which a linear model does without.
const FitModelDesc kPolynomial = {
    FitModelPolynomial, 4, 0, kPolynomialDefaults, kAllFree, 4, nullptr, PolynomialCurve, nullptr,
    kPolynomialNames, 30, "y = a0 + a1·x + a2·x² + ....", "y = a0 + x*(a1 + x*(a2 + x*(...)))",
    "Polynom n-ter Ordnung in X", "a\\_0\\.|a\\_1\\.|a\\_2\\.|a\\_3\\.|a\\_4\\.|a\\_5\\.|a\\_6\\.|a\\_7\\.|a\\_8\\.|a\\_9\\.|a\\_10\\.|a\\_11\\.|a\\_12\\.|a\\_13\\.|a\\_14\\.|a\\_15\\.|a\\_16\\.|a\\_17\\.|a\\_18\\.|a\\_19\\.|a\\_20\\.|~", "Ordnung des Polynoms", 0, 29, PolynomialCount, 8250};

const FitModelDesc kBoltzmann = {
    FitModelBoltzmann, 4, 1, kBoltzmannDefaults, kAllFree, 4, BoltzmannPoint, BoltzmannCurve, nullptr,
    kBoltzmannNames, 4, "y = y0 + A / (1 + exp ((x - x0)/W))", nullptr, "Boltzmann-Verteilung", kTrigLabels,
    nullptr, 0, 0, nullptr, 8253};

// One B away from the centre the peak has fallen to A/e. Its full width at half height is
// 2·B·sqrt(ln 2), about 1.67·B, which makes B about 0.6 of that width, as the parameter name says.
const FitModelDesc kGauss = {
    FitModelGauss, 3, 1, kPeakDefaults, kAllFree, 3, GaussPoint, GaussCurve, GaussLimit, kGaussNames, 3,
    "y = A·e^- ((x - x0)/B) ²", "y = Amplitude * exp(-sqr((x - Position)/Breite))", "Gauß-Peak", kPeakLabels,
    nullptr, 0, 0, nullptr, 8260};

// One to nine peaks can be chosen, and PeaksCount turns k peaks into 3k + 3 parameters: 6 for one,
// 30 for nine. These are also the bounds CountFits applies to a stored record.
const FitModelDesc kGaussPeaks = {
    FitModelGaussPeaks, 1, 1, kPeaksDefaults, kPeaksFlags, 6, GaussPeaksPoint, GaussPeaksCurve,
    GaussPeaksLimit, kPeakNames, 30,
    "y = y0 + m·x + ax²" ORV_FIT_NEXT "+ A1·e^- ((x - P1)/B1) ²" ORV_FIT_NEXT "+ A2·e^- ((x - P2)/B2) ²"
    ORV_FIT_NEXT "+ ...",
    "y = y0 + (m + a*x)*x + A1*exp(-sqr((x - P1)/B1))", "Gauß-Peaks mit Basislinie", kPeaksLabels,
    "Zahl der Gauß-Peaks", 1, 9, PeaksCount, 8266};

// At x = x0 ± B the denominator is 2 and the curve is at A/2, so B is half the full width at half
// height, unlike the B of the Gauss peak.
const FitModelDesc kLorentz = {
    FitModelLorentz, 3, 1, kPeakDefaults, kAllFree, 3, LorentzPoint, LorentzCurve, LorentzLimit,
    kLorentzNames, 3, "y = A / (1 + ((x - x0) / B) ²)", "y = Amplitude / (1 + sqr((x - Position) / Breite))",
    "Lorentz-Peak", kPeakLabels, nullptr, 0, 0, nullptr, 8256};

const FitModelDesc kLorentzPeaks = {
    FitModelLorentzPeaks, 1, 1, kPeaksDefaults, kPeaksFlags, 6, LorentzPeaksPoint, LorentzPeaksCurve,
    LorentzPeaksLimit, kPeakNames, 30,
    "y = y0 + m·x + ax²" ORV_FIT_NEXT "+ A1 / (1 + ((x - P1)/B1) ²)" ORV_FIT_NEXT
    "+ A2 / (1 + ((x - P2)/B2) ²)" ORV_FIT_NEXT "+ ...",
    "y = y0 + (m + a*x)*x + A1 / (1 + sqr((x - P1)/B1))", "Lorentz-Peaks mit Basislinie", kPeaksLabels,
    "Zahl der Lorentz-Peaks", 1, 9, PeaksCount, 8263};

const FitModelDesc kSine = {
    FitModelSine, 4, 1, kSineDefaults, kAllFree, 4, SinePoint, SineCurve, nullptr, kTrigNames, 4,
    "y = y0 + a·sin ((x - x0)/b)", nullptr, "Sinus", kTrigLabels, nullptr, 0, 0, nullptr, 8273};

const FitModelDesc kTangent = {
    FitModelTangent, 4, 1, kTangentDefaults, kAllFree, 4, TangentPoint, TangentCurve, nullptr, kTrigNames, 4,
    "y = y0 + a·tan ((x - x0)/b)", nullptr, "Tangens", kTrigLabels, nullptr, 0, 0, nullptr, 8280};

const FitModelDesc kArcTangent = {
    FitModelArcTangent, 4, 1, kArcDefaults, kAllFree, 4, ArcTangentPoint, ArcTangentCurve, nullptr,
    kTrigNames, 4, "y = y0 + a·arctan ((x - x0)/b)", nullptr, "Arcus Tangens", kTrigLabels, nullptr, 0, 0,
    nullptr, 8283};

const FitModelDesc kArcSine = {
    FitModelArcSine, 4, 1, kArcDefaults, kAllFree, 4, ArcSinePoint, ArcSineCurve, nullptr, kTrigNames, 4,
    "y = y0 + a·arcsin ((x - x0)/b)", nullptr, "Arcus Sinus", kTrigLabels, nullptr, 0, 0, nullptr, 8276};

const FitModelDesc kExponential = {
    FitModelExponential, 1, 1, kExponentialDefaults, kAllFree, 3, ExponentialPoint, ExponentialCurve,
    nullptr, kExponentialNames, 29,
    "y = y0 + e^((x - x1)/t1)" ORV_FIT_NEXT "+ e^((x - x2)/t2)" ORV_FIT_NEXT "+ ...",
    "y = y0 + exp((x - x1)/t1) + exp((x - x2)/t2)", "Exponentieller Anstieg/Abfall",
    "y\\_0\\.|x\\_1\\.|t\\_1\\.|x\\_2\\.|t\\_2\\.|~", "Anzahl der exponentiellen Teilstücke", 1, 14,
    ExponentialCount, 8270};

// In the labels the number after % counts parameters from 1: %3 is Rs at index 2, %5 is Iph at
// index 4. There is no count function, yet CountFits accepts 7 to 9 stored values for this id,
// since FromRecord can complete shorter records.
const FitModelDesc kDiode = {
    FitModelDiode, 9, 1, kDiodeDefaults, kDiodeFlags, 9, DiodePoint, DiodeCurve, DiodeLimit, kDiodeNames, 9,
    "I = Io·(e^{q·(U - Rs·I)/(A·kT)} - 1)\r\n     + (U - Rs·I)/Rp - Iph", nullptr, "Diodenkennlinie",
    "I\\_0\\. = %1(.3^_p)A||R\\_S\\. = %3(.3^_p)\\gW|R\\_P\\. = %4(.3^_p)\\gW|I\\_Ph\\. = %5(.3^_p)A",
    nullptr, 0, 0, nullptr, 8286};

// No parameter names are given. LoadUserFunction takes the point and limit functions from this
// entry when it rebinds an existing engine to newly compiled text.
const FitModelDesc kUser = {
    FitModelUser, 6, 1, kUserDefaults, kUserFlags, 6, UserModelPoint, UserModelCurve, nullptr, nullptr, 30,
    "Var ofs=0, Amplitude=1;\r\nVar k1=1, t1=0;\r\nVar k2=1.1, t2=0;\r\n\r\n"
    "y = ofs + Amplitude * sin(k1*x - t1) * sin(k2*x - t2);",
    nullptr, "Benutzerdefinierte Funktion", nullptr, nullptr, 0, 0, nullptr, 8287};

#undef ORV_FIT_NEXT

}  // namespace

// The closing null ends the search in FindFitModel, so new models go before it.
const FitModelDesc* const FitModelTable[] = {
    &kPolynomial, &kGauss, &kGaussPeaks, &kLorentz, &kLorentzPeaks, &kBoltzmann, &kSine,
    &kArcSine,    &kTangent, &kArcTangent, &kExponential, &kDiode, &kUser, nullptr,
};

// Searches by id because a model's position here is its place in the list, not its id. The result
// points to a constant object that lasts for the whole run and is not to be freed.
const FitModelDesc* FindFitModel(int id)
{
    for (const FitModelDesc* const* d = FitModelTable; *d; ++d)
        if ((*d)->id == id)
            return *d;
    // An unknown id yields null, which FromRecord checks before it changes the model.
    return nullptr;
}
