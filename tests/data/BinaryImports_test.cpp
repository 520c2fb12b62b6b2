/*
 * Tests the imports of DataLoader that work on an open file handle: ASYST files, raw binary by a
 * given format, and current-voltage curves. Helpers build the input byte by byte at fixed offsets;
 * Loader writes or opens it and runs one import into set 0 of a fresh store, with scripted answers
 * in place of dialogs. The tests then look at the arrays and title of the set, the result text of
 * the request and the log of questions. For refused input a snapshot taken before shows that the
 * store was left alone.
 */
#include "data/DataLoader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "data/AsystDataFile.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "support/TestEnv.h"
#include "ImportFakes.h"
#include "TextImportFakes.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

std::string PathOf(const std::string& name)
{
    return ImportTestPath("binary", name);
}

void WriteAsyst(const std::string& path, const std::vector<std::vector<double>>& fields, const char* comment)
{
    // Sized before the loop because the list keeps pointers to its elements; growing the vector
    // later would leave them dangling.
    std::vector<Arry> arrays(fields.size());
    std::vector<const Arry*> list;
    for (size_t i = 0; i < fields.size(); ++i) {
        arrays[i].Init1D(ArryElemType::Double, uint32_t(fields[i].size()));
        std::memcpy(arrays[i].FirstElemAddress(), fields[i].data(), fields[i].size() * sizeof(double));
        list.push_back(&arrays[i]);
    }
    (void)::unlink(path.c_str());
    AsystDataFile f;
    // A failing ASSERT leaves just this helper; the calling test goes on.
    ASSERT_EQ(f.Create(path.c_str()), nullptr);
    f.InitHeader(1);
    ASSERT_EQ(f.WriteComment(0, comment), nullptr);
    ASSERT_EQ(f.WriteDataSets(int32_t(list.size()), list.data()), nullptr);
    ASSERT_EQ(f.Close(true), nullptr);
}

void PutFloat(std::vector<uint8_t>& b, size_t at, float v)
{
    // Taking the bits as an integer makes the byte order independent of the machine: 100.0f is
    // 0x42C80000 and is stored as 00 00 C8 42.
    const uint32_t u = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(u >> (8 * i));
}

void PutInt16(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    // The cast to unsigned comes before the shift so that negative values split cleanly: -5 is
    // 0xFFFB, stored as FB FF.
    b[at] = uint8_t(uint16_t(v));
    b[at + 1] = uint8_t(uint16_t(v) >> 8);
}

// Copies the characters without a terminating zero and without a length check, so the caller must
// leave enough room behind at.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

// A module file with its key figures at fixed offsets and a curve of 256 points. FF and Eff are
// not stored, so the title must get them by calculation: 50 / (21.6 * 3.2) = 72.3 %, and 50 W from
// 4 * 9 cells of 100 cm² at 100 mW/cm², which is 360 W, gives 13.89 %.
std::vector<uint8_t> ModuleFile(size_t length)
{
    std::vector<uint8_t> b(length, 0);
    PutText(b, 12, "TEST   ");
    PutInt16(b, 19, 7);
    PutInt16(b, 61, 4);
    PutInt16(b, 63, 9);
    PutFloat(b, 65, 100.0f);
    PutFloat(b, 69, 100.0f);
    PutFloat(b, 99, 21.6f);
    PutFloat(b, 103, 3.2f);
    PutFloat(b, 119, 50.0f);
    // The curve fills the file exactly to its end: 256 pairs of two floats are 2048 bytes, and 152
    // + 2048 = 2200, 172 + 2048 = 2220. With a length below 2220 other than 2200 the loop would
    // write past the vector.
    const size_t curve = length == 2200 ? 152 : 172;
    for (int i = 0; i < 256; ++i) {
        PutFloat(b, curve + 8 * size_t(i), float(i) * 0.1f);
        PutFloat(b, curve + 8 * size_t(i) + 4, 3.0f);
    }
    return b;
}

