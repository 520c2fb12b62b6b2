// The texts of an image document in one golden table: section, calibration
// and display-settings texts, the window title and the image-information
// report; then the description's merging, its default and its time stamp.
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageReports.h"

#include "DocTestSupport.h"
#include "base/DayNumber.h"
#include "image/ImageDataFormat.h"
#include "stack/ImageList.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace ORV_UNITY_ID {

namespace {

// A count of this size means "to the end of the image": from column 100 of 1000 it leaves 900.
constexpr uint32_t kAll = 0xFFFFFFFFu;
const std::string kTildes = "\r\n" + std::string(44, '~') + " ";

// A local 16-bit RGB image of 1000 x 800 described "M 42", no masters on.
void Base(ImageDocument& doc)
{
    // The image goes in before the format is written, because SetLocalImage itself changes the
    // height bit of the own format.
    doc.SetLocalImage(GreyDocImage(1000, 800, 500), false);
    doc.View().ownParams.format = 0x61;
    doc.View().ownParams.rawFlags = 0;
    doc.SetDescription("M 42");
}

// The number counts from zero here while the texts count from one, so section 2 appears as
// "Ausschnitt 3". A section that is not active is still stored and listed.
void SetSection(ImageDocument& doc, int n, SubFieldRange x, SubFieldRange y, bool active)
{
    const SubFieldRange s[2] = {x, y};
    doc.Sections().Set(n, s);
    if (active)
        doc.Sections().SetActive(n);
}

// The texts count y from the opposite edge: 20 rows from row 5 in an image of 800 rows are
// reported as y = 800 - 5 - 20 = 775.
void Section3(ImageDocument& doc)
{
    SetSection(doc, 2, {10, 100, 1}, {5, 20, 1}, true);
}

// The flag 0x80 switches the dark on. With the flag cleared the calibration text stays empty even
// though the master image is still there.
void DarkMaster(ImageDocument& doc, double weight)
{
    doc.Masters().dark.image = GreyDocImage(4, 4, 10);
    doc.Masters().dark.description = "Dunkel 30s";
    doc.View().ownParams.correctionFlags |= 0x80;
    doc.View().ownParams.darkWeight = weight;
}

// The mode selects the form: 0 gives the active section, -1 lists the stored sections and -2 gives
// the compact form.
std::string Section(const ImageDocument& doc, int mode)
{
    std::string t;
    AppendSectionText(doc, t, mode);
    return t;
}

std::string Calibration(const ImageDocument& doc, bool negative)
{
    std::string t;
    AppendCalibrationText(doc, t, negative);
    return t;
}

// The signature is that of TextCase::text, so the table can name this function directly. The
// helpers that take a further argument need a lambda around them.
std::string Levels(const ImageDocument& doc)
{
    std::string t;
    AppendLevelsText(doc, t, 0);
    return t;
}

// A scale of 0.5 appears as "50%". The last argument 0 leaves out the remark about fitting the
// window, which the list test gets by passing 1.
std::string Info(const ImageDocument& doc, bool copy)
{
    const double scale[2] = {0.5, 0.5};
    return doc.BuildImageInfo(copy, scale, 0);
}

// A data set without a name shown: its default description.
void ShowDataSet(ImageDocument& doc)
{
    // Static, because the document is given just a pointer, which has to stay valid after this
    // function has returned.
    static const Arry image = GreyDocImage(8, 6, 100);
    doc.Source().dataSetImage = &image;
    doc.Source().dataSetIndex = 6;
    doc.View().title = "Datensatz 7";
}

// The last line has no line break, so the text has exactly twenty lines and no empty one after
// them.
std::string TwentyLines()
{
    std::string d;
    for (int i = 1; i <= 20; ++i)
        d += "Zeile " + std::to_string(i) + (i < 20 ? "\r\n" : "");
    return d;
}

// Builds lines in the same form as TwentyLines, so that the expected report can be put together
// from the first 15 of them and the "..." that follows.
std::string FirstLines(int n)
{
    std::string d;
    for (int i = 1; i <= n; ++i)
        d += "Zeile " + std::to_string(i) + (i < n ? "\r\n" : "");
    return d;
}

// The part of the report that precedes the scale for the document made by Base. It uses kTildes
// and is used by kCases, and since objects in one source file are initialised in the order of
// their definitions, it has to stand between them.
const std::string kInfoHead = "Master-Frame:\tLokales Bild\r\nDatei-Pfad:\t(Keine Datei)\r\nDatei-Liste:\t(leer)"
                              "\r\nMaster-Dark:     \t-\r\nMaster-Flat:     \t-\r\nMaster-Bias:     \t-" +
                              kTildes + "\r\nGröße:\t\t1000 x 800 Pixel\r\nFarbtiefe:\t16 Bit RGB";

// One row of the golden table. The setup works on a document that Base has already prepared, so it
// states just the differences. Both functions are plain pointers, which a lambda converts to as
// long as it captures nothing.
struct TextCase {
    const char* name;
    void (*setup)(ImageDocument&);
    std::string (*text)(const ImageDocument&);
    std::string expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages; without it the
// parameter would be dumped as bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoldenText : public testing::TestWithParam<TextCase> {};

TEST_P(GoldenText, Matches)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    Base(doc);
    // The setup follows Base so that it can override or remove what Base has put in, as the case
    // without an image does.
    GetParam().setup(doc);
    EXPECT_EQ(GetParam().text(doc), GetParam().expected);
}

// The section cases turn on the right edge at 1000. Columns 950 to 1049 overlap it, so the width
// shrinks to 50 and the text says "teilweise außerhalb". A start of 1200 lies wholly beyond it and
// keeps its width of 100. A count of kAll is cut to the edge without any remark.
const TextCase kCases[] = {
    // Sections.
    {"section active", Section3, [](const ImageDocument& d) { return Section(d, 0); },
     "\r\nAusschnitt: (10, 775), 100 x 20 Pixel"},
    {"section past the right edge",
     [](ImageDocument& d) { SetSection(d, 2, {950, 100, 1}, {5, 20, 1}, true); },
     [](const ImageDocument& d) { return Section(d, 0); },
     "\r\nAusschnitt: (950, 775), 50 x 20 Pixel : teilweise außerhalb"},
    {"section right of the image",
     [](ImageDocument& d) { SetSection(d, 2, {1200, 100, 1}, {5, 20, 1}, true); },
     [](const ImageDocument& d) { return Section(d, 0); },
     "\r\nAusschnitt: (1200, 775), 100 x 20 Pixel : außerhalb"},
    {"section unbounded in x is inside",
     [](ImageDocument& d) { SetSection(d, 2, {100, kAll, 1}, {0, kAll, 1}, true); },
     [](const ImageDocument& d) { return Section(d, 0); }, "\r\nAusschnitt: (100, 0), 900 x 800 Pixel"},
    {"all sections",
     [](ImageDocument& d) {
         // This section is not active and therefore appears without the "[*]". Section 1 in
         // between was never set and is left out of the list.
         SetSection(d, 0, {0, 500, 1}, {0, kAll, 1}, false);
         Section3(d);
     },
     [](const ImageDocument& d) { return Section(d, -1); },
     "\r\nAusschnitt 1:\tx = 0, y = 0, Größe = 500 x 800 Pixel"
     "\r\nAusschnitt 3: [*]\tx = 10, y = 775, Größe = 100 x 20 Pixel"},
    {"section compact", Section3, [](const ImageDocument& d) { return Section(d, -2); }, "Sub(10,775  100x20)"},
    {"no active section", [](ImageDocument&) {}, [](const ImageDocument& d) { return Section(d, 0); }, ""},
    // Calibration.
    {"dark with factor and bias, flat from a file",
     [](ImageDocument& d) {
         // A weight of 1.5 adds the line " x 1.500". The dark has an image and a description but
         // no file, so the text calls it "(intern)" and quotes the description.
         DarkMaster(d, 1.5);
         d.Masters().bias.image = GreyDocImage(4, 4, 5);
         d.Masters().bias.path = "/m/bias.fit";
         d.Masters().flat.image = GreyDocImage(4, 4, 100);
         // With this flag and a path the flat is named by its file rather than as internal.
         d.Masters().flat.flags = MasterFrame::kFileBacked;
         d.Masters().flat.path = "/m/flat.fit";
         d.View().ownParams.correctionFlags |= 0x200;
     },
     [](const ImageDocument& d) { return Calibration(d, false); },
     "\r\nDark: (intern) \"Dunkel 30s\"\r\n x 1.500\r\nBiasbild: /m/bias.fit\r\nFlat: /m/flat.fit"},
    {"raw dark masking hot pixels",
     [](ImageDocument& d) {
         DarkMaster(d, 1.0);
         // Together with the raw flag below, the heading becomes "Raw Dark" and the text says that
         // just hot pixels are masked; a weight of 1.0 adds no factor.
         d.View().ownParams.correctionFlags |= 0x100;
         d.View().ownParams.rawFlags = 0x08;
     },
     [](const ImageDocument& d) { return Calibration(d, true); },
     "\r\nRaw Dark: (intern) \"Dunkel 30s\"\r\n nur Hot-Pixel Maskierung"},
    {"dark with negative sums",
     [](ImageDocument& d) {
         DarkMaster(d, 2.0);
         // The remark on negative sums joins the factor on one line, in a case where this flag is
         // set and the caller passes true for the negative argument.
         d.View().ownParams.correctionFlags |= 0x800;
     },
     [](const ImageDocument& d) { return Calibration(d, true); },
     "\r\nDark: (intern) \"Dunkel 30s\"\r\n x 2.000, Neg. ZwSumme mit Offset 2"},
    {"dark switched off", [](ImageDocument& d) { DarkMaster(d, 1.0); d.View().ownParams.correctionFlags &= ~0x80; },
     [](const ImageDocument& d) { return Calibration(d, true); }, ""},
    // Display settings.
    {"plain display adds nothing", [](ImageDocument&) {}, Levels, ""},
    {"common offset, green inactive",
     [](ImageDocument& d) {
         // The offset is stored in steps of 1/256, so 1 is shown as 0.00391. The three channels
         // share it and are therefore named together as "R,G,B".
         d.View().ownParams.offset = 1;
         // Clearing this bit turns green off. The text names it on a line of its own, although it
         // still counts in the common offset line.
         d.View().ownParams.correctionFlags &= ~0x08;
     },
     Levels, "\r\nR,G,B: Offset = +0.00391, Pegel = 1\r\nG: inaktiv"},
    {"own red gain", [](ImageDocument& d) { d.View().ownParams.gainFactorR = 2.0; }, Levels,
     "\r\nR: Offset = +0, Pegel = 2"},
    {"noise filter ends the text", [](ImageDocument& d) { d.View().ownParams.noiseThreshold = 5; }, Levels,
     "\r\nRauschfilterschwelle: 5"},
    {"non-linear saturation",
     [](ImageDocument& d) {
         d.View().ownParams.saturation = -20;
         // The flag adds "(nichtlinear)" to the saturation text; the value itself is printed
         // unchanged.
         d.View().ownParams.correctionFlags |= 0x1000;
     },
     Levels, "\r\nFarbsättigung: -20 (nichtlinear)"},
    {"level stretch",
     [](ImageDocument& d) {
         // Both limits are shown divided by 256: 2560 gives 10, and 62975 gives 245.996, which is
         // printed as 246.
         d.View().ownParams.black = 2560;
         d.View().ownParams.white = 62975;
     },
     Levels, "\r\nHistogrammstreckung: [10 - 246] >> [0.1 - 255.9]"},
    {"decoded mosaic", [](ImageDocument& d) { d.View().ownParams.format = 0x31; }, Levels,
     "\r\nDekodiert für Bayer-Matrix GR/BG"},
    // Title.
    {"title", [](ImageDocument&) {}, [](const ImageDocument& d) { return d.BuildTitle(3, 256, 0); }, "Bild 3: M 42"},
    {"title with processing file and zoom",
     [](ImageDocument& d) {
         // The title takes the file name without its directory. The zoom is counted in 256ths, so
         // 128 gives "(50%)", while 256 adds nothing.
         d.Source().processingFile = "/data/sitzung.qim";
         d.Source().processingFileNamed = true;
     },
     [](const ImageDocument& d) { return d.BuildTitle(3, 128, 0); }, "Bild 3: sitzung.qim - M 42 (50%)"},
    {"title zoomed to the window, line breaks as blanks",
     [](ImageDocument& d) { d.SetDescription("M 42\r\n\tLRGB"); },
     [](const ImageDocument& d) { return d.BuildTitle(3, 128, 1); }, "Bild 3: M 42 LRGB (Zoom)"},
    {"title with a section cut only in x",
     [](ImageDocument& d) { SetSection(d, 2, {100, 200, 1}, {0, kAll, 1}, true); },
     [](const ImageDocument& d) { return d.BuildTitle(3, 256, 0); }, "Bild 3: M 42 [3: 100, 0 - 200 x 800]"},
    {"title with section 1", [](ImageDocument& d) { SetSection(d, 0, {10, 100, 1}, {5, 20, 1}, true); },
     [](const ImageDocument& d) { return d.BuildTitle(3, 256, 0); }, "Bild 3: M 42 [1: 10, 775 - 100 x 20]"},
    // Image information.
    {"info of a local image", [](ImageDocument&) {}, [](const ImageDocument& d) { return Info(d, false); },
     kInfoHead + "\r\nSkalierung:\t50%\r\n---------- Beschreibung: ---------\r\nM 42"},
    {"info with a section and masters",
     [](ImageDocument& d) {
         Section3(d);
         DarkMaster(d, 1.0);
         // This is a different field from the darkWeight that DarkMaster sets: the report prints
         // this one as "Gewicht 3", whereas the calibration text prints the other as a factor.
         d.Masters().dark.weight = 3;
         // The report gives a master one line, so the line break in its description comes out as
         // "/ ".
         d.Masters().dark.description = "Zeile 1\r\nZeile 2";
         // A pending master has a path but no image here, and the report marks it "Inaktiv".
         d.Masters().flat.flags = MasterFrame::kPending;
         d.Masters().flat.path = "/m/flat.fit";
     },
     [](const ImageDocument& d) { return Info(d, false); },
     "Master-Frame:\tLokales Bild\r\nDatei-Pfad:\t(Keine Datei)\r\nDatei-Liste:\t(leer)"
     "\r\nMaster-Dark:     \tGewicht 3, \"Zeile 1/ Zeile 2\"\r\nMaster-Flat:     \tInaktiv, /m/flat.fit"
     "\r\nMaster-Bias:     \t-" +
         kTildes +
         "\r\nGröße:\t\t1000 x 800 Pixel\r\nFarbtiefe:\t16 Bit RGB"
         "\r\nAusschnitt 3: [*]\tx = 10, y = 775, Größe = 100 x 20 Pixel"
         "\r\nSkalierung:\t50%\r\n---------- Beschreibung: ---------\r\nM 42"},
    {"info shows 15 of 20 lines", [](ImageDocument& d) { d.SetDescription(TwentyLines()); },
     [](const ImageDocument& d) { return Info(d, false); },
     kInfoHead + "\r\nSkalierung:\t50%\r\n---------- Beschreibung: ---------\r\n" + FirstLines(15) + "\r\n..."},
    {"copied info keeps 20 lines", [](ImageDocument& d) { d.SetDescription(TwentyLines()); },
     [](const ImageDocument& d) { return Info(d, true); },
     kInfoHead + "\r\nSkalierung:\t50%\r\n---------- Beschreibung: ---------\r\n" + TwentyLines()},
    {"info without an image",
     [](ImageDocument& d) {
         // Base has put in an image and a description, and both have to go for the report to end
         // with the "Keine Bilddaten" line.
         d.ClearImage();
         d.SetDescription("");
     },
     [](const ImageDocument& d) { return Info(d, false); },
     "Master-Frame:\t(Kein Bild vorhanden)\r\nDatei-Pfad:\t(Keine Datei)\r\nDatei-Liste:\t(leer)"
     "\r\nMaster-Dark:     \t-\r\nMaster-Flat:     \t-\r\nMaster-Bias:     \t-" +
         kTildes + "\r\n\r\nKeine Bilddaten vorhanden!"},
};

// GoogleTest accepts just letters, digits and underscores in the names of parametrised tests,
// while the case names hold blanks and commas. The name generator therefore has to convert them,
// and the results must stay distinct.
INSTANTIATE_TEST_SUITE_P(Table, GoldenText, testing::ValuesIn(kCases), PrintedCaseName());

TEST(DocumentDescription, RemarksInParenthesesMerge)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetDescription("Summe (a)");
    // The description ends in a parenthesis and the addition is one as well, so they become a
    // single list, "(a, b)". The addition below does not start with a parenthesis and is appended
    // as it stands.
    doc.AppendToDescription(" (b)");
    EXPECT_EQ(doc.CurrentDescription(), "Summe (a, b)");
    doc.AppendToDescription(", gefiltert");
    EXPECT_EQ(doc.CurrentDescription(), "Summe (a, b), gefiltert");

