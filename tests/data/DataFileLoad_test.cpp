/*
 * Loads small generated files through DataLoader and checks the resulting sets, titles, return
 * counts and messages. The content and name of a file decide which road, and so which reader,
 * handles it; the loader then fills sets of a DataSetStore and turns to its host and text-import
 * UI for choices and error messages. Both are scripted fakes here: answers are set up before a
 * load, and messages are read from the host's log after it. Test files are written as raw bytes or
 * with the program's own writers, which must be closed before the loader opens the file.
 */
#include "data/DataLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "data/AsystDataFile.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/UnknownFile.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "ImportFakes.h"
#include "TextImportFakes.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

std::string PathOf(const std::string& name)
{
    return ImportTestPath("load", name);
}

void Fill(Arry& a, uint32_t n, double first)
{
    // The values rise by 1 from first: n = 3 and first = 0 give 0, 1, 2.
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(first, first + n - 1);
}

// An xdf file with count data-set records of n + 1 points each (kind: the
// header's kind word).
std::string XdfWithSets(const std::string& name, int count, uint32_t kind = 0)
{
    // A file left by an earlier run is removed first, so that Create starts without one.
    const std::string path = PathOf(name);
    (void)::unlink(path.c_str());
    XtdDataFile w;
    EXPECT_EQ(w.Create(path.c_str(), kind, ""), nullptr);
    for (int i = 0; i < count; ++i) {
        d3DSet set;
        // Each record gets its own length and title, so a test can tell which one was loaded: the
        // third (i = 2) has 4 points, Y values from 30 and the title "Satz 3".
        Fill(set.X, uint32_t(i + 2), 0);
        Fill(set.Y, uint32_t(i + 2), 10.0 * (i + 1));
        set.Set2D(true);
        EXPECT_EQ(w.WriteDataSet(set, 2, 0, ("Satz " + std::to_string(i + 1)).c_str(), 0), nullptr);
    }
    EXPECT_EQ(w.Close(true), nullptr);
    return path;
}

std::string Write(const std::string& name, const std::string& bytes)
{
    const std::string path = PathOf(name);
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return path;
}

uint16_t KindOf(const std::string& path)
{
    int handle = 0;
    EXPECT_EQ(OpenFileHandle(path.c_str(), 0, &handle), nullptr);
    UnknownFile detector;
    // The detector works on the caller's open handle and does not take it over, so it is closed
    // here.
    const uint16_t kind = detector.DetectKind(handle, path.c_str());
    ::close(handle);
    return kind;
}

// The store starts with one empty set, which is the target with index 0. The loader is declared
// last because members are built in the order of declaration and it needs the store, host and UI.
struct Loader {
    Loader() : loader(store, host, ui) { (void)store.InsertSets(0, 1); }
    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    DataLoader loader;
};

}  // namespace