// A "DATA" file of a variant (0: time at 82, 1: at 816) with count stored,
// room for 257 points and the given length (0: whole).
std::vector<uint8_t> DataFile(int16_t count, size_t length = 0, int variant = 1)
{
    // Byte offsets of the fields, which differ between the two variants. The initializers below
    // have no names, so their order must match this declaration.
    struct At {
        size_t time, first, second, vmp, imp, voc, isc, ff, eff, count, volts, amps;
    };
    const At v = variant == 0 ? At{82, 38, 46, 150, 154, 130, 134, 170, 174, 182, 2248, 3276}
                              : At{816, 273, 298, 884, 888, 864, 868, 904, 908, 916, 2982, 4010};
    // The currents come last, so they set the size. In both variants they follow directly on the
    // 257 voltages: 2248 + 1028 = 3276 and 2982 + 1028 = 4010.
    std::vector<uint8_t> b(v.amps + 4 * 257, 0);
    PutText(b, 0, "DATA          ");
    for (int i = 14; i < 18; ++i)
        b[size_t(i)] = 0xFF;
    PutText(b, 18, "MUSTER              ");
    PutText(b, v.time, "12:30:05");
    PutText(b, v.first, "Zelle A1");
    PutText(b, v.second, variant == 0 ? "Labor 3 Messplatz 12" : "Labor 3 Platz 12");
    PutFloat(b, v.vmp, 0.512f);
    PutFloat(b, v.imp, 7.81f);
    PutFloat(b, v.voc, 0.618f);
    PutFloat(b, v.isc, 8.3f);
    PutFloat(b, v.ff, 0.782f);
    PutFloat(b, v.eff, 14.3f);
    PutInt16(b, v.count, count);
    // All 257 points are filled whatever count says, so a wrong count can be tested apart from a
    // file that is too short.
    for (int i = 0; i < 257; ++i) {
        PutFloat(b, v.volts + 4 * size_t(i), float(i));
        PutFloat(b, v.amps + 4 * size_t(i), float(-i));
    }
    // Cuts the finished file, so the stored count can promise more points than are left.
    if (length)
        b.resize(length);
    return b;
}

// What a set's title field keeps of the text (79 stored bytes).
const char* TitleField(const std::string& text)
{
    // Using a real set applies the same cut as the import, so the tests need not repeat its rule.
    // The holder is static to keep the returned pointer valid, but the next call overwrites the
    // text.
    static QuelmoData holder;
    holder.SetTitle(text.c_str());
    return holder.Title();
}

// Everything one import needs. The loader is declared last, so it is built after the store, host
// and dialogs it is given and destroyed before them.
struct Loader {
    Loader() : loader(store, host, ui) { (void)store.InsertSets(0, 2); }

    // Runs fn on a handle of the file written from bytes.
    template <typename Fn>
    ImportRequest Run(const std::string& path, Fn fn)
    {
        int handle = -1;
        EXPECT_EQ(OpenFileHandle(path.c_str(), 0, &handle), nullptr);
        ImportRequest r;
        r.fileName = path.c_str();
        // Every import goes to the first set and may overwrite it, so a second run in the same
        // test meets what the first one left.
        r.target = 0;
        r.importFlags = kImportOverwrite;
        fn(handle, r);
        ::close(handle);
        return r;
    }
    ImportRequest IV(const std::vector<uint8_t>& bytes)
    {
        const std::string path = PathOf("kennlinie.dat");
        WriteFileBytes(path, bytes);
        return Run(path, [&](int h, ImportRequest& r) { loader.ImportIVCurve(h, r); });
    }
    // One line for each set with its title, the sizes of X, Y and Z, and its flags. The values
    // themselves are not included.
    std::string Snapshot() const
    {
        std::string s;
        for (uint32_t i = 0; i < store.SetCount(); ++i) {
            const QuelmoData* set = store.GetSet(i);
            s += std::string(set->Title()) + "|" + std::to_string(set->X.GetElemCount()) + "|" +
                 std::to_string(set->Y.GetElemCount()) + "|" + std::to_string(set->Z.GetElemCount()) + "|" +
                 std::to_string(set->flags) + "\n";
        }
        return s;
    }

    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    DataLoader loader;
};

}  // namespace

TEST(ImportAsyst, TransmissionFilesGiveEnergyAndRelativeValues)
{
    Loader l;
    const std::string path = PathOf("probe.trn");
    WriteAsyst(path, {{0, 1000, 500, 0, 0, 0, 0, 0}, {1, 2, 3}, {50, 100, 150}}, "Probe 1");
    ImportRequest r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportAsyst(h, q); });
    ASSERT_FALSE(r.Failed()) << *r.result;
    // The expected energies are 1240 divided by 500, 750 and 1000: three points spaced evenly from
    // the third value of the first field to its second value.
    const std::vector<double> x = ImportedValues(l.store.GetSet(0)->X);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_DOUBLE_EQ(x[0], 2.48);
    EXPECT_NEAR(x[1], 1.6533333333333333, 1e-12);
    EXPECT_DOUBLE_EQ(x[2], 1.24);
    const std::vector<double> y = ImportedValues(l.store.GetSet(0)->Y);
    EXPECT_NEAR(y[0], 0.1, 1e-15);
    EXPECT_NEAR(y[1], 0.2, 1e-15);
    EXPECT_NEAR(y[2], 0.3, 1e-15);
    EXPECT_STREQ(l.store.GetSet(0)->Title(), "Probe 1");
    // Three fields are read here without a question to the user, unlike the four fields of the
    // next test.
    EXPECT_TRUE(l.host.log.empty());
}