    // This document has no description of its own. Appending starts from the default text and
    // stores the result as the description, unlike the mere reading in the next test.
    ImageDocument empty(questions);
    ShowDataSet(empty);
    empty.AppendToDescription(" (b)");
    EXPECT_EQ(empty.CurrentDescription(), "Datensatz 7 (b)") << "the default text takes the remark";
}

TEST(DocumentDescription, DefaultStandsInWithoutBecomingTheDescription)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    ShowDataSet(doc);
    EXPECT_EQ(doc.GetSaveDescription(), "Datensatz 7");
    std::string out;
    doc.GetDescriptionText(out);
    EXPECT_EQ(out, "Datensatz 7");
    // Checked last, because the two readers above must hand out the default without storing it.
    EXPECT_EQ(doc.CurrentDescription(), "");
}

TEST(DocumentDescription, ResultTextCarriesTimeStampAndParts)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    Base(doc);
    Section3(doc);
    // The fraction of a day gives the time: 0.75 · 24 h = 18:00:00. A fixed clock is needed
    // because the stamp is part of the expected text.
    OverrideNowNumber(DayNumber(2026, 12, 13) + 0.75);
    std::string t;
    doc.AppendImageDescription(t, "\r\nBeschnitten", 3);
    // The override belongs to no object and would outlast the test, so it is replaced before the
    // check.
    OverrideNowNumber(NAN);
    EXPECT_EQ(t, "M 42\r\nBeschnitten (13/12/2026 18:00:00)\r\nAusschnitt: (10, 775), 100 x 20 Pixel");
}

