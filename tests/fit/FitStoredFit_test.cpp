// Stored fits: the 1700-byte record's bytes, the packed text position, round
// trips through fit-model files, projects and the clipboard, the checks of
// unsafe stored values, and saves that fail part-way.
#include "fit/FitRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/QuelmoData.h"
#include "data/SetRecord.h"
#include "data/XtdMemFile.h"
#include "diagram/Curve.h"
#include "fit/FitArrays.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// The write fault is the process's: a test that arms it and stops before
// it disarms it (a failed assertion, an exception) leaves no later test of
// the program writing into it.
const EachTestReset noWriteFault([] { SetWriteFault(0); });

namespace {

// Streams written with this kind count as projects; the tests that store only a reference to a
// data set, or a section of one, need it. The other streams use kind 0.
constexpr uint32_t kProjectKind = 0x50726A01u;
// Compared letter by letter with the question asked, line break included.
const char kReplaceFit[] = "Soll der aktuelle Datensatz durch den in der\nFit-Datei gespeicherten ersetzt werden ?";

// A file that cannot be opened gives an empty vector and no error, so a caller that compares
// contents has to check first that there are some.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of the first fit record of a finished stream.
std::vector<uint8_t> RecordBytes(XtdMemFile& mem, uint16_t* key = nullptr)
{
    // The finished bytes are read through a second object, so mem must have been closed before. If
    // a read fails, the expectation reports it and the test goes on with the buffer as it is.
    XtdMemFile in;
    EXPECT_EQ(in.AttachForeign(mem.Bytes(), mem.DataLength()), nullptr);
    std::vector<uint8_t> bytes(FitModelRecord::kSize);
    uint16_t k = 0;
    EXPECT_EQ(in.ReadBlock(0, XdfCurveFit, bytes.data(), FitModelRecord::kSize, &k), nullptr);
    if (key)
        *key = k;
    return bytes;
}

// A fit window with a Gauss model fitted to data, weights and styles.
struct FullRig : FitDocumentRig {
    // Every setting differs from what a new window has, so a value that is found again after
    // loading must have come from the record. The five weights match the five points; weights of
    // another length are refused on reading.
    FullRig()
    {
        SetData({0, 1, 2, 3, 4}, {1, 3, 6, 3, 1});
        doc.SetModel(FitTestModel(FitModelGauss));
        doc.Model()->Values()[0] = 5.5;
        doc.SetDescription("Messreihe");
        doc.SetWeights(FitTestVector({1, 2, 3, 2, 1}));
        doc.Curves().plotCurves[1]->style.colorNumber = 7;
        view.textX = 0.25;
        view.textY = 0.75;
        view.flags = 0x42;
        // The range is wider than the data's 0 to 4, so a reader that took it from the data would
        // be noticed.
        SetFitSimRange(doc, -1.0, 5.0);
        doc.BuildSimulationGrid(30);
    }
};

// Flag 1 stores the data, weights and curve styles along with the model, flag 0 leaves them out.
// The bytes are copied after Close, because mem ends with this function.
std::vector<uint8_t> Written(FitDocument& doc, int flags, uint32_t kind = 0, XtdMemFile* out = nullptr)
{
    XtdMemFile mem;
    mem.InitForWriting(kind, "");
    EXPECT_EQ(doc.WriteFit(mem, flags), nullptr);
    EXPECT_EQ(mem.Close(true), nullptr);
    std::vector<uint8_t> bytes(mem.Bytes(), mem.Bytes() + mem.DataLength());
    if (out) {
        out->InitForWriting(kind, "");
        (void)out->Close(false);
    }
    return bytes;
}

// Reads the first fit of the stream bytes into the document.
const char* ReadBack(FitDocument& doc, const std::vector<uint8_t>& bytes, int mode, int* result)
{
    XtdMemFile in;
    if (const char* error = in.AttachForeign(bytes.data(), bytes.size()))
        return error;
    // In mode 1 the stored data replace the window's own without a question, in mode 2 the user is
    // asked. The result is a sum of bits: 1 for the model, 2 for the data, 4 when the stored
    // weights could not be used.
    return doc.ReadFit(in, 0, mode, result);
}

std::string Err(const char* error)
{
    // A null pointer means success. It must not reach the string's constructor, and as an empty
    // text it can be compared, with a failure printing the message.
    return error ? error : "";
}

}  // namespace