TEST(LoadRoad, GeneratedFilesTakeTheRoadOfTheirKind)
{
    std::string asyst = PathOf("a.dat");
    {
        (void)::unlink(asyst.c_str());
        AsystDataFile f;
        ASSERT_EQ(f.Create(asyst.c_str()), nullptr);
        f.InitHeader(0);
        Arry a;
        Fill(a, 3, 0);
        const Arry* list[1] = {&a};
        ASSERT_EQ(f.WriteDataSets(1, list), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    std::string fits(2880, ' ');
    // A FITS header comes in blocks of 2880 bytes, and its first card carries the T of SIMPLE in
    // column 30, so the replaced text is exactly 30 characters long.
    fits.replace(0, 30, "SIMPLE  =                    T");
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string(40, '\0');
    std::string iv = std::string("DATA          \xFF\xFF\xFF\xFF", 18) + std::string(200, '\0');
    // Two of the files end in .dat but take the Text and the Asyst road, so the extension alone
    // does not decide.
    struct Case {
        std::string path;
        LoadRoad road;
    } cases[] = {
        {Write("messung.dat", "t;U\n1;2\n"), LoadRoad::Text},
        {Write("messung.csv", "1,5;2\n"), LoadRoad::Text},
        {XdfWithSets("d.xdf", 1), LoadRoad::Xdf},
        {asyst, LoadRoad::Asyst},
        {Write("k.bin", iv), LoadRoad::IVCurveThenBinary},
        {Write("p.qpr", std::string(16, '\x01')), LoadRoad::Project},
        {Write("b.png", png), LoadRoad::Image},
        {Write("s.fits", fits), LoadRoad::Image},
        {Write("t.xlsx", "PK\x03\x04"), LoadRoad::Spreadsheet},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadRoadFor(KindOf(c.path), c.path.c_str()), c.road) << c.path;
    // Kinds that no reader handles give Unknown, whether they are unassigned numbers or a
    // recognised kind such as a shell link.
    EXPECT_EQ(LoadRoadFor(0, "x"), LoadRoad::Unknown);
    EXPECT_EQ(LoadRoadFor(200, "x"), LoadRoad::Unknown);
    EXPECT_EQ(LoadRoadFor(FileKindShellLink, "x"), LoadRoad::Unknown);
}

TEST(LoadDataFile, ATextFileWithTheDatExtensionImportsAsText)
{
    Loader l;
    const std::string path = Write("messung.dat", "t;U\n0,5;1,25\n1,0;2,5\n");
    // The return value is the number of sets read. The title is built from the column heads "t"
    // and "U", and the decimal comma is understood: "2,5" in the second row is 2.5 at index 1.
    EXPECT_EQ(l.loader.LoadDataFileByName(12, path.c_str(), 0), 1);
    EXPECT_EQ(l.ui.dialogs, 1);
    EXPECT_STREQ(l.store.GetSet(0)->Title(), "U vs. t (messung.dat, Spalte 1, 2)");
    EXPECT_EQ(l.store.GetSet(0)->Y.GetDouble1D(1), 2.5);
}

TEST(LoadDataFile, XdfRecordsAreChosenFromAList)
{
    Loader l;
    const std::string path = XdfWithSets("drei.xdf", 3);
    // The row choice: the first and the third.
    struct RowHost : ScriptedImportHost {
        bool ChooseRows(const char* caption, const char* prompt, const std::vector<std::string>& rows,
                        IndexList& chosen) override
        {
            shown = rows;
            this->caption = caption;
            this->prompt = prompt;
            // Row indices count from 0, so 0 and 2 stand for "Satz 1" and "Satz 3".
            chosen.Add(0);
            chosen.Add(2);
            return true;
        }
        std::vector<std::string> shown;
        std::string caption, prompt;
    } host;
    // A second loader on the same store is needed because l.loader asks l.host, which does not
    // have this row choice.
    DataLoader loader(l.store, host, l.ui);
    // Two records are chosen but the store holds one set, so the load has to add a set for the
    // second record.
    EXPECT_EQ(loader.LoadDataFileByName(10, path.c_str(), 0), 2);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"Datensatz 1", "Datensatz 2", "Datensatz 3"}));
    EXPECT_EQ(host.caption, path);
    EXPECT_EQ(host.prompt, "Datensätze, die aus der Datei gelesen werden sollen, aus&wählen:");
    EXPECT_STREQ(l.store.GetSet(0)->Title(), "Satz 1");
    EXPECT_STREQ(l.store.GetSet(1)->Title(), "Satz 3");
    EXPECT_EQ(l.store.GetSet(1)->Y.GetSize1D(), 4u);
    EXPECT_EQ(host.recent, std::vector<std::string>{path});
    // Request 1017 with a = -1: the last record without a question.
    EXPECT_EQ(loader.LoadIntoSet(path.c_str(), 0, -1), 1);
    // Set 0 held "Satz 1" until now; the load into it replaces that with the last record.
    EXPECT_STREQ(l.store.GetSet(0)->Title(), "Satz 3");
}