TEST(ImageInformation, ListMasterWithItsFileFrameAndSelection)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    Base(doc);
    ImageList list;
    // The second and third entries share a file and differ in their frame index, which makes the
    // report add "Frame 0" to the master's name.
    const char* names[3] = {"/d/m42_001.fit", "/d/m42_002.fit", "/d/m42_002.fit"};
    for (int p = 0; p < 3; ++p) {
        list.SetEntry(p, names[p]);
        // The entry is edited as a local copy, so the changes reach the list just through
        // PutEntry.
        ImageListEntry e = list.GetEntry(p);
        e.Number = p;
        e.Select = p < 2 ? ImageListEntry::kMarked : 0;
        e.Frameindex = p == 2 ? 1 : 0;
        list.PutEntry(p, e);
    }
    // The position counts from zero; the texts show it as "Bild 2" and, in the title, as "2/3".
    ASSERT_TRUE(list.SetMaster(1));
    list.Is_Active = true;
    doc.LendList(&list);
    const double scale[2] = {1.0, 1.0};
    const std::string info = doc.BuildImageInfo(false, scale, 1);
    // The master's neighbour is the same file: its frame number is named.
    EXPECT_EQ(info.substr(0, info.find("\r\nMaster-Dark")),
              "Master-Frame:\tm42_002.fit, Frame 0\r\nDatei-Pfad:\t/d/\r\nDatei-Liste:\t3 Bilder (" +
                  std::to_string(list.CountSelected(false)) + " ausgewählt), Master = Bild 2");
    EXPECT_NE(info.find("\r\nGröße (Master):\t1000 x 800 Pixel"), std::string::npos);
    EXPECT_NE(info.find("\r\nSkalierung:\t100% (auf Fenstergröße)"), std::string::npos);
    EXPECT_EQ(doc.BuildTitle(2, 256, 0), "Bild 2: M 42 2/3 (" + std::to_string(list.CountSelected(false)) +
                                             " ausgewählt)");
    // The document works on the lent list itself, so this change takes effect without lending it
    // again. The report then still counts the three images but names the local image as its master
    // frame.
    list.Is_Active = false;
    const std::string inactive = doc.BuildImageInfo(false, scale, 0);
    EXPECT_NE(inactive.find("\r\nDatei-Liste:\t3 Bilder (inaktiv)"), std::string::npos);
    // A backward search from position 0 can match just at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(inactive.rfind("Master-Frame:\tLokales Bild", 0), 0u);
}

} // namespace

}  // namespace ORV_UNITY_ID