TEST(FitRecordBytes, AWindowWithoutAModelWritesTheDocumentedLayout)
{
    FitDocumentRig rig;
    rig.SetData({0, 1}, {0, 1});
    rig.doc.BuildSimulationGrid(10);
    XtdMemFile mem;
    mem.InitForWriting(0, "");
    ASSERT_EQ(rig.doc.WriteFit(mem, 0), nullptr);
    ASSERT_EQ(mem.Close(true), nullptr);
    uint16_t key = 0;
    const std::vector<uint8_t> b = RecordBytes(mem, &key);
    EXPECT_EQ(key, 2401);
    // The first two bytes hold the model's id as a 16-bit number; without a model both are 0xFF,
    // which reads as -1.
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFF);
    // With no model this whole stretch has to be zero, so nothing left over in memory gets into a
    // file. The assertion stops at the first wrong byte instead of reporting hundreds.
    for (size_t i = 2; i < 1640; ++i)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1676, b.begin() + 1680), (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x80}));
    // The record's version, a 16-bit number with the low byte first.
    EXPECT_EQ(b[1688], 3);
    EXPECT_EQ(b[1689], 0);
    // The state block, field by field.
    EXPECT_EQ(GetI32LE(&b[1644]), -1);
    // The point mode, here the count given to BuildSimulationGrid. The two doubles behind it are
    // the ends of the range, which are those of the data, 0 and 1.
    EXPECT_EQ(GetI32LE(&b[1648]), 10);
    EXPECT_EQ(GetF64LE(&b[1652]), 0.0);
    EXPECT_EQ(GetF64LE(&b[1660]), 1.0);
    // The weight mode: 0, as no weights were set.
    EXPECT_EQ(GetI16LE(&b[1668]), 0);
    EXPECT_EQ(GetI16LE(&b[1670]), 2);
    EXPECT_EQ(GetI16LE(&b[1672]), 4);
    EXPECT_EQ(GetI16LE(&b[1674]), 1);
    // Save without the data: no entry follows.
    for (size_t i = 1690; i < 1700; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(FitRecordBytes, EntryFlagsFollowTheWriteFlags)
{
    FullRig rig;
    XtdMemFile mem;
    mem.InitForWriting(0, "");
    ASSERT_EQ(rig.doc.WriteFit(mem, 1), nullptr);
    ASSERT_EQ(mem.Close(true), nullptr);
    const std::vector<uint8_t> b = RecordBytes(mem);
    EXPECT_EQ(GetI16LE(&b[1690]), 0);  // no user text for a built-in model
    // These words say which entries follow the record. This one stands for the data, which flag 1
    // of WriteFit asks for.
    EXPECT_EQ(GetI16LE(&b[1692]), 1);
    EXPECT_EQ(GetI16LE(&b[1694]), 1);
    // Not a yes or no like its neighbours but the number of curve styles that follow.
    EXPECT_EQ(GetI16LE(&b[1696]), 3);
    EXPECT_EQ(GetI16LE(&b[1698]), 1);
    EXPECT_EQ(GetU32LE(&b[1640]), 0x42u);
    EXPECT_EQ(GetI16LE(&b[0]), FitModelGauss);
}

TEST(FitTextPosition, PacksIntoTheSpareWordWithinItsResolution)
{
    // x goes into the low bits in steps of 1/4096: 0.03 * 4096 = 122.88 is cut to 122, which is
    // 0x7A. y goes into the upper half in steps of 1/2048: 0.5 gives 1024, which is 0x400, and the
    // top bit is set besides.
    EXPECT_EQ(PackFitTextPos(0.03, 0.5), 0x8400007Au);
    double x = 0.0, y = 0.0;
    UnpackFitTextPos(0x8400007Au, x, y);
    // 122 / 4096, so the fraction that was cut off is lost for good; 0.5 is a whole number of
    // steps and comes back exactly.
    EXPECT_EQ(x, 0.02978515625);
    EXPECT_EQ(y, 0.5);
    UnpackFitTextPos(PackFitTextPos(0.7, 0.123), x, y);
    // The error is less than one step, which is twice as wide for y as for x.
    EXPECT_NEAR(x, 0.7, 1.0 / 4096);
    EXPECT_NEAR(y, 0.123, 1.0 / 2048);
}

TEST(FitStoredRoundTrip, ModelDataWeightsCurvesAndDiagramComeBack)
{
    FullRig a;
    a.view.diagram->SetTitle("Gauss-Fit");
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    FitDocumentRig b;
    // The window has data of its own, and of another length, so the comparisons below show that
    // they were replaced.
    b.SetData({9, 8}, {7, 6});
    int result = 0;
    ASSERT_EQ(Err(ReadBack(b.doc, bytes, 1, &result)), "");
    // 1 for the model plus 2 for the data.
    EXPECT_EQ(result, 3);
    ASSERT_NE(b.doc.Model(), nullptr);
    EXPECT_EQ(b.doc.Model()->Id(), FitModelGauss);
    EXPECT_EQ(b.doc.Model()->Values()[0], 5.5);
    EXPECT_EQ(b.doc.Files().description, "Messreihe");
    EXPECT_EQ(FitValues(b.doc.Data().dataX), FitValues(a.doc.Data().dataX));
    EXPECT_EQ(FitValues(b.doc.Data().dataY), FitValues(a.doc.Data().dataY));
    EXPECT_EQ(FitValues(b.doc.Weighting().weights), FitValues(a.doc.Weighting().weights));
    EXPECT_EQ(b.doc.Weighting().weightMode, 3);
    EXPECT_EQ(b.doc.Grid().pointMode, 30);
    EXPECT_EQ(b.doc.Grid().simFrom, -1.0);
    EXPECT_EQ(b.doc.Grid().simTo, 5.0);
    EXPECT_EQ(FitValues(b.doc.Curves().modelX).size(), 30u);
    EXPECT_EQ(b.doc.Curves().plotCurves[1]->style.colorNumber, 7);
    EXPECT_EQ(b.view.flags, 0x42u);
    EXPECT_EQ(b.view.diagram->s.title, "Gauss-Fit");
    // The text position is stored packed, so it comes back only to within one step.
    EXPECT_NEAR(b.view.textX, 0.25, 1.0 / 4096);
    EXPECT_NEAR(b.view.textY, 0.75, 1.0 / 2048);
    // The position travels in the spare word of the stored diagram; the diagram on the screen must
    // not keep it after writing.
    EXPECT_EQ(GetDiagramSpareWord(*a.view.diagram), 0u);
    EXPECT_EQ(b.doc.Files().fileFlag, 1);
    // Loading is not a change by the user, so closing the window right away would not ask to save.
    EXPECT_FALSE(b.doc.Modified());
}

TEST(FitStoredRoundTrip, AModelOnlyRecordKeepsTheWindowsDataAndStyles)
{
    FullRig a;
    // Flag 0 writes neither data nor styles, so the reader has nothing to replace the window's
    // with.
    const std::vector<uint8_t> bytes = Written(a.doc, 0);
    FitDocumentRig b;
    b.SetData({9, 8}, {7, 6});
    b.doc.Curves().plotCurves[0]->style.colorNumber = 12;
    int result = 0;
    ASSERT_EQ(Err(ReadBack(b.doc, bytes, 1, &result)), "");
    // Only the model's bit: mode 1 would have replaced the data if the record had any.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FitValues(b.doc.Data().dataX), (std::vector<double>{9, 8}));
    EXPECT_EQ(b.doc.Curves().plotCurves[0]->style.colorNumber, 12);
    EXPECT_EQ(b.doc.Model()->Id(), FitModelGauss);
}

TEST(FitStoredRoundTrip, NoModelLoadsDataCurvesAndDiagramButNoModel)
{
    FitDocumentRig a;
    a.SetData({1, 2, 3}, {4, 5, 6});
    a.doc.Curves().plotCurves[2]->style.colorNumber = 9;
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    FitDocumentRig b;
    // The window starts with a model, so its absence afterwards shows that a record without one
    // removes it.
    b.doc.SetModel(FitTestModel(FitModelLorentz));
    int result = 0;
    ASSERT_EQ(Err(ReadBack(b.doc, bytes, 1, &result)), "");
    // Only the data's bit is set.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(b.doc.Model(), nullptr);
    EXPECT_EQ(FitValues(b.doc.Data().dataY), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(b.doc.Curves().plotCurves[2]->style.colorNumber, 9);
}

TEST(FitStoredRoundTrip, AskingBeforeReplacingOwnDataTakesTheAnswer)
{
    FullRig a;
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    FitDocumentRig b;
    b.SetData({9, 8}, {7, 6});
    // The answer No refuses the data alone; the model is still loaded, so the result is 1 and not
    // 0.
    b.questions.yesNo = false;
    int result = 0;
    ASSERT_EQ(Err(ReadBack(b.doc, bytes, 2, &result)), "");
    EXPECT_EQ(b.questions.asked, std::vector<std::string>{kReplaceFit});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FitValues(b.doc.Data().dataX), (std::vector<double>{9, 8}));
}

TEST(FitStoredRoundTrip, AVersionZeroRecordReadsTheModelAndTheDataItsHeadAllows)
{
    FullRig a;
    std::vector<uint8_t> bytes = Written(a.doc, 1);
    // Patch the record to the oldest version in place.
    XtdMemFile probe;
    ASSERT_EQ(probe.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ASSERT_EQ(probe.SeekEntry(0, XdfCurveFit), nullptr);
    // Position() stands on the entry's 32-bit length, and the offsets below count from the
    // record's first byte.
    const size_t at = static_cast<size_t>(probe.Position()) + 4;  // behind the length word
    // Finding version 3 here proves the offset before anything is written through it.
    ASSERT_EQ(GetI16LE(&bytes[at + 1688]), 3);
    // Both rounds patch the same bytes, so each sets the version and the flag word anew.
    for (bool noData : {false, true}) {
        PutI16LE(&bytes[at + 1688], 0);
        // The head's flag word (at 384) names the data set's ordinal, bit 15 none.
        PutU16LE(&bytes[at + 384], noData ? 0x8000 : 0);
        FitDocumentRig b;
        b.SetData({9, 8}, {7, 6});
        int result = 0;
        ASSERT_EQ(Err(ReadBack(b.doc, bytes, 1, &result)), "");
        EXPECT_EQ(result, noData ? 1 : 3);
        // Two points are the window's own, five the stored ones.
        EXPECT_EQ(FitValues(b.doc.Data().dataX).size(), noData ? 2u : 5u);
        // Weights and styles are not read from a version-0 record.
        EXPECT_TRUE(b.doc.Weighting().weights.IsEmpty());
        // Compared with the colour of a fresh curve, since the stored 7 must not have arrived.
        EXPECT_EQ(b.doc.Curves().plotCurves[1]->style.colorNumber, Curve(2).style.colorNumber);
    }
}

// ---- fit-model files

TEST(FitModelFile, TwoFitsInOneFileTheSecondUserDefined)
{
    // The file is removed first, so nothing from an earlier run is counted among its fits.
    const std::string path = TestTempPath("two_fits.fmo");
    (void)::unlink(path.c_str());
    FullRig a;
    a.questions.fileName = path;
    ASSERT_TRUE(a.doc.SaveFit(true, 0, true));
    EXPECT_FALSE(a.doc.Modified());
    EXPECT_EQ(a.doc.Files().fileFlag, 1);
    EXPECT_EQ(a.client.recent, std::vector<std::string>{path});

    FitDocumentRig u;
    u.SetData({0, 1, 2, 3}, {0, 2, 8, 18});
    u.doc.SetModel(std::make_unique<FitModel>("Var a=1, b=0; y = a*x*x + b"));
    // The changed value differs from the 1 in the program text, so finding 2 later shows that the
    // values are stored apart from the text and set after it is compiled.
    u.doc.Model()->Values()[0] = 2.0;
    u.doc.SetWeights(FitTestVector({1, 1, 0.5, 0.5}));
    u.doc.Curves().plotCurves[0]->style.colorNumber = 5;
    u.doc.SetDescription("Parabel");
    u.questions.fileName = path;
    ASSERT_TRUE(u.doc.SaveFit(true, 2, false));  // appends

    FitDocumentRig c;
    // Ordinal -1 lets the user choose. The list offers two fits and presets index 1, the one added
    // last, which the rig accepts.
    EXPECT_EQ(c.doc.LoadModel(path.c_str(), -1, 0), 3);
    EXPECT_EQ(c.questions.lastCount, 2);
    EXPECT_EQ(c.questions.lastPreset, 1);
    EXPECT_EQ(c.questions.asked.back(), "Welches Fitmodell soll geladen werden?");
    ASSERT_NE(c.doc.Model(), nullptr);
    EXPECT_EQ(c.doc.Model()->Id(), FitModelUser);
    EXPECT_EQ(c.doc.Model()->SourceText(), "Var a=1, b=0; y = a*x*x + b");
    EXPECT_EQ(c.doc.Model()->Values()[0], 2.0);
    EXPECT_EQ(c.doc.Files().description, "Parabel");
    EXPECT_EQ(FitValues(c.doc.Data().dataY), (std::vector<double>{0, 2, 8, 18}));
    EXPECT_EQ(FitValues(c.doc.Weighting().weights), (std::vector<double>{1, 1, 0.5, 0.5}));
    EXPECT_EQ(c.doc.Curves().plotCurves[0]->style.colorNumber, 5);
    // The first fit by its ordinal.
    FitDocumentRig d;
    EXPECT_EQ(d.doc.LoadModel(path.c_str(), 0, 0), 3);
    EXPECT_EQ(d.doc.Model()->Id(), FitModelGauss);
    // A given ordinal loads without a question, even with several fits in the file.
    EXPECT_TRUE(d.questions.asked.empty());
}

TEST(FitModelFile, AFileWithoutFitsIsRefusedOrLoadedAsData)
{
    const std::string path = TestTempPath("no_fits.xdf");
    (void)::unlink(path.c_str());
    {
        // The inner block ends before the file is loaded, so it is finished and closed by then.
        xdfile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    FitDocumentRig rig;
    // Asking for a certain fit makes its absence an error.
    EXPECT_EQ(rig.doc.LoadModel(path.c_str(), 0, 0), 0);
    ASSERT_EQ(rig.questions.errors.size(), 1u);
    EXPECT_NE(rig.questions.errors[0].find("Die Datei enthält keine Fitmodelldaten!"), std::string::npos);
    // With -1 the same file goes to the data loader instead. The result is 0 here too, because no
    // fit was loaded.
    EXPECT_EQ(rig.doc.LoadModel(path.c_str(), -1, 0), 0);
    EXPECT_EQ(rig.client.dataLoads, std::vector<std::string>{path});
}

TEST(FitModelFile, AskSaveModelOffersYesNoCancelOnlyWhenModified)
{
    FullRig rig;
    rig.doc.SetModified(false);
    // The return value tells the caller to go on. With nothing to save it is true at once.
    EXPECT_TRUE(rig.doc.AskSaveModel("Neues Fit-Modell laden: aktuelles Modell speichern?"));
    EXPECT_TRUE(rig.questions.asked.empty());
    rig.doc.SetModified(true);
    rig.questions.yesNoCancel = FitQuestions::Answer::Cancel;
    EXPECT_FALSE(rig.doc.AskSaveModel("Neues Fit-Modell laden: aktuelles Modell speichern?"));
    rig.questions.yesNoCancel = FitQuestions::Answer::No;
    EXPECT_TRUE(rig.doc.AskSaveModel("x"));
    // Cancel of the file dialog cancels the save.
    rig.questions.yesNoCancel = FitQuestions::Answer::Yes;
    // Yes alone is not enough: no file name was chosen, so nothing was saved, and the caller must
    // not throw the model away.
    EXPECT_FALSE(rig.doc.AskSaveModel("x"));
    // Cancel, No and Yes, one question each; the call on the unmodified document asked none.
    EXPECT_EQ(rig.questions.asked.size(), 3u);
}

TEST(FitModelFile, ASaveThatFailsPartWayLeavesTheOldFileWhole)
{
    const std::string path = TestTempPath("fault.fmo");
    (void)::unlink(path.c_str());
    FullRig rig;
    rig.questions.fileName = path;
    ASSERT_TRUE(rig.doc.SaveFit(true, 0, false));
    const std::vector<uint8_t> old = FileBytes(path);
    // An empty vector would also match a file that has vanished, and the comparisons in the loop
    // would prove nothing.
    ASSERT_FALSE(old.empty());
    // The new value lets the last load tell the new file from the old one.
    rig.doc.Model()->Values()[0] = 8.25;
    bool saved = false;
    // The fault moves one write further each round, so the save is broken at every point in turn
    // until it gets through before the fault is reached. The limit keeps a save that never
    // succeeds from looping forever.
    for (int n = 1; n < 400 && !saved; ++n) {
        rig.doc.SetModified(true);
        SetWriteFault(n);
        saved = rig.doc.SaveFit(true, 0, false);
        // Disarmed before anything else is done, so that only the save can meet the fault.
        SetWriteFault(0);
        if (!saved) {
            ASSERT_EQ(FileBytes(path), old) << "write " << n;
            // After a failed save the document still has to count as changed, or the user could
            // close it and lose the fit.
            EXPECT_TRUE(rig.doc.Modified());
        }
    }
    // Without this, a save that failed in every round would pass the test.
    EXPECT_TRUE(saved);
    FitDocumentRig back;
    EXPECT_EQ(back.doc.LoadModel(path.c_str(), 0, 0), 3);
    EXPECT_EQ(back.doc.Model()->Values()[0], 8.25);
}

TEST(FitModelFile, OpeningAFileAsksToSaveThenLoadsTheFitOrHandsTheDataOn)
{
    const std::string path = TestTempPath("open_fit.fmo");
    (void)::unlink(path.c_str());
    FullRig a;
    a.questions.fileName = path;
    ASSERT_TRUE(a.doc.SaveFit(true, 0, false));

    FitDocumentRig b;
    b.doc.SetModel(FitTestModel(FitModelLorentz));
    b.doc.SetModified(true);
    b.questions.yesNoCancel = FitQuestions::Answer::Cancel;
    b.doc.OpenFile(path.c_str());
    // Cancel stops the opening before the file touches the window.
    EXPECT_EQ(b.doc.Model()->Id(), FitModelLorentz);
    EXPECT_EQ(b.questions.asked, std::vector<std::string>{"Neues Fit-Modell laden: aktuelles Modell speichern?"});
    b.questions.yesNoCancel = FitQuestions::Answer::No;
    // The document is still modified, so the question comes again; this time No lets the load go
    // on.
    b.doc.OpenFile(path.c_str());
    EXPECT_EQ(b.doc.Model()->Id(), FitModelGauss);
    EXPECT_EQ(b.doc.Files().fileFlag, 1);
    EXPECT_EQ(b.view.windowTitle, "Kurvenfit 1: " + path + " - Messreihe");

    // The menu's open: the dialog names the file; model only by the command.
    FitDocumentRig c;
    c.SetData({9, 8}, {7, 6});
    c.questions.fileName = path;
    // The file holds data as well, but this command takes only the model and the window's two
    // points stay. OpenFit below takes both.
    c.doc.LoadModelCommand();
    EXPECT_EQ(c.doc.Model()->Id(), FitModelGauss);
    EXPECT_EQ(FitValues(c.doc.Data().dataX), (std::vector<double>{9, 8}));
    c.doc.OpenFit();
    EXPECT_EQ(FitValues(c.doc.Data().dataX).size(), 5u);

    // A file without fits goes to the data loader.
    FitDocumentRig d;
    // The path does not exist, and still the fit code reports nothing itself: whatever it cannot
    // read as a fit is passed on.
    d.doc.OpenFile("/nonexistent/messung.txt");
    EXPECT_EQ(d.client.dataLoads, std::vector<std::string>{"/nonexistent/messung.txt"});
}

// ---- projects and the clipboard

TEST(FitProject, AReferencedSetIsTakenAgainOrTheStoreRecordRead)
{
    FullRig a;
    // Source 1 with a set number makes the data a reference to set 1 of the project.
    a.doc.Data().dataSource = 1;
    a.doc.Data().setNumber = 1;
    // Start 1, count 3, step 1 in dimension 0, which are the points with index 1 to 3. Both arrays
    // need the same section, or x and y would no longer belong together.
    a.doc.Data().dataY.SetDimRangeArgs(1, 3, 1, 0);
    a.doc.Data().dataX.SetDimRangeArgs(1, 3, 1, 0);
    a.doc.Files().fileFlag = 1;
    a.doc.Files().fitFile.SetName("/tmp/alt.fmo", XFileData::kSetEmpty);
    XtdMemFile mem;
    mem.InitForWriting(kProjectKind, "");
    ASSERT_EQ(a.doc.WriteToProject(mem), nullptr);
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(1));
    // The x values differ in all three places: 0 to 4 in the window, 10 to 14 in the project's
    // store, 20 to 24 at the client. They show below where the data were taken from.
    store.GetSet(1)->X = FitArrayOf({10, 11, 12, 13, 14});
    store.GetSet(1)->Y = FitArrayOf({1, 3, 6, 3, 1});
    ASSERT_EQ(WriteSetRecord(mem, store, 1), nullptr);
    ASSERT_EQ(mem.Close(true), nullptr);
    const std::vector<uint8_t> b = RecordBytes(mem);
    EXPECT_EQ(GetI16LE(&b[1692]), 0);  // a reference carries no data
    // The section's start, followed by its count.
    EXPECT_EQ(GetI32LE(&b[898]), 1);
    EXPECT_EQ(GetI32LE(&b[902]), 3);

    // Restoring a window: the referenced set again, with its section.
    FitDocumentRig r;
    r.client.sets.push_back({{20, 21, 22, 23, 24}, {1, 3, 6, 3, 1}});
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(mem.Bytes(), mem.DataLength()), nullptr);
    ASSERT_EQ(in.SeekEntry(0, XdfCurveFit), nullptr);
    ASSERT_EQ(Err(r.doc.ReadFromProject(in, 0x40)), "");
    EXPECT_EQ(r.client.transfers, std::vector<int32_t>{-2});
    // The client's set is asked for again and the stored section laid over it: index 1 to 3 of 20
    // to 24.
    EXPECT_EQ(FitValues(r.doc.Data().dataX), (std::vector<double>{21, 22, 23}));
    EXPECT_EQ(r.doc.Model()->Id(), FitModelGauss);
    // The file's name is kept, but the window no longer counts as showing that file.
    EXPECT_EQ(r.doc.Files().fileFlag, 0);
    EXPECT_STREQ(r.doc.Files().fitFile.GetName(), "/tmp/alt.fmo");

    // Loading without the window: the project's store record.
    FitDocumentRig s;
    XtdMemFile in2;
    ASSERT_EQ(in2.AttachForeign(mem.Bytes(), mem.DataLength()), nullptr);
    int result = 0;
    ASSERT_EQ(Err(s.doc.ReadFit(in2, 0, 1, &result)), "");
    EXPECT_EQ(result, 3);
    // The whole set comes from the project's own record, and the section is not applied.
    EXPECT_EQ(FitValues(s.doc.Data().dataX), (std::vector<double>{10, 11, 12, 13, 14}));
    // The data are now the window's own copy and no longer a reference, which would be source 1.
    EXPECT_EQ(s.doc.Data().dataSource, 3);
}

TEST(FitClipboard, AStoredFitCopiedFromAFileGivesTheSameModel)
{
    const std::string path = TestTempPath("clip.fmo");
    (void)::unlink(path.c_str());
    FitDocumentRig u;
    u.SetData({0, 1, 2}, {1, 2, 5});
    u.doc.SetModel(std::make_unique<FitModel>("Var a=1, b=1; y = a*x*x + b"));
    u.doc.Model()->Values()[1] = 1.5;
    u.questions.fileName = path;
    ASSERT_TRUE(u.doc.SaveFit(true, 0, false));
    xdfile probe;
    ASSERT_EQ(probe.Open(path.c_str(), 0), nullptr);
    // CopyStoredFit takes the index of an entry among all entries of the file, not the ordinal of
    // a fit, so the index is looked up here.
    const int32_t index = probe.FindEntry(0, XdfCurveFit);
    (void)probe.Close(false);
    // The next entry exists but is no fit; it is refused and nothing reaches the clipboard.
    EXPECT_FALSE(u.doc.CopyStoredFit(path.c_str(), static_cast<uint32_t>(index + 1)));  // the data set
    EXPECT_TRUE(u.client.clip.empty());
    ASSERT_TRUE(u.doc.CopyStoredFit(path.c_str(), static_cast<uint32_t>(index)));
    FitDocumentRig c;
    int result = 0;
    // The clipboard holds a complete stream, so it is read in the same way as a file's bytes.
    ASSERT_EQ(Err(ReadBack(c.doc, u.client.clip, 1, &result)), "");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(c.doc.Model()->SourceText(), u.doc.Model()->SourceText());
    EXPECT_EQ(c.doc.Model()->Values()[1], 1.5);
    EXPECT_EQ(FitValues(c.doc.Data().dataY), (std::vector<double>{1, 2, 5}));
}

// ---- unsafe stored values

struct PatchCase {
    // Becomes part of the test's name, so only letters, digits and underscores are allowed.
    const char* name;
    // Counted from the first byte of the record.
    size_t offset;
    int width;  // 2 or 4
    int64_t value;
};

class FitUnsafeRecord : public testing::TestWithParam<PatchCase> {};

TEST_P(FitUnsafeRecord, IsReadWithoutHarm)
{
    FullRig a;
    // The reference, the section and the project kind bring the section fields into use; otherwise
    // the rows that patch them might test nothing.
    a.doc.Data().dataSource = 1;
    a.doc.Data().dataY.SetDimRangeArgs(1, 2, 1, 0);
    std::vector<uint8_t> bytes = Written(a.doc, 1, kProjectKind);
    XtdMemFile probe;
    ASSERT_EQ(probe.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ASSERT_EQ(probe.SeekEntry(0, XdfCurveFit), nullptr);
    const size_t at = static_cast<size_t>(probe.Position()) + 4;
    const PatchCase& c = GetParam();
    // A patch of the wrong width would also change the field behind it.
    if (c.width == 2)
        PutI16LE(&bytes[at + c.offset], static_cast<int16_t>(c.value));
    else
        PutI32LE(&bytes[at + c.offset], static_cast<int32_t>(c.value));
    FitDocumentRig b;
    b.SetData({9, 8}, {7, 6});
    int result = 0;
    const char* error = ReadBack(b.doc, bytes, 1, &result);
    // Either the stored data or the window's own are there, whole.
    const std::vector<double> x = FitValues(b.doc.Data().dataX);
    EXPECT_EQ(x.size(), FitValues(b.doc.Data().dataY).size());
    // Only an error without the data's bit may leave the window's two points; in every other case
    // all five stored ones must be there. Any other length would be a mixture.
    EXPECT_EQ(x.size(), error && !(result & 2) ? 2u : 5u);
    EXPECT_GE(b.doc.Grid().pointMode, -2);
    // A stored point count could otherwise ask for gigabytes. 536870911 passes the limit for
    // requests but must still be cut down to at most 2^20 = 1048576 when it comes from a file.
    EXPECT_LE(b.doc.Grid().pointMode, 1 << 20);
    EXPECT_LE(FitValues(b.doc.Curves().modelX).size(), 1u << 20);
    EXPECT_LE(std::abs(b.doc.Weighting().weightMode), 3);
}

// Each row damages one field of an otherwise good record, so a failing test names the field. The
// values are too large, negative or zero where that makes no sense.
INSTANTIATE_TEST_SUITE_P(
    Values, FitUnsafeRecord,
    testing::Values(PatchCase{"CurveCount", 1696, 2, 30000}, PatchCase{"NegativeCurveCount", 1696, 2, -4},
                    PatchCase{"WeightMode", 1668, 2, 77}, PatchCase{"PointModeLow", 1648, 4, -7},
                    PatchCase{"PointModeHigh", 1648, 4, 0x7FFFFFFF},
                    PatchCase{"PointModeDialogLimit", 1648, 4, 536870911}, PatchCase{"SectionStart", 898, 4, 100000},
                    PatchCase{"SectionCount", 902, 4, -3}, PatchCase{"SectionStep", 906, 4, 0},
                    PatchCase{"ParamCount", 302, 2, 31000}),
    [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

TEST(FitUnsafeRecordValues, OutOfRangeValuesGetTheirSafeMeaning)
{
    FullRig a;
    std::vector<uint8_t> bytes = Written(a.doc, 1);
    XtdMemFile probe;
    ASSERT_EQ(probe.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ASSERT_EQ(probe.SeekEntry(0, XdfCurveFit), nullptr);
    const size_t at = static_cast<size_t>(probe.Position()) + 4;
    PutI16LE(&bytes[at + 1696], 9);     // curves: 3 are read
    PutI16LE(&bytes[at + 1668], -40);   // weight mode: 0
    PutI32LE(&bytes[at + 1648], -9);    // point mode: optimised
    FitDocumentRig b;
    int result = 0;
    // None of the three values is an error: each is replaced and the rest of the record is still
    // used.
    EXPECT_EQ(Err(ReadBack(b.doc, bytes, 1, &result)), "") ;
    EXPECT_EQ(b.doc.Weighting().weightMode, 0);
    // The count of 9 is cut to the three curves there are, and their styles still arrive.
    EXPECT_EQ(b.doc.Curves().plotCurves[1]->style.colorNumber, 7);
    EXPECT_TRUE(b.doc.Grid().pointMode == -1 || b.doc.Grid().pointMode == -2);
}

// The dialog's "Stellen" and iteration count go with the model (bytes
// 922-929, zero before); a record without them, or with values outside the
// dialog's ranges, leaves the reading window's settings.
TEST(FitStoredRoundTrip, DigitsAndIterationCountComeBackWithinTheDialogsRanges)
{
    FullRig a;
    a.doc.Model()->digits = 9;
    a.doc.Model()->iterationCount = 250;
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    XtdMemFile probe;
    ASSERT_EQ(probe.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ASSERT_EQ(probe.SeekEntry(0, XdfCurveFit), nullptr);
    const size_t record = static_cast<size_t>(probe.Position()) + 4;
    EXPECT_EQ(GetI32LE(&bytes[record + 922]), 9);
    EXPECT_EQ(GetI32LE(&bytes[record + 926]), 250);
    // The two numbers take only eight bytes of the spare area, and the rest up to the state block
    // must stay zero.
    for (size_t i = 930; i < 1640; ++i)
        ASSERT_EQ(bytes[record + i], 0) << i;

    struct Stored {
        const char* name;
        int32_t digits, iterations;
        int32_t expectDigits, expectIterations;
    };
    // Each number is judged by itself: 14 digits fall back to 5 while 9999 iterations are accepted
    // beside them, and 10000 iterations fall back to 3 while 1 digit stays. Zero counts as not
    // stored.
    for (const Stored& c : {Stored{"as written", 9, 250, 9, 250}, Stored{"older record", 0, 0, 5, 3},
                            Stored{"digits too many", 14, 9999, 5, 9999}, Stored{"negative", -3, -1, 5, 3},
                            Stored{"iterations too many", 1, 10000, 1, 3}}) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so no row sees the patches of the one before.
        std::vector<uint8_t> patched = bytes;
        PutI32LE(&patched[record + 922], c.digits);
        PutI32LE(&patched[record + 926], c.iterations);
        FitDocumentRig b;
        int result = 0;
        ASSERT_EQ(Err(ReadBack(b.doc, patched, 1, &result)), "");
        ASSERT_NE(b.doc.Model(), nullptr);
        EXPECT_EQ(b.doc.Model()->digits, c.expectDigits);
        EXPECT_EQ(b.doc.Model()->iterationCount, c.expectIterations);
    }
}

TEST(FitUnsafeRecordValues, WeightsOfAnotherShapeSwitchWeightingOff)
{
    FullRig a;
    // Three weights for five points are written as they are; the check is made on reading.
    a.doc.SetWeights(FitTestVector({1, 2, 3}));  // another length than the data
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    FitDocumentRig b;
    int result = 0;
    // The load reports an error, but the document is left usable: weighting is off and the weights
    // are empty, so no later fit can run past their end.
    EXPECT_NE(ReadBack(b.doc, bytes, 1, &result), nullptr);
    EXPECT_EQ(result & 4, 4);
    EXPECT_EQ(b.doc.Weighting().weightMode, 0);
    EXPECT_TRUE(b.doc.Weighting().weights.IsEmpty());
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A stored user-defined fit whose text no longer compiles (the file edited
// by hand, or written by another program) is refused as a file error with
// the compiler's words; the window keeps no model.
TEST(FitStoredUserFunction, ATextThatDoesNotCompileIsAFileErrorAndNoModel)
{
    const std::string good = "Var a=1, b=0; y = a*EXP(x) + b";
    FitDocumentRig u;
    u.SetData({0, 1, 2, 3}, {0, 2, 8, 18});
    u.doc.SetModel(std::make_unique<FitModel>(good.c_str()));
    // The model alone is enough here; without data the result can only speak of the model.
    const std::vector<uint8_t> stored = Written(u.doc, 0);
    // The program text stands in the stream as plain characters, so its place can be found by
    // searching for it.
    const auto at = std::search(stored.begin(), stored.end(), good.begin(), good.end());
    ASSERT_NE(at, stored.end());
    struct Case {
        const char* name;
        // The same length lets the text be replaced in place, with the stored lengths and all
        // later entries still right.
        std::string text;  // as long as the good one
        std::string error;
    };
    const Case cases[] = {
        {"syntax error", "Var a=1, b=0; y = a*EXP(x) + )",
         "\nSyntaxfehler:  y = a*EXP(x) + )...   <<--  Unbekanntes Symbol"},
        {"unknown name", "Var a=1, b=0; y = a*EXQ(x) + b",
         "\nSyntaxfehler:  y = a*EXQ(x) + b...   <<--  Unbekanntes Symbol"},
        {"no parameter", "              y = 2*EXP(x) + 1", "Mindestens 1 Parameter muss angegeben werden!"},
        {"empty text", std::string(good.size(), ' '), "Funktionsdefinition fehlt!"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.text.size(), good.size()) << c.name;
        std::vector<uint8_t> bytes = stored;
        // The iterator belongs to stored, so it is turned into an offset before it is used on the
        // copy.
        std::copy(c.text.begin(), c.text.end(), bytes.begin() + (at - stored.begin()));
        FitDocumentRig r;
        // In -1 every bit is set, so the check of bit 0 fails unless the reader really writes the
        // result.
        int result = -1;
        const std::string error = Err(ReadBack(r.doc, bytes, 1, &result));
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(r.doc.Model(), nullptr) << c.name;
        EXPECT_EQ(result & 1, 0) << c.name;
    }
    // A record that names no text entry for its user-defined model.
    {
        XtdMemFile in;
        ASSERT_EQ(in.AttachForeign(stored.data(), stored.size()), nullptr);
        std::vector<uint8_t> record(FitModelRecord::kSize);
        ASSERT_EQ(in.ReadBlock(0, XdfCurveFit, record.data(), FitModelRecord::kSize, nullptr), nullptr);
        // The record's own bytes are searched for in the stream to learn where it begins.
        const auto where = std::search(stored.begin(), stored.end(), record.begin(), record.end());
        ASSERT_NE(where, stored.end());
        std::vector<uint8_t> bytes = stored;
        // The entry flag after the version, ten bytes before the record's end.
        const size_t flag = static_cast<size_t>(where - stored.begin()) + FitModelRecord::kSize - 10;
        ASSERT_EQ(bytes[flag], 1);
        // The text entry is still in the stream, but the record now denies it. The reader must go
        // by the record and refuse, and not compile whatever comes next.
        bytes[flag] = 0;
        FitDocumentRig r;
        int result = -1;
        EXPECT_EQ(Err(ReadBack(r.doc, bytes, 1, &result)), DataFileErrorText(DFE_UnknownObject));
        EXPECT_EQ(r.doc.Model(), nullptr);
        EXPECT_EQ(result & 1, 0);
    }
    // The good text still loads.
    FitDocumentRig r;
    int result = -1;
    // Loaded once more from the untouched bytes, which shows that the refusals above came from the
    // patches alone.
    EXPECT_EQ(ReadBack(r.doc, stored, 1, &result), nullptr);
    ASSERT_NE(r.doc.Model(), nullptr);
    EXPECT_EQ(r.doc.Model()->SourceText(), good);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A stored fit whose simulation range ends in NaN (a damaged file) gives a
// grid without a single finite point: the difference curve is never read
// off it, past its end least of all, and says so with NaN.
TEST(FitUnsafeRecordValues, AGridEndingInNaNIsNeverReadPastItsEnd)
{
    FullRig a;
    SetFitSimRange(a.doc, 0.0, std::nan(""));
    // Four points are fewer than the five data points, so an index that ran with the data would
    // leave the grid.
    a.doc.BuildSimulationGrid(4);
    const std::vector<uint8_t> bytes = Written(a.doc, 1);
    FitDocumentRig b;
    int result = 0;
    // Whether the load reports an error is left open; the test only needs the model and the grid
    // to be there.
    ReadBack(b.doc, bytes, 1, &result);
    ASSERT_NE(b.doc.Model(), nullptr);
    const std::vector<double> grid = FitValues(b.doc.Curves().modelX);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_TRUE(std::isnan(grid.back()));
    // Evaluating still succeeds: a grid without usable points gives no failure, only a difference
    // curve without values.
    EXPECT_TRUE(b.doc.EvaluateModel(true));
    const std::vector<double> diff = FitValues(b.doc.Curves().diffY);
    // The difference curve has one value for each data point, five here, and not one for each of
    // the four grid points.
    ASSERT_EQ(diff.size(), FitValues(b.doc.Data().dataY).size());
    for (double d : diff)
        EXPECT_TRUE(std::isnan(d));
}

}  // namespace ORV_UNITY_ID