TEST(LoadDataFile, AProjectWithoutDataSetsAndOtherSeamsGiveClearTexts)
{
    Loader l;
    // The file has no data-set records, only the kind word of a project. The same file therefore
    // gives a different message in each mode: no suitable sets in mode 10, projects not supported
    // in mode 12.
    const std::string project = XdfWithSets("p.xdf", 0, 0x50726A01);
    const std::string png = Write("b.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'));
    const std::string unknownProject = Write("p.qpr", std::string(16, '\x01'));
    struct Case {
        int mode;
        std::string path;
        const char* text;
    } cases[] = {
        {10, project, "Die Datei enthält keine geeigneten Datensätze!"},
        {12, project, "Projekte können in dieser Version noch nicht geöffnet werden!"},
        {12, png, "Kann Dateiformat nicht erkennen!"},
        {12, unknownProject, "Projekte können in dieser Version noch nicht geöffnet werden!"},
        {12, PathOf("fehlt.txt"), "Pfad/Datei nicht gefunden"},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so the size check below proves that a failing load
        // reports exactly once. The target set has to stay empty too.
        l.host.log.clear();
        EXPECT_EQ(l.loader.LoadDataFileByName(c.mode, c.path.c_str(), 0), 0);
        ASSERT_EQ(l.host.log.size(), 1u) << c.path;
        EXPECT_NE(l.host.log[0].find(c.text), std::string::npos) << l.host.log[0];
        EXPECT_TRUE(l.store.GetSet(0)->X.IsEmpty());
    }
}

TEST(LoadDataFile, AWorkbookGoesToTheHostsSpreadsheetImport)
{
    Loader l;
    const std::string path = Write("t.xlsx", "PK\x03\x04");
    // Without the host's import: the message.
    EXPECT_EQ(l.loader.LoadDataFileByName(12, path.c_str(), 0), 0);
    ASSERT_EQ(l.host.log.size(), 1u);
    EXPECT_NE(l.host.log[0].find(kLoadNoSpreadsheets), std::string::npos);

    struct SheetHost : ScriptedImportHost {
        bool ImportSpreadsheet(ImportRequest& request) override
        {
            // The host's import counts a set as read and also reports a failure. The loader must
            // pass on both: it returns 1 and still shows the message, with the file name put
            // before it.
            files.push_back(request.fileName);
            ++request.setsRead;
            request.Fail("Keine Daten gefunden!");
            return true;
        }
        std::vector<std::string> files;
    } host;
    DataLoader loader(l.store, host, l.ui);
    EXPECT_EQ(loader.LoadDataFileByName(12, path.c_str(), 0), 1);
    EXPECT_EQ(host.files, std::vector<std::string>{path});
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "file|Fehler|" + path + " :\n\nKeine Daten gefunden!");
}

TEST(LoadDataFile, EmptyFilesGoThroughEveryReaderWithoutStoringAnything)
{
    Loader l;
    const std::string empty = Write("leer.txt", "");
    const std::string emptyDat = Write("leer.dat", "");
    for (int mode : {10, 12})
        EXPECT_EQ(l.loader.LoadDataFileByName(mode, empty.c_str(), 0), 0);
    EXPECT_EQ(l.loader.LoadIntoSet(empty.c_str(), 0, 0), 0);
    EXPECT_EQ(l.loader.ImportTextIntoSet(empty.c_str(), 0, nullptr), 0);
    // These readers are called directly, so each one meets the empty file whichever road the
    // detection would choose. The failure is left in the request, and the handle stays with the
    // caller.
    for (auto fn : {&DataLoader::ImportAsyst, &DataLoader::ImportIVCurve}) {
        int handle = 0;
        ASSERT_EQ(OpenFileHandle(emptyDat.c_str(), 0, &handle), nullptr);
        ImportRequest r;
        r.fileName = emptyDat.c_str();
        (l.loader.*fn)(handle, r);
        ::close(handle);
        EXPECT_TRUE(r.Failed());
    }
    EXPECT_EQ(l.store.SetCount(), 1u);
    EXPECT_TRUE(l.store.GetSet(0)->X.IsEmpty());
    EXPECT_TRUE(l.store.GetSet(0)->Y.IsEmpty());
    // Whatever was logged has to be a file message. Searching backwards from position 0 finds the
    // text only at the very start of the line, which makes it a prefix test.
    for (const std::string& line : l.host.log)
        EXPECT_EQ(line.rfind("file|", 0), 0u) << line;
}

TEST(LoadObject, ArraysAndDataSetsByOrdinalOtherObjectsAreRefused)
{
    Loader l;
    const std::string path = PathOf("objekte.xdf");
    (void)::unlink(path.c_str());
    {
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
        Arry c;
        c.Init1D(ArryElemType::Complex, 2);
        double parts[4] = {1, -1, 2, -2};
        // A complex element is a pair of doubles, real part first, so the array holds 1-1i and
        // 2-2i. Loading it puts the real parts into X and the imaginary parts into Y, hence 2.0
        // and -2.0 at index 1.
        std::memcpy(c.FirstElemAddress(), parts, sizeof parts);
        ASSERT_EQ(w.WriteArray(c, 0, 0), nullptr);
        ASSERT_EQ(WriteRawRecord(w, XdfAxis, std::vector<uint8_t>(8, 0)), nullptr);
        // The block is nine names of 32 bytes each, 288 in all: name 1 starts at byte 32 and name
        // 2 at byte 64. The single byte 0xB5 must reach the host as a UTF-8 "µ".
        std::vector<uint8_t> names(288, 0);
        std::memcpy(names.data() + 32, "Spektren", 8);
        names[64] = '\xB5';  // Windows-1252
        ASSERT_EQ(w.WriteBlock(XdfLayerNames, names.data(), names.size(), 0), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
    }
    // The target is asked for, as for every load by object.
    l.host.indexAnswers.push_back({0, true});
    // Objects are counted from 0 in the order they were written: the array, the axis record, the
    // layer names.
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 0), 1);
    EXPECT_EQ(l.store.GetSet(0)->X.GetDouble1D(1), 2.0);
    EXPECT_EQ(l.store.GetSet(0)->Y.GetDouble1D(1), -2.0);
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 1), 0);
    EXPECT_NE(l.host.log.back().find("Objekte dieses Typs können nicht in Datensätze geladen werden!"),
              std::string::npos);
    // Layer names are no data set, so the result is 0 although the load works; only the host's
    // list shows that they arrived.
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 2), 0);
    ASSERT_EQ(l.host.layerNames.size(), 9u);
    EXPECT_EQ(l.host.layerNames[1], "Spektren");
    EXPECT_EQ(l.host.layerNames[2], "µ");
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 40), 0);
    EXPECT_NE(l.host.log.back().find("Ungültiger Objektindex!"), std::string::npos);
}