TEST(ImportAsyst, TheFieldQuestionComesFirstAndItsCancelChangesNothing)
{
    Loader l;
    const std::string path = PathOf("vier.dat");
    WriteAsyst(path, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, "Vier");
    const std::string before = l.Snapshot();
    ImportRequest r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportAsyst(h, q); });
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(*r.result, "");
    EXPECT_EQ(l.Snapshot(), before);
    // No answer has been scripted yet, so this question ends the first import.
    EXPECT_EQ(l.host.log.back(), "index|ASYST-Datei importieren|Ab welchem Datenfeld soll gelesen werden?|3|0|<none>|off");
    // Field 2 chosen: fields 1 and 2 as X and Y, field 3 as Z.
    l.host.indexAnswers.push_back({1, false});
    // The answer 1 counts from 0 and so means the second field, {3, 4}; the first one is skipped.
    r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportAsyst(h, q); });
    ASSERT_FALSE(r.Failed());
    EXPECT_EQ(ImportedValues(l.store.GetSet(0)->X), (std::vector<double>{3, 4}));
    EXPECT_EQ(ImportedValues(l.store.GetSet(0)->Y), (std::vector<double>{5, 6}));
    EXPECT_EQ(ImportedValues(l.store.GetSet(0)->Z), (std::vector<double>{7, 8}));
}

TEST(ImportAsyst, TwoFieldsIntoASetWithZAskAboutZ)
{
    Loader l;
    const std::string path = PathOf("zwei.dat");
    WriteAsyst(path, {{1, 2}, {3, 4}}, "Zwei");
    l.store.GetSet(0)->Z.Init1D(ArryElemType::Double, 2);
    // The answers are used up in order, one for each run: the first import is cancelled, the
    // second goes on and keeps Z.
    l.host.yncAnswers = {kAnswerCancel, kAnswerNo};
    ImportRequest r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportAsyst(h, q); });
    // The message counts sets from 1, so set 0 of the store appears as 1.
    EXPECT_EQ(l.host.log.back(), "ync|Datensatz zuweisen:|Bestehendes Z-Array von Datensatz 1 löschen?");
    ASSERT_TRUE(r.Failed());
    EXPECT_EQ(*r.result, "Import abgebrochen!");
    // The question must come before anything is assigned, or a cancel would leave the set half
    // replaced.
    EXPECT_TRUE(l.store.GetSet(0)->X.IsEmpty());
    r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportAsyst(h, q); });
    EXPECT_FALSE(r.Failed());
    // No keeps the old Z but does not stop the import, so X is replaced all the same.
    EXPECT_FALSE(l.store.GetSet(0)->Z.IsEmpty());
    EXPECT_EQ(ImportedValues(l.store.GetSet(0)->X), (std::vector<double>{1, 2}));
}

TEST(ImportBinary, ReadsByTheFormatAndNamesTheSet)
{
    Loader l;
    std::vector<uint8_t> bytes(64, 0);
    // Six values 8 bytes apart from byte 16 reach just to the end: (64 - 16) / 8 = 6, with the
    // last at 56. The gaps stay zero, so a wrong distance would show up in the values.
    for (int i = 0; i < 6; ++i)
        PutInt16(bytes, 16 + 8 * size_t(i), int16_t(100 + i));
    const std::string path = PathOf("roh.bin");
    WriteFileBytes(path, bytes);
    BinImportFormat format;
    // The 4 matches a distance of 8 bytes, as the title below states it, if counted in values of 2
    // bytes.
    format.elements = {16, 4, -1, ~int32_t(BinInt)};
    ImportRequest r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportBinary(h, q, &format); });
    ASSERT_FALSE(r.Failed()) << *r.result;
    EXPECT_EQ(ImportedValues(l.store.GetSet(0)->Y), (std::vector<double>{100, 101, 102, 103, 104, 105}));
    EXPECT_STREQ(l.store.GetSet(0)->Title(), "Binärimport @ 16, Typ Int, Abstand 8");
    // Without the format dialog in this program the own format cannot be
    // asked for.
    r = l.Run(path, [&](int h, ImportRequest& q) { l.loader.ImportBinary(h, q, nullptr); });
    ASSERT_TRUE(r.Failed());
    EXPECT_EQ(*r.result, "Unbekanntes Dateiformat!");
}

