/*
 * Checks how a document chooses the image it shows, whether a local image, a data set or an entry
 * of the image list, and what it keeps or drops when that source changes. ListChanged does the
 * bookkeeping that the first table covers; the master tests go through questions whose scripted
 * answers decide whether anything changes. Later tests load list records and mosaic frames, build
 * descriptions from the source, and browse entries as previews that EndListImage has to undo.
 * ScriptedImageQuestions records each text and caption it is asked, and RecordingObserver counts
 * notifications, so both must be created before the document that uses them. Grey images with
 * distinct values tell which file is on display.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "image/ImageDataFormat.h"
#include "data/XtdMemFile.h"
#include "image/PngWriter.h"
#include "stack/ImageList.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <fitsio.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Removes a file left by an earlier run before writing, so a failed write cannot pass unnoticed
// with old contents. The failure is reported without stopping, and the path is returned in either
// case.
std::string WriteGreyPng(const std::string& name, int w, int h, uint16_t v)
{
    const std::string path = TestTempPath(name);
    ::unlink(path.c_str());
    EXPECT_EQ(WritePngImage(path.c_str(), GreyDocImage(w, h, v), true, false, false), nullptr);
    return path;
}

// Appends a default entry numbered with its position.
void AddEntry(ImageList& list, const std::string& name)
{
    list.AddStrings(name.c_str(), 1);
}

// --- The bookkeeping of a change of source. ---

struct SourceCase {
    // One row per kind of change, listing which parts of the same prepared document survive it.
    const char* name;
    int kind;
    bool masterInUse;     // the master index stored plainly, not complemented
    bool localKept;
    bool dataSetDetached; // index 4 becomes -(4 + 2)
    bool noteReset;       // request 1, note and stars emptied
    uint32_t rawWidth;    // of the image in force, 0 when not taken
    bool oddHeightBit;    // kept from the odd local image by the list kinds
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// The local image is 4 x 3 and the data set 6 x 4. That explains the raw widths 4 and 6, and why
// the odd-height bit is absent for the data set, whose height is even.
const SourceCase kSources[] = {
    {"LocalImage", ImageDocument::SourceLocal, false, true, true, true, 4, true},
    {"NewList", ImageDocument::SourceNewList, true, false, true, true, 0, true},
    {"MasterSwitched", ImageDocument::SourceMasterSwitched, true, false, true, false, 0, true},
    {"DataSet", ImageDocument::SourceDataSet, false, false, false, true, 6, false},
};

class SourceChange : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceChange, BookkeepingFollowsTheKind)
{
    const SourceCase& c = GetParam();
    ScriptedImageQuestions q;
    RecordingObserver observer;
    ImageDocument doc(q, &observer);
    // List, local image, data set, note and master flags are filled together, so that one call
    // shows for each of them whether it is kept, detached or cleared.
    AddEntry(doc.List(), "a.fits");
    AddEntry(doc.List(), "b.fits");
    doc.List().Master_Index = 1;
    doc.List().Is_Active = true;
    doc.SetLocalImage(GreyDocImage(4, 3, 10), false);
    Arry set = GreyDocImage(6, 4, 20);
    doc.Source().dataSetIndex = 4;
    doc.Source().dataSetImage = &set;
    doc.Source().masterNote = "ISO 800";
    doc.Source().masterNoteRequest = 0;
    // The dark carries a lasting flag beside two fit marks and the flat a mark alone. Afterwards
    // the dark must keep kFileBacked and the flat must hold 0.
    doc.Masters().dark.flags = MasterFrame::kFileBacked | MasterFrame::kIgnoreMisfit | MasterFrame::kConfirmed;
    doc.Masters().flat.flags = MasterFrame::kConfirmed;

    doc.ListChanged(c.kind);

    // A master that is not in use is stored as the complement, ~1 = -2, so the index can be
    // recovered and index 0 stays distinguishable as -1.
    EXPECT_EQ(doc.List().Master_Index, c.masterInUse ? 1 : ~1);
    EXPECT_EQ(!doc.LocalImage().IsEmpty(), c.localKept);
    // Detaching turns index 4 into -(4 + 2) = -6. The offset of 2 keeps a detached index 0 apart
    // from -1.
    EXPECT_EQ(doc.Source().dataSetIndex, c.dataSetDetached ? -6 : 4);
    EXPECT_EQ(doc.Source().dataSetImage == nullptr, c.dataSetDetached);
    EXPECT_EQ(doc.Source().masterNoteRequest, c.noteReset ? 1u : 0u);
    EXPECT_EQ(doc.Source().masterNote.empty(), c.noteReset);
    EXPECT_EQ(doc.FileImage().rawWidth, c.rawWidth);
    EXPECT_EQ((doc.View().ownParams.format & kFormatOddHeight) != 0, c.oddHeightBit);
    EXPECT_EQ(doc.Masters().dark.flags, MasterFrame::kFileBacked) << "the fit marks are cleared";
    EXPECT_EQ(doc.Masters().flat.flags, 0u);
    EXPECT_EQ(observer.modified, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SourceChange, ::testing::ValuesIn(kSources), PrintedCaseName());

// --- Changing the master. ---

struct MasterSizeCase {
    // The expected start is 100 plus half the width difference: from 4000 to 3998 it is 100 - 1 =
    // 99, and from 3998 to 4000 it is 101.
    const char* name;
    int oldWidth;
    int newWidth;
    uint32_t sectionStart; // x start of section 3 (100 before)
};

void PrintTo(const MasterSizeCase& c, std::ostream* os) { *os << c.name; }

// Half the size difference, 128 units of 1/256 pixel per pixel, moves the
// reference: 2 pixels narrower move it by 256, one whole pixel.
const MasterSizeCase kMasterSizes[] = {
    {"TwoNarrower", 4000, 3998, 99},
    {"SameWidth", 4000, 4000, 100},
    {"TwoWider", 3998, 4000, 101},
};

class MasterChange : public ::testing::TestWithParam<MasterSizeCase> {};

// Shows the first file as master, stores a section, then makes the second file master and checks
// that the section moved with the image centre. Both files are 3 rows high, so the y start has to
// stay 0.
TEST_P(MasterChange, ReferenceKeepsTheImageCentre)
{
    const MasterSizeCase& c = GetParam();
    const std::string a = WriteGreyPng("master-a.png", c.oldWidth, 3, 100);
    const std::string b = WriteGreyPng("master-b.png", c.newWidth, 3, 200);
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    AddEntry(doc.List(), a);
    AddEntry(doc.List(), b);
    ImageListEntry aligned = doc.List().GetEntry(1);
    // A mismatch value marks the entry as aligned. Left at its default, MakeEntryMaster would ask
    // its question about an unaligned entry first.
    aligned.Mismatch = 300;
    doc.List().PutEntry(1, aligned);
    doc.SetListMaster(0);
    ASSERT_TRUE(doc.ShowMasterImage(true));
    EXPECT_EQ(doc.List().GetEntry(0).Width, c.oldWidth) << "the loader records the frame size";
    const SubFieldRange section[2] = {{100, 50, 1}, {0, 2, 1}};
    doc.Sections().Set(2, section);

    ASSERT_TRUE(doc.MakeEntryMaster(1));
    EXPECT_TRUE(q.texts.empty()) << "no question for an aligned entry";
    EXPECT_EQ(doc.List().Master_Index, 1);
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(static_cast<int>(doc.GetImageArray()->GetDimSize(0)), c.newWidth);
    // The files are filled with 100 and 200, so 200 proves that the second one was loaded.
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 0, 0).Red(), 200);
    EXPECT_EQ(doc.Sections().Get(2)[0].start, c.sectionStart);
    EXPECT_EQ(doc.Sections().Get(2)[1].start, 0u);
    EXPECT_TRUE(doc.IsImageListActive());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MasterChange, ::testing::ValuesIn(kMasterSizes), PrintedCaseName());

// A setup that leaves one reason to ask, with the exact text expected for it. Entry 0 is the
// master and entry 1 the one chosen in every row.
struct MasterQuestionCase {
    const char* name;
    std::function<void(ImageList&)> setup;
    const char* question;
};

void PrintTo(const MasterQuestionCase& c, std::ostream* os) { *os << c.name; }

// Changes a copy of the entry and puts it back; without PutEntry the list would keep its old
// values.
void Align(ImageList& list, int32_t p, int order, int32_t pairs)
{
    ImageListEntry e = list.GetEntry(p);
    e.Mismatch = 200;
    e.Trans.order = order;
    e.Trans.nr = pairs;
    list.PutEntry(p, e);
}

// Where a row is about a transformation, entry 1 is aligned first, as otherwise the question about
// the unaligned choice would come up instead. The first row aligns entry 2 but not entry 1. In the
// distortion row the fourth-order transformation sits on entry 0, the current master.
const MasterQuestionCase kMasterQuestions[] = {
    {"ChosenEntryUnaligned", [](ImageList& l) { Align(l, 2, 1, 10); },
     "Das ausgewählte Bild ist noch nicht justiert.\nWenn es als Master-Bild gewählt wird, gehen alle Justierungen "
     "verloren!\nTrotzdem fortfahren?"},
    {"ThirdOrderTransform",
     [](ImageList& l) {
         Align(l, 1, 1, 10);
         Align(l, 2, 3, 10);
     },
     "Die Bilderliste enthält Transformationen 3. Ordnung, die bei einem Masterwechsel nicht korrekt angepasst "
     "werden können!\nTrotzdem fortfahren?"},
    {"MasterWithDistortion",
     [](ImageList& l) {
         Align(l, 1, 1, 10);
         Align(l, 0, 4, 10);
     },
     "Der neue Master besitzt Daten zur Verzeichnungskorrektur, die eventuell noch angepasst werden müssen!\n"
     "Trotzdem fortfahren?"},
    {"AnisotropicTransform",
     [](ImageList& l) {
         Align(l, 1, 1, 10);
         ImageListEntry e = l.GetEntry(2);
         e.Mismatch = 200;
         e.Trans.SetRotScale(1.0, 2.0, 0.0, 1.0);
         e.Trans.K = 1.01;
         e.Trans.nr = 10;
         l.PutEntry(2, e);
     },
     "Die Bilderliste enthält anisotrope Transformationen, die bei einem Masterwechsel nicht korrekt angepasst "
     "werden können!\nTrotzdem fortfahren?"},
};

class MasterQuestion : public ::testing::TestWithParam<MasterQuestionCase> {};

// Answering No must stop the change before any file is read. The frame names are never opened on
// this path, so the files need not exist, and the local image with value 7 has to remain on
// display.
TEST_P(MasterQuestion, NoLeavesListAndImageUnchanged)
{
    const MasterQuestionCase& c = GetParam();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(GreyDocImage(3, 3, 7), false);
    for (int i = 0; i < 3; ++i)
        AddEntry(doc.List(), "frame" + std::to_string(i) + ".fits");
    // The master is set directly in the list, which avoids loading an image for it.
    doc.List().Master_Index = 0;
    doc.List().Is_Active = true;
    c.setup(doc.List());
    q.answers = {MasterQuestions::No};
    EXPECT_FALSE(doc.MakeEntryMaster(1));
    // Exactly one question may be asked; a refusal must not lead on to the next check.
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_EQ(q.texts[0], c.question);
    EXPECT_EQ(q.captions[0], "Master-Bild wechseln");
    EXPECT_EQ(doc.List().Master_Index, 0);
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 1, 1).Red(), 7);
}

INSTANTIATE_TEST_SUITE_P(Questions, MasterQuestion, ::testing::ValuesIn(kMasterQuestions), PrintedCaseName());

// Covers the case without a master, where the local image and not the alignment is at stake. After
// the refusal the list still has no master and the image still has its value 7.
TEST(MasterChoice, FirstMasterAsksBeforeTheImageIsLost)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(GreyDocImage(3, 3, 7), false);
    AddEntry(doc.List(), "frame0.fits");
    q.answers = {MasterQuestions::No};
    EXPECT_FALSE(doc.ChooseMaster(0));
    EXPECT_EQ(q.texts.at(0), "Wenn eine Datei als Master-Bild gewählt wird, geht das aktuelle Bild verloren!\n"
                             "Trotzdem fortfahren?");
    EXPECT_EQ(q.captions.at(0), "Master-Bild auswählen");
    EXPECT_FALSE(doc.List().HasMaster());
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 0, 0).Red(), 7);
}

// A failed load must not leave the previous image standing, as it would be taken for the entry
// that was asked for. The document ends with no image, one error and a redraw.
TEST(ListEntryImage, UnreadableEntryLeavesNoImageAndNamesTheFile)
{
    const std::string missing = TestTempPath("no-such-frame.fits");
    ::unlink(missing.c_str());
    ScriptedImageQuestions q;
    RecordingObserver observer;
    ImageDocument doc(q, &observer);
    doc.SetLocalImage(GreyDocImage(3, 3, 7), false);
    AddEntry(doc.List(), missing);
    doc.SetListMaster(0);
    EXPECT_FALSE(doc.ShowMasterImage(true));
    EXPECT_EQ(doc.GetImageArray(), nullptr);
    ASSERT_EQ(q.errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file path.
    EXPECT_EQ(q.errors[0].rfind(missing + " :\n\n", 0), 0u) << q.errors[0];
    EXPECT_EQ(q.captions.back(), "Fehler:");
    EXPECT_EQ(observer.redraws.back(), 2) << "the display is recomputed";
}

TEST(ListActiveFlag, TogglesOnlyAListThatIsActiveOrHasEntries)
{
    ScriptedImageQuestions q;
    RecordingObserver observer;
    ImageDocument doc(q, &observer);
    // An empty, inactive list has nothing to activate: the call returns false and sends no title
    // change.
    EXPECT_FALSE(doc.ToggleListActive());
    EXPECT_FALSE(doc.List().Is_Active);
    EXPECT_EQ(observer.titles, 0);
    AddEntry(doc.List(), "a.fits");
    EXPECT_TRUE(doc.ToggleListActive());
    EXPECT_TRUE(doc.IsImageListActive());
    EXPECT_EQ(observer.titles, 1);
    EXPECT_TRUE(doc.DeactivateList());
    EXPECT_EQ(q.texts.back(), "Achtung: Die Bilderliste wurde deaktiviert!");
    EXPECT_FALSE(doc.IsImageListActive());
    // A second deactivation finds the list inactive already and reports that nothing was done.
    EXPECT_FALSE(doc.DeactivateList());
    EXPECT_TRUE(observer.redraws.empty()) << "no image is loaded or dropped";
}

// --- Image-list records read into the document. ---

std::vector<uint8_t> ListRecord(const std::vector<std::string>& names)
{
    // Builds a list, writes it as a record into memory and returns the bytes, so that the load
    // test needs no list file on disk.
    ImageList list;
    for (const std::string& n : names)
        AddEntry(list, n);
    list.Master_Index = 0;
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(list.WriteRecord(w, 0), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    // The bytes are copied into a vector because the writer and its memory end with this function.
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// The state of the window before loading, the scripted answer, and what must be there afterwards.
// The answer is not used when question is null.
struct RecordCase {
    const char* name;
    bool withList;              // two entries before
    bool withLocal;             // a local image before
    MasterQuestions::Answer answer;
    const char* question;       // null: none asked
    int entries;
    bool localShown;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// The record holds one entry and the old list two: keeping gives 2 + 1 = 3, replacing gives 1 and
// cancelling leaves 2. In the cancel row a local image exists as well, yet the question about the
// list is the one asked.
const RecordCase kRecords[] = {
    {"EmptyWindow", false, false, MasterQuestions::Yes, nullptr, 1, false},
    {"KeepTheList", true, false, MasterQuestions::Yes, "Sollen die bisher ausgewählten Bilder erhalten bleiben?", 3,
     false},
    {"ReplaceTheList", true, false, MasterQuestions::No, "Sollen die bisher ausgewählten Bilder erhalten bleiben?", 1,
     false},
    {"CancelKeepsAll", true, true, MasterQuestions::Cancel, "Sollen die bisher ausgewählten Bilder erhalten bleiben?",
     2, true},
    {"KeepTheLocalImage", false, true, MasterQuestions::Yes, "Soll das lokale Bild erhalten bleiben?", 1, true},
};

class ListRecordLoad : public ::testing::TestWithParam<RecordCase> {};

// The record names a file that does not exist. Loading it must still succeed, because reading the
// list is separate from reading the frame it refers to.
TEST_P(ListRecordLoad, QuestionDecidesWhatStays)
{
    const RecordCase& c = GetParam();
    const std::vector<uint8_t> bytes = ListRecord({TestTempPath("record-missing.fits")});
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    if (c.withList) {
        AddEntry(doc.List(), "old1.fits");
        AddEntry(doc.List(), "old2.fits");
    }
    if (c.withLocal)
        doc.SetLocalImage(GreyDocImage(3, 3, 9), false);
    if (c.question)
        q.answers = {c.answer};
    const char* error = doc.LoadImageListRecord(r, 0);
    // Cancelling returns a non-null result, so a caller that tests for null does not take it for a
    // success.
    if (c.answer == MasterQuestions::Cancel) {
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, "");
    } else {
        EXPECT_EQ(error, nullptr);
        EXPECT_TRUE(doc.IsImageListActive());
    }
    if (c.question) {
        ASSERT_EQ(q.texts.size(), 1u);
        EXPECT_EQ(q.texts[0], c.question);
        EXPECT_EQ(q.captions[0], "Bilder-Liste laden oder einfügen");
    }
    EXPECT_EQ(doc.List().Count(), c.entries);
    // Comparing addresses tells whether the document shows its own local image, not merely one
    // with equal contents.
    EXPECT_EQ(doc.GetImageArray() == &doc.LocalImage(), c.localShown);
}

INSTANTIATE_TEST_SUITE_P(Answers, ListRecordLoad, ::testing::ValuesIn(kRecords), PrintedCaseName());

// --- Facts of a list frame taken over. ---

std::string WriteBayerFits(int height)
{
    // Writes a 6-column mosaic frame of constant value with a BAYERPAT card. An old file is
    // removed first because CFITSIO refuses to create one over an existing file.
    const std::string path = TestTempPath("bayer-" + std::to_string(height) + ".fits");
    ::unlink(path.c_str());
    std::vector<uint16_t> data(static_cast<size_t>(6) * height, 1200);
    // FITS axes run from the fastest-varying one, so the width comes before the height.
    long axes[2] = {6, height};
    fitsfile* f = nullptr;
    // CFITSIO calls take the status of the previous call and do nothing once it signals an error,
    // so the single check after closing covers the whole sequence.
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    // A writable array is used because fits_write_key takes its value through a non-const pointer.
    char pattern[] = "GBRG";
    fits_write_key(f, TSTRING, "BAYERPAT", pattern, "mosaic from the bottom row", &status);
    fits_write_img(f, TUSHORT, 1, data.size(), data.data(), &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

struct BayerCase {
    const char* name;
    int height;
    int pattern; // bits 5-6 of the frame's format word
};

void PrintTo(const BayerCase& c, std::ostream* os) { *os << c.name; }

// The reader names pattern 0 from the bottom row; an even height moves it.
const BayerCase kBayerFrames[] = {
    {"EvenHeight", 4, 2},
    {"OddHeight", 5, 0},
};

class ListFrameFacts : public ::testing::TestWithParam<BayerCase> {};

// Loads the frame through the list and checks which of its facts reach the shown format, the
// view's own parameters, the note and the entry.
TEST_P(ListFrameFacts, ReloadedMasterTakesPatternAndNote)
{
    const BayerCase& c = GetParam();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    AddEntry(doc.List(), WriteBayerFits(c.height));
    doc.SetListMaster(0);
    // Clearing the view's format word ensures that the mosaic and kind bits found below were put
    // there by the reload.
    doc.View().ownParams.format = 0;
    ASSERT_TRUE(doc.ReloadListImage(false));
    // The pattern sits in bits 5-6. For 4 rows the row bit is flipped and pattern 0 becomes 2; for
    // 5 rows it stays 0.
    EXPECT_EQ((doc.GetShownFormatCode() >> 5) & 3, c.pattern);
    EXPECT_TRUE(doc.GetShownFormatCode() & kFormatBayer) << "an undecoded mosaic";
    EXPECT_TRUE(doc.GetShownFormatCode() & 0x20000);
    EXPECT_EQ(doc.Source().masterNoteRequest, 0u) << "the request is cleared by the master load";
    EXPECT_NE(doc.Source().masterNote.find("BAYERPAT"), std::string::npos) << "the file's information text";
    EXPECT_TRUE(doc.View().ownParams.format & kFormatBayer);
    EXPECT_EQ(doc.View().ownParams.format & kFormatKindMask, kKindRGB16);
    EXPECT_EQ(doc.List().GetEntry(0).Height, c.height) << "the entry records the frame size";
    EXPECT_EQ(doc.BuildDefaultDescription().find("SIMPLE"), std::string::npos)
        << "a file without OBJECT describes nothing: its cards stay in the image information";
}

INSTANTIATE_TEST_SUITE_P(Heights, ListFrameFacts, ::testing::ValuesIn(kBayerFrames), PrintedCaseName());

// --- The default description. ---

struct DescriptionCase {
    const char* name;
    std::function<void(ImageDocument&)> setup;
    const char* text;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

// Lives at namespace scope because the table's lambdas capture nothing and store its address in a
// document; a local object would be gone when the description is built.
const Arry kSetImage = GreyDocImage(2, 2, 1);

// Makes one entry the active master by setting the list fields directly, so no file is read. The
// path mixes both kinds of separator, and the expected names show that the folder part ends at a
// backslash too.
void ListMaster(ImageDocument& d, uint32_t frame)
{
    AddEntry(d.List(), "/data/orion\\light_012.cr2");
    ImageListEntry e = d.List().GetEntry(0);
    e.Frameindex = frame;
    d.List().PutEntry(0, e);
    d.List().Master_Index = 0;
    d.List().Is_Active = true;
}

// The data set index counts from 0 and its number in the text from 1, so index 2 reads as 3. Frame
// 0 adds no frame suffix, a note follows after a line break, and a master in an inactive list is
// not named at all.
const DescriptionCase kDescriptions[] = {
    {"DataSetWithoutName",
     [](ImageDocument& d) {
         d.Source().dataSetIndex = 2;
         d.Source().dataSetImage = &kSetImage;
     },
     "Datensatz 3"},
    {"NamedDataSet",
     [](ImageDocument& d) {
         d.Source().dataSetIndex = 2;
         d.Source().dataSetImage = &kSetImage;
         d.Source().dataSetName = "Orion";
     },
     "D3: Orion"},
    {"MasterFrame5", [](ImageDocument& d) { ListMaster(d, 5); }, "light_012.cr2, Frame 5: "},
    {"MasterFrame0", [](ImageDocument& d) { ListMaster(d, 0); }, "light_012.cr2"},
    {"MasterWithNote",
     [](ImageDocument& d) {
         ListMaster(d, 0);
         d.Source().masterNote = "ISO 800, 30 s";
     },
     "light_012.cr2\r\nISO 800, 30 s"},
    {"InactiveList",
     [](ImageDocument& d) {
         ListMaster(d, 0);
         d.List().Is_Active = false;
     },
     ""},
};

class DefaultDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DefaultDescription, NamesTheShownSource)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    GetParam().setup(doc);
    EXPECT_EQ(doc.BuildDefaultDescription(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sources, DefaultDescription, ::testing::ValuesIn(kDescriptions), PrintedCaseName());

// --- Browsing the list. ---

class Browsing : public ::testing::Test {
protected:
    // Entry i is a 5 x 4 image filled with 1000 * (i + 1), and entry 0 is shown as master. The
    // format word is set after loading, so that tests can recognise it when browsing ends.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            AddEntry(doc.List(),
                     WriteGreyPng("browse" + std::to_string(i) + ".png", 5, 4, static_cast<uint16_t>(1000 * (i + 1))));
        doc.SetListMaster(0);
        ASSERT_TRUE(doc.ShowMasterImage(true));
        doc.View().ownParams.format = 0x2001;
    }
    // Reads one pixel inside the image; 1000, 2000 or 3000 tells which entry is shown. An image
    // must be present.
    uint16_t Shown() const { return DocPixel(*doc.GetImageArray(), 2, 2).Red(); }

    // The document is built from the two helpers, so they have to be declared before it.
    ScriptedImageQuestions q;
    RecordingObserver observer;
    ImageDocument doc{q, &observer};
};

// Follows one browsing session: a preview, the return to the document's own source, and the end.
// In shownEntry an index of 0 or more is a list entry, -2 the own source and -1 no browsing.
TEST_F(Browsing, PreviewThenOwnSourceThenEnd)
{
    EXPECT_EQ(Shown(), 1000);
    // The call for the entry already on display must report success without a redraw, so the count
    // is taken beforehand.
    const size_t loads = observer.redraws.size();
    EXPECT_TRUE(doc.ShowListImage(0, 0)) << "the master itself: nothing to do";
    EXPECT_EQ(observer.redraws.size(), loads);

    ASSERT_TRUE(doc.ShowListImage(2, 0));
    EXPECT_EQ(doc.Browser().shownEntry, 2);
    EXPECT_EQ(Shown(), 3000);
    // The caption counts entries from 1, so index 2 starts with 3. Its ending is 11 characters
    // long, including the leading blank.
    EXPECT_EQ(doc.Browser().previewCaption.substr(0, 3), "3: ");
    EXPECT_EQ(doc.Browser().previewCaption.substr(doc.Browser().previewCaption.size() - 11), " [Vorschau]");
    // The format word is changed during the preview; otherwise its restoration at the end would
    // not show.
    doc.View().ownParams.format = 0x0001;

    ASSERT_TRUE(doc.ShowListImage(77, 0)) << "no entry has that number: the own source";
    EXPECT_EQ(doc.Browser().shownEntry, -2);
    EXPECT_EQ(Shown(), 1000);

    ASSERT_TRUE(doc.EndListImage());
    EXPECT_EQ(doc.Browser().shownEntry, -1);
    EXPECT_TRUE(doc.Browser().previewCaption.empty());
    EXPECT_EQ(doc.View().ownParams.format, 0x2001) << "the format word of the list view comes back";
    // Browsing is over, so a second end has nothing to restore and returns false.
    EXPECT_FALSE(doc.EndListImage());
}

TEST_F(Browsing, ShiftedPreviewMovesTheSectionAndEndRestoresIt)
{
    ImageListEntry e = doc.List().GetEntry(1);
    // In units of 1/256 pixel, 512 is two pixels and takes the x start from 1 to 3. The -1 on y is
    // rounded down to a whole pixel and takes the start from 1 to 0.
    e.X = 2 * 256;
    e.Y = -1;
    doc.List().PutEntry(1, e);
    const SubFieldRange section[2] = {{1, 2, 1}, {1, 2, 1}};
    doc.Sections().Set(2, section);
    doc.Sections().SetActive(2);
    ASSERT_TRUE(doc.ShowListImage(1, ImageDocument::ShowShiftSection | ImageDocument::ShowByPosition));
    EXPECT_EQ(doc.Sections().Get(2)[0].start, 3u);
    EXPECT_EQ(doc.Sections().Get(2)[1].start, 0u) << "-1/256 pixel is one whole pixel down";
    // The end must bring back the stored section itself, not only the image.
    ASSERT_TRUE(doc.EndListImage());
    EXPECT_EQ(doc.Sections().Get(2)[0].start, 1u);
    EXPECT_EQ(doc.Sections().Get(2)[1].start, 1u);
    EXPECT_EQ(Shown(), 1000);
}

// One section, the flags of the call, and whether the section is still in force during the
// preview.
struct BrowseSectionCase {
    const char* name;
    int active;       // the active section, restricting the image
    uint32_t flags;
    bool reset;       // the active section is the whole image afterwards
};

void PrintTo(const BrowseSectionCase& c, std::ostream* os) { *os << c.name; }

// Flag 0x01 resets a list section but not the view's third one; flag 0x08
// resets any.
const BrowseSectionCase kBrowseSections[] = {
    {"ListSectionReset", 0, ImageDocument::ShowResetSection, true},
    {"ThirdSectionKept", 2, ImageDocument::ShowResetSection, false},
    {"WithoutSection", 2, ImageDocument::ShowWithoutSection, true},
    {"NoFlag", 0, 0, false},
};

// Browsing already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class BrowsingSections : public Browsing, public ::testing::WithParamInterface<BrowseSectionCase> {};

TEST_P(BrowsingSections, FlagsDecideTheActiveSection)
{
    const BrowseSectionCase& c = GetParam();
    // Two columns and two rows from (1, 1) are less than the 5 x 4 image, so the section counts as
    // restricting it.
    const SubFieldRange section[2] = {{1, 2, 1}, {1, 2, 1}};
    doc.Sections().Set(c.active, section);
    doc.Sections().SetActive(c.active);
    ASSERT_TRUE(doc.ShowListImage(1, c.flags | ImageDocument::ShowByPosition));
    EXPECT_EQ(Shown(), 2000);
    // The flags act on the preview; the check after EndListImage shows that a reset made for it
    // does not outlast it.
    EXPECT_EQ(doc.Sections().HasActiveSubField(), !c.reset);
    ASSERT_TRUE(doc.EndListImage());
    EXPECT_TRUE(doc.Sections().HasActiveSubField()) << "the section of the list view comes back";
}

INSTANTIATE_TEST_SUITE_P(Flags, BrowsingSections, ::testing::ValuesIn(kBrowseSections), PrintedCaseName());

TEST_F(Browsing, OnlyReloadLeavesOtherEntriesAlone)
{
    const size_t redraws = observer.redraws.size();
    // Entry 2 is not the one on display, so a pure reload has nothing to do: success, no redraw,
    // and the master stays.
    EXPECT_TRUE(doc.ShowListImage(2, ImageDocument::ShowOnlyReload | ImageDocument::ShowByPosition));
    EXPECT_EQ(observer.redraws.size(), redraws);
    EXPECT_EQ(Shown(), 1000);
    EXPECT_TRUE(doc.ShowListImage(0, ImageDocument::ShowOnlyReload | ImageDocument::ShowByPosition));
    EXPECT_GT(observer.redraws.size(), redraws) << "the master shown is read again";
}

TEST_F(Browsing, EntryBeyondTheListFailsQuietly)
{
    // Valid positions run from 0 to 2. Both calls must fail before anything is dropped, with no
    // message and the master still shown.
    EXPECT_FALSE(doc.LoadListImage(3, 1, false));
    EXPECT_FALSE(doc.LoadListImage(-1, 1, false));
    EXPECT_TRUE(q.errors.empty());
    EXPECT_EQ(Shown(), 1000);
}

} // namespace

}  // namespace ORV_UNITY_ID