TEST(LoadObject, AUserButtonRecordJoinsTheProgramsButtons)
{
    Loader l;
    const std::string path = PathOf("knopf.xdf");
    (void)::unlink(path.c_str());
    {
        UserButtonSet written;
        written.Define(3, std::string("Knopf"), "K=1", 0);
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(written.WriteToProject(w), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
    }
    // The host has no button set yet, so the record is refused like any object that cannot become
    // a data set.
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 0), 0);
    EXPECT_NE(l.host.log.back().find("Objekte dieses Typs"), std::string::npos) << "no buttons to take it";
    // A button load returns 0 in both cases, so success is told from refusal by a log that does
    // not grow and by the button itself. Number 3 is found under kClientBase + 3.
    const size_t shown = l.host.log.size();
    UserButtonSet buttons;
    l.host.buttons = &buttons;
    EXPECT_EQ(l.loader.LoadObject(path.c_str(), 0), 0);
    EXPECT_EQ(l.host.log.size(), shown);
    ASSERT_NE(buttons.Find(UserButtonSet::kClientBase + 3), nullptr);
    EXPECT_EQ(buttons.Find(UserButtonSet::kClientBase + 3)->command, "K=1");
}

TEST(IntoSetRequests, TextAndBinaryFilesGoIntoTheGivenSetWithoutDialog)
{
    Loader l;
    (void)l.store.InsertSets(1, 2);
    const std::string text = Write("reihe.txt", "1 2 3\n");
    // Settings as a command builds them: no dialog, rows, Y line 1.
    TextImportSettings s;
    s.flags = TextImportSettings::kNoDialog;
    s.layout = TextRows;
    s.x = 0;
    s.y = 1;
    s.ordinateSets = 1;
    // The store now has three sets, and index 2 is the last. The one text line becomes the Y
    // values 1, 2, 3.
    EXPECT_EQ(l.loader.ImportTextIntoSet(text.c_str(), 2, &s), 1);
    EXPECT_EQ(ImportedValues(l.store.GetSet(2)->Y), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(l.ui.dialogs, 0);
    // Index 7 is beyond the last set: nothing is read, and no message appears either, since the
    // log is still empty at the end of the test.
    EXPECT_EQ(l.loader.ImportTextIntoSet(text.c_str(), 7, &s), 0);
    std::string raw(16, '\0');
    raw[0] = 7;
    raw[8] = 9;
    const std::string binary = Write("roh.bin", raw);
    BinImportFormat format;
    // Start at byte 0, skip 7 bytes after each value, and the type given as its complement. One
    // byte read plus 7 skipped is the spacing 8 in the title, so 16 bytes give the values at 0 and
    // 8, which are 7 and 9.
    format.elements = {0, 7, -1, ~int32_t(BinUByte)};
    EXPECT_TRUE(l.loader.ImportBinaryIntoSet(binary.c_str(), 1, &format));
    EXPECT_EQ(ImportedValues(l.store.GetSet(1)->Y), (std::vector<double>{7, 9}));
    EXPECT_STREQ(l.store.GetSet(1)->Title(), "Binärimport @ 0, Typ uByte, Abstand 8");
    EXPECT_TRUE(l.host.log.empty());
}

// A FIFO without a writer is never opened (a wait for the writer would hang
// the test): every load and import, by name, by request and from the menu,
// fails at once with the text of a file that cannot be opened.
TEST(LoadDataFile, AFifoWithoutWriterIsRefusedAtOnce)
{
    Loader l;
    (void)l.store.InsertSets(1, 1);
    const std::string fifo = PathOf("rohr.dat");
    (void)::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refused = "Zugriff nicht gestattet";

    int handle = 0;
    EXPECT_EQ(OpenFileHandle(fifo.c_str(), 0, &handle), refused);
    // A failed open sets the handle negative, although it was 0 before, so there is nothing to
    // close.
    EXPECT_LT(handle, 0);
    EXPECT_EQ(OpenFileHandle(fifo.c_str(), 1, &handle), refused);
    EXPECT_FALSE(CanOpenFile(fifo.c_str()));

    // The log is cleared after each check, so every load must produce its own refusal. The fatal
    // check only leaves this lambda, but it keeps back() from being called on an empty log.
    const auto failed = [&](const char* what) {
        ASSERT_FALSE(l.host.log.empty()) << what;
        EXPECT_NE(l.host.log.back().find(refused), std::string::npos) << what << ": " << l.host.log.back();
        l.host.log.clear();
    };
    for (int mode : {10, 12}) {
        EXPECT_EQ(l.loader.LoadDataFileByName(mode, fifo.c_str(), 0), 0);
        failed("load");
    }
    EXPECT_EQ(l.loader.LoadIntoSet(fifo.c_str(), 1, 0), 0);
    failed("into set");
    EXPECT_EQ(l.loader.ImportTextIntoSet(fifo.c_str(), 1, nullptr), 0);
    failed("text");
    BinImportFormat format;
    format.elements = {0, 7, -1, ~int32_t(BinUByte)};
    EXPECT_FALSE(l.loader.ImportBinaryIntoSet(fifo.c_str(), 1, &format));
    failed("binary");
    EXPECT_EQ(l.loader.LoadObject(fifo.c_str(), 0), 0);
    // The menu's import command with the file chosen.
    l.loader.ImportFile().SetDisplayName(fifo.c_str());
    // Set only when the command hands a request to its reader. The open has to fail before that,
    // so it must stay false.
    bool read = false;
    EXPECT_EQ(l.loader.RunImportCommand(6, "dat", "Datei importieren",
                                        [&](int32_t, ImportRequest&) { read = true; }),
              0);
    EXPECT_FALSE(read);
    failed("menu");
    EXPECT_TRUE(l.store.GetSet(1)->X.IsEmpty());
    (void)::unlink(fifo.c_str());
}

// A binary import that reads nothing (an empty file, a start offset at or
// past the end) fails with the end-of-file text and stores nothing.
TEST(IntoSetRequests, BinaryImportOfNothingFailsWithTheEndOfFileText)
{
    const std::string empty = Write("leer.bin", "");
    const std::string sixteen = Write("kurz.bin", std::string(16, '\x07'));
    // In a file of 16 bytes the last byte is at offset 15, so 16 is the first offset with nothing
    // to read; 17 and 1000000 lie further out and must fail the same way.
    const struct {
        const std::string* path;
        int32_t offset;
    } cases[] = {{&empty, 0}, {&sixteen, 16}, {&sixteen, 17}, {&sixteen, 1000000}};
    for (const auto& c : cases) {
        // A new loader for each case keeps the single log line and the empty target set tied to
        // that case.
        Loader l;
        (void)l.store.InsertSets(1, 1);
        BinImportFormat format;
        format.elements = {c.offset, 0, -1, ~int32_t(BinUByte)};
        EXPECT_FALSE(l.loader.ImportBinaryIntoSet(c.path->c_str(), 1, &format)) << c.offset;
        ASSERT_EQ(l.host.log.size(), 1u) << c.offset;
        EXPECT_NE(l.host.log[0].find("Unerwartet Dateiende erreicht"), std::string::npos) << l.host.log[0];
        EXPECT_TRUE(l.store.GetSet(1)->Y.IsEmpty());
    }
}

TEST(ImportFileFilter, HoldsTheFourFilterSets)
{
    // A filter is a row of label and pattern pairs, each part closed by a bar, with semicolons
    // between several patterns of one pair.
    EXPECT_STREQ(ImportFileFilter(1), "Daten-Files (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|");
    EXPECT_STREQ(ImportFileFilter(3), "Projektdateien (*.qpr)|*.qpr|Alle Dateien (*.*)|*.*|");
    EXPECT_STREQ(ImportFileFilter(9), "Alle Dateien (*.*)|*.*|");
    // The bar at the start of the searched text ties it to the beginning of a label and requires
    // another pair before it.
    EXPECT_NE(std::string(ImportFileFilter(2)).find("|Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.avi, *.qim)|"
                                                     "*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.avi;*.qim|"),
              std::string::npos);
}

}  // namespace ORV_UNITY_ID