TEST(ImportIVCurve, ModuleFilesGiveTheirKeyFiguresInTheTitle)
{
    // The two lengths put the curve at different offsets, but points and title must come out the
    // same.
    for (size_t length : {size_t(2200), size_t(2220)}) {
        Loader l;
        ImportRequest r = l.IV(ModuleFile(length));
        ASSERT_FALSE(r.Failed()) << *r.result;
        const std::string full =
            "Modul TEST.7, 4x9 Zellen x 100.0cm², 100mW/cm²\\nVoc=21.60V, Isc=3.20A, P=50.0W, FF=72.3%, Eff=13.89%";
        // The set keeps the first 79 bytes of the title (cut on a character),
        // the full text having gone in.
        EXPECT_STREQ(l.store.GetSet(0)->Title(), TitleField(full));
        // Point i of the curve: i / 10 volts (as a float), 3 amperes.
        const std::vector<double> x = ImportedValues(l.store.GetSet(0)->X);
        const std::vector<double> y = ImportedValues(l.store.GetSet(0)->Y);
        ASSERT_EQ(x.size(), 256u);
        ASSERT_EQ(y.size(), 256u);
        for (size_t i = 0; i < 256; ++i) {
            // The file holds floats and the set doubles; going back to float allows an exact
            // comparison with the value that was written.
            EXPECT_EQ(float(x[i]), float(i) * 0.1f) << i;
            EXPECT_EQ(y[i], 3.0) << i;
        }
    }
}

TEST(ImportIVCurve, DataFilesCheckTheirCountAndLength)
{
    // The count stored is one more than the points: point i is i volts and
    // -i amperes.
    const auto expectPoints = [](const QuelmoData& set, size_t n) {
        const std::vector<double> x = ImportedValues(set.X), y = ImportedValues(set.Y);
        // A wrong size ends the lambda here, before the loop could index past the arrays.
        ASSERT_EQ(x.size(), n);
        ASSERT_EQ(y.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(x[i], double(i)) << i;
            EXPECT_EQ(y[i], -double(i)) << i;
        }
    };
    {
        Loader l;
        // Only the stored 101 limits the import to 100 points; the file itself holds 257.
        ImportRequest r = l.IV(DataFile(101));
        ASSERT_FALSE(r.Failed()) << *r.result;
        expectPoints(*l.store.GetSet(0), 100);
        EXPECT_STREQ(l.store.GetSet(0)->Title(),
                     TitleField("Zelle A1:Labor 3 Platz 12, 14.3% 0.512V/7.81A FF=78.2% Voc=0.618V Isc=8.3A MUSTER"));
    }
    {
        // The set keeps the first 79 bytes of the title.
        Loader l;
        // The 0 for length keeps the file whole, and the second 0 picks the variant with the time
        // at 82.
        ImportRequest r = l.IV(DataFile(31, 0, 0));
        ASSERT_FALSE(r.Failed()) << *r.result;
        expectPoints(*l.store.GetSet(0), 30);
        const std::string full =
            "Zelle A1:Labor 3 Messplatz 12, 14.3% 0.512V/7.81A FF=78.2% Voc=0.618V Isc=8.3A MUSTER";
        EXPECT_STREQ(l.store.GetSet(0)->Title(), TitleField(full));
    }
    {
        Loader l;
        // The largest count that fits: 258 stands for 257 points, all that the file has room for.
        ImportRequest r = l.IV(DataFile(258));
        ASSERT_FALSE(r.Failed());
        expectPoints(*l.store.GetSet(0), 257);
    }
    // The counts just outside the range and far from it: 1 would mean no points, 259 would mean
    // 258, one more than there is room for.
    for (int16_t count : {int16_t(1), int16_t(-5), int16_t(259), int16_t(30000)}) {
        Loader l;
        const std::string before = l.Snapshot();
        ImportRequest r = l.IV(DataFile(count));
        ASSERT_TRUE(r.Failed());
        EXPECT_EQ(*r.result, "Unbekanntes Dateiformat!");
        EXPECT_EQ(l.Snapshot(), before);
    }
    {
        Loader l;
        const std::string before = l.Snapshot();
        // Ends after 50 of the 100 currents, with the voltages whole. The store must still be
        // unchanged, so nothing may be assigned before both arrays have been read.
        ImportRequest r = l.IV(DataFile(101, 4010 + 4 * 50));
        ASSERT_TRUE(r.Failed());
        EXPECT_EQ(*r.result, "Unerwartet Dateiende erreicht");
        EXPECT_EQ(l.Snapshot(), before);
        // Neither the length of a module file nor the text at the start of a data file, so the
        // format is refused before any curve is read.
        r = l.IV(std::vector<uint8_t>(1000, 'x'));
        EXPECT_EQ(*r.result, "Unbekanntes Dateiformat!");
    }
}

}  // namespace ORV_UNITY_ID
