// The image-processing record: head layout at its fixed offsets, the compact
// master flags, a whole document written and read back (image, masters
// embedded and held in files, list, regions, template, texts), older and
// shorter heads, the image alone, and damaged records leaving the reading
// document as it was.
#include "imagedoc/ProcessingRecord.h"

#include "DocTestSupport.h"
#include "base/LeBytes.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetRecord.h"
#include "data/XtdMemFile.h"
#include "image/FitsWriter.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace ORV_UNITY_ID {

namespace {

// Compares the pixels as raw bytes. A comparison as double would call a NaN pattern unequal to
// itself and 0.0 equal to -0.0.
bool SameBits(const Arry& a, const Arry& b)
{
    // Two empty arrays count as equal, an empty and a filled one do not; the iterators below
    // therefore start on filled arrays.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty();
    if (a.GetDimSize(0) != b.GetDimSize(0) || a.GetDimSize(1) != b.GetDimSize(1))
        return false;
    Arr2DIter ia, ib;
    ia.Init(&a);
    ib.Init(&b);
    for (uint32_t y = 0; y < a.GetDimSize(1); ++y)
        for (uint32_t x = 0; x < a.GetDimSize(0); ++x)
            if (std::memcmp(ia.SetPos(x, y), ib.SetPos(x, y), sizeof(double)) != 0)
                return false;
    return true;
}

// Gives pixels that depend on their position, so shifted or swapped rows and columns show up. With
// seed 100, the pixel at x 2, y 3 gets 100 + 14 + 393 = 507, then 100 ^ 6 = 98, then 65535 - 100 -
// 2 = 65433. The casts wrap larger sums to 16 bits.
Arry Pattern(int w, int h, uint16_t seed)
{
    return DocImage(w, h, [&](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(seed + 7 * x + 131 * y), static_cast<uint16_t>(seed ^ (x * y)),
                           static_cast<uint16_t>(65535 - seed - x));
    });
}

// The tests compare only the extents 4 and 2 of this array after reading, not its values.
Arry Template()
{
    Arry a;
    const int32_t ext[2] = {4, 2};
    a.InitN(ArryElemType::Double, 2, ext);
    return a;
}

// Copies the content out, so the result stays usable after the file object is gone.
std::vector<uint8_t> Bytes(XtdMemFile& f)
{
    return std::vector<uint8_t>(f.Bytes(), f.Bytes() + f.DataLength());
}

// A document with everything a record holds.
struct FullDocument {
    // Must stand before doc, which is constructed with a reference to it; members are initialised
    // in the order of their declaration.
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    ImageList list;
    std::string darkPath;

    // With fileDark the dark is also written to a FITS file and marked as held there. Its image
    // stays in memory as well, for the comparison after reading and for the case where the file
    // has vanished.
    explicit FullDocument(bool fileDark)
    {
        doc.SetLocalImage(Pattern(9, 7, 100), false);
        doc.View().zoom = 512;
        doc.View().viewFlags = 0x0305;
        // No data set is named, so the record carries the window's own image.
        doc.Source().dataSetIndex = -1;
        for (int i = 0; i < 22; ++i)
            doc.Alignment().manualAlignState[i] = static_cast<uint16_t>(i == 0 ? 44 : 0x8000 + i);
        // Bit 15 is set, which keeps the reader from treating this as an older flag word;
        // AlignStateOnlyFromAWholeHead puts such an older word here.
        doc.Alignment().manualAlignState[11] = 0x8001;
        doc.SetDescription("Messier 31, Summe");
        doc.Masters().dark.image = GreyDocImage(9, 7, 300);
        doc.Masters().dark.description = "Dunkel 20 x 60 s";
        doc.Masters().dark.weight = 120;
        doc.Masters().dark.flags = 0x08 | 0x20;
        if (fileDark) {
            darkPath = TestTempPath("proc_dark.fit");
            // The file has to exist before the record is written: a dark whose file is missing
            // gets embedded instead.
            EXPECT_EQ(WriteFitsImage(darkPath.c_str(), doc.Masters().dark.image, false, true, ""), nullptr);
            doc.Masters().dark.flags |= MasterFrame::kFileBacked;
            doc.Masters().dark.path = darkPath;
        }
        doc.Masters().flat.image = Pattern(9, 7, 5000);
        // The umlaut checks the conversion of texts: in the head it is stored as the single byte
        // 0xDC and must come back unchanged.
        doc.Masters().flat.description = "Flat Ü";
        doc.Masters().flat.weight = 77;
        doc.Masters().flat.flags = 0x14;
        doc.Masters().flat.path = "/nirgends/flat.fit";
        // The bias has a path and the pending flag but no image, so it adds no array to the
        // record.
        doc.Masters().bias.path = "/nirgends/bias.fit";
        doc.Masters().bias.description = "Bias";
        doc.Masters().bias.weight = 3;
        doc.Masters().bias.flags = MasterFrame::kPending;
        doc.Masters().badPixels.image = GreyDocImage(3, 2, 1);
        doc.Masters().badPixels.path = "/nirgends/hot.txt";
        doc.Masters().badPixels.description = "Heiße Pixel";
        doc.Sections().Regions() = Pattern(5, 1, 9);
        doc.Distortion().Array() = Template();
        // Start, count and step for the two directions: the first takes 1 to 5, the second 2, 4
        // and 6. Both stay inside the image of 9 by 7.
        SubFieldRange s[2] = {{1, 5, 1}, {2, 3, 2}};
        doc.Sections().Set(2, s);
        doc.Sections().SetActive(2);
        list.SetEntry(0, "/Bilder/a.fit");
        list.SetEntry(1, "/Bilder/b.fit");
        doc.LendList(&list);
        doc.View().ownParams.displayFlags = 0x0011;
    }
};

// Writes a single record into a fresh memory file and returns its bytes. The document is not const
// because writing can change it: the file-held flag of a dark is cleared when its file is gone.
std::vector<uint8_t> Written(ImageDocument& doc)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(doc.WriteProcessing(w, false), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return Bytes(w);
}

// The head's bytes at the start of the first type-40 record.
size_t HeadOffset(const std::vector<uint8_t>& file)
{
    XtdMemFile r;
    EXPECT_EQ(r.AttachForeign(file.data(), file.size()), nullptr);
    const int32_t index = r.FindEntry(0, XdfImageSession);
    EXPECT_GE(index, 0);
    return r.GetEntry(static_cast<uint32_t>(index)).offset;
}

} // namespace

// The fields get values that differ from each other, so two swapped fields cannot pass unnoticed.
TEST(ProcessingHead, FieldsAtTheirOffsets)
{
    ProcessingHead h;
    h.imageOrd = 0x0102;
    h.darkOrd = 0x0304;
    h.listOrd = 0x0506;
    h.paramsOrd = 0x0708;
    h.flatOrd = 0x090A;
    h.textOrd = 0x0B0C;
    h.chainOrd = 0x0D0E;
    h.badPixelOrd = 0x0F10;
    h.regionOrd = 0x1112;
    h.zoom = 0x1314;
    h.viewFlags = 0x1516;
    h.dataSetIndex = -4;
    for (int i = 0; i < 6; ++i)
        h.section[i] = 0x100 + i;
    std::strcpy(h.flatDescription, "flat");
    std::strcpy(h.darkDescription, "dark");
    for (int i = 0; i < 22; ++i)
        h.alignState[i] = static_cast<uint16_t>(0xA000 + i);
    h.darkWeight = 11;
    h.flatWeight = -12;
    // Dark 0x3F packs to 0x03CC and flat 0x2A to 0x2820, together 0x2BEC. This word at offset 264
    // is not checked directly below, only through the second encoding at the end.
    h.storageFlags = PackStorageFlags(0x3F, 0x2A);
    h.activeSection = 4;
    h.biasWeight = 13;
    h.darkFlags = 0xDEADBEEF;
    h.flatFlags = 0x01020304;
    h.biasFlags = 0x10008;
    h.templateMark = 7;
    uint8_t b[ProcessingHead::kSize];
    h.Encode(b);
    // Listed in the order of the head from offset 2 on. The flat stands after list and view
    // parameters, not beside the dark.
    const uint16_t ordinals[9] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10, 0x1112};
    EXPECT_EQ(GetU16LE(b), 336);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetU16LE(b + 2 + 2 * i), ordinals[i]) << i;
    EXPECT_EQ(GetU16LE(b + 20), 0x1314);
    EXPECT_EQ(GetU16LE(b + 22), 0x1516);
    EXPECT_EQ(GetI32LE(b + 24), -4);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetI32LE(b + 28 + 4 * i), 0x100 + i);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 52), "flat");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 132), "dark");
    EXPECT_EQ(GetU16LE(b + 212), 0xA000);
    // The last of the 22 words, at 212 + 2 * 21.
    EXPECT_EQ(GetU16LE(b + 254), 0xA000 + 21);
    EXPECT_EQ(GetI32LE(b + 256), 11);
    EXPECT_EQ(GetI32LE(b + 260), -12);
    EXPECT_EQ(b[266], 4);
    // Encode sets this byte to 1 although the test assigns no field for it; a record written from
    // a document has the same value there.
    EXPECT_EQ(b[267], 1);
    EXPECT_EQ(GetI32LE(b + 268), 13);
    EXPECT_EQ(GetU32LE(b + 272), 0xDEADBEEFu);
    EXPECT_EQ(GetU32LE(b + 276), 0x01020304u);
    EXPECT_EQ(GetU32LE(b + 280), 0x10008u);
    EXPECT_EQ(GetI16LE(b + 284), 7);
    // The unused rest of the head has to be zero, so that no leftover memory ends up in a file.
    for (int i = 286; i < 336; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // Decoding and encoding again must give the same bytes. This also covers the fields without a
    // check of their own, and shows a field that Decode passes over.
    ProcessingHead back;
    back.Decode(b, ProcessingHead::kSize);
    uint8_t again[ProcessingHead::kSize];
    back.Encode(again);
    EXPECT_EQ(std::memcmp(b, again, sizeof b), 0);
}

// As a combined example, dark 0x28 has bits 3 and 5, which move to 7 and 9, and flat 0x14 has bits
// 2 and 4, which move to 10 and 12; the packed word is 0x1680.
TEST(ProcessingHead, CompactMasterFlags)
{
    // dark bits 0-1 -> 2-3, flat 0-1 -> 4-5, dark 2-5 -> 6-9, flat 2-5 -> 10-13.
    EXPECT_EQ(PackStorageFlags(0x01, 0x00), 0x0004);
    EXPECT_EQ(PackStorageFlags(0x00, 0x02), 0x0020);
    EXPECT_EQ(PackStorageFlags(0x3C, 0x00), 0x03C0);
    EXPECT_EQ(PackStorageFlags(0x00, 0x3C), 0x3C00);
    // Bits 0, 1, 14 and 15 stay clear whatever the input. The damage case StorageFlagsLowBits
    // relies on this: a record with the low two set must be refused.
    EXPECT_EQ(PackStorageFlags(0xFFFFFFFF, 0xFFFFFFFF) & 0xC003, 0);
    // The samples stay within six bits, since packing drops anything above bit 5 and could not
    // give it back.
    for (uint32_t d : {0u, 1u, 0x15u, 0x3Fu})
        for (uint32_t f : {0u, 2u, 0x2Au, 0x3Fu}) {
            uint32_t dd = 0, ff = 0;
            UnpackStorageFlags(PackStorageFlags(d, f), dd, ff);
            EXPECT_EQ(dd, d);
            EXPECT_EQ(ff, f);
        }
}

TEST(ProcessingHead, ShortHeadKeepsAbsentOrdinalsAndZeroFields)
{
    uint8_t b[30] = {};
    PutU16LE(b, 30);
    PutU16LE(b + 2, 0);
    ProcessingHead h;
    // Six bytes hold the size word and the first two ordinals. The buffer goes on with zeros, so a
    // Decode that read past the given length would return 0 for the list and the data set index
    // instead of kAbsent and -1.
    h.Decode(b, 6);
    EXPECT_EQ(h.imageOrd, 0);
    EXPECT_EQ(h.darkOrd, 0);
    EXPECT_EQ(h.listOrd, ProcessingHead::kAbsent);
    EXPECT_EQ(h.regionOrd, ProcessingHead::kAbsent);
    EXPECT_EQ(h.dataSetIndex, -1);
    EXPECT_EQ(h.templateMark, 0);
    EXPECT_EQ(h.darkWeight, 0);
}

// Writes the full document, reads it into a fresh one and compares the two, once with the dark
// inside the record and once with the dark in its FITS file.
TEST(ProcessingRecord, WholeDocumentRoundTrip)
{
    for (bool fileDark : {false, true}) {
        SCOPED_TRACE(fileDark ? "dark in its own file" : "dark embedded");
        FullDocument a(fileDark);
        const std::vector<uint8_t> bytes = Written(a.doc);
        // Only a name for the reader, which takes the record from memory; no file is created under
        // it.
        const std::string qim = TestTempPath("proc_round.qim");

        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        ASSERT_EQ(r.CountEntries(XdfImageSession), 1u);
        // The record holds no dark array when the dark is held in its file.
        EXPECT_EQ(r.CountEntries(XdfArray), fileDark ? 5u : 6u);
        ScriptedImageQuestions q;
        ImageDocument b(q);
        ImageList list;
        // The list has to be lent before reading, because the names from the record are checked in
        // it afterwards.
        b.LendList(&list);
        ASSERT_EQ(b.ReadProcessing(r, 0, 0, qim.c_str()), nullptr);

        EXPECT_TRUE(SameBits(b.LocalImage(), a.doc.LocalImage()));
        // In the second pass this image comes from the FITS file, so it also proves that a grey
        // image survives that format bit for bit.
        EXPECT_TRUE(SameBits(b.Masters().dark.image, a.doc.Masters().dark.image));
        EXPECT_TRUE(SameBits(b.Masters().flat.image, a.doc.Masters().flat.image));
        EXPECT_TRUE(SameBits(b.Masters().badPixels.image, a.doc.Masters().badPixels.image));
        EXPECT_TRUE(SameBits(b.Sections().Regions(), a.doc.Sections().Regions()));
        EXPECT_EQ(b.Distortion().Array().GetDimSize(0), 4u);
        EXPECT_EQ(b.Distortion().Array().GetDimSize(1), 2u);
        EXPECT_EQ(b.CurrentDescription(), "Messier 31, Summe");
        EXPECT_EQ(b.Masters().dark.description, "Dunkel 20 x 60 s");
        EXPECT_EQ(b.Masters().flat.description, "Flat Ü");
        EXPECT_EQ(b.Masters().bias.description, "Bias");
        EXPECT_EQ(b.Masters().badPixels.description, "Heiße Pixel");
        EXPECT_EQ(b.Masters().dark.path, a.doc.Masters().dark.path);
        EXPECT_EQ(b.Masters().flat.path, "/nirgends/flat.fit");
        EXPECT_EQ(b.Masters().bias.path, "/nirgends/bias.fit");
        EXPECT_EQ(b.Masters().badPixels.path, "/nirgends/hot.txt");
        // Compared with the source and not with a number, because the file-held flag is present in
        // one pass only.
        EXPECT_EQ(b.Masters().dark.flags, a.doc.Masters().dark.flags);
        EXPECT_EQ(b.Masters().flat.flags, 0x14u);
        EXPECT_EQ(b.Masters().bias.flags, MasterFrame::kPending);
        EXPECT_EQ(b.Masters().dark.weight, 120);
        EXPECT_EQ(b.Masters().flat.weight, 77);
        EXPECT_EQ(b.View().zoom, 512);
        EXPECT_EQ(b.View().viewFlags, 0x0305);
        EXPECT_EQ(b.Alignment().manualAlignState[5], 0x8005);
        EXPECT_EQ(b.View().ownParams.displayFlags, 0x0011);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Name(1), "/Bilder/b.fit");
        const SubFieldRange* s = b.Sections().Get(2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s[0].start, 1u);
        EXPECT_EQ(s[1].step, 2u);
        // Asks for the same answer as the source document gives, whether or not a section is in
        // effect there.
        EXPECT_EQ(b.Sections().GetActiveSubField() != nullptr, a.doc.Sections().GetActiveSubField() != nullptr);
        // The file-held dark lies at its recorded path, so the reader has nothing to ask or
        // report.
        EXPECT_TRUE(q.errors.empty()) << (q.errors.empty() ? "" : q.errors[0]);
    }
}

// Ordinals count separately for each kind of entry, in the order of writing: the arrays run from 0
// to 5, while list, view parameters, texts and chain start at 0 again.
TEST(ProcessingRecord, HeadOffsetsOfAWrittenRecord)
{
    FullDocument a(false);
    const std::vector<uint8_t> bytes = Written(a.doc);
    const uint8_t* h = bytes.data() + HeadOffset(bytes);
    EXPECT_EQ(GetU16LE(h), 336);
    EXPECT_EQ(GetU16LE(h + 2), 0);       // image: the first array
    EXPECT_EQ(GetU16LE(h + 4), 1);       // dark
    EXPECT_EQ(GetU16LE(h + 10), 2);      // flat
    EXPECT_EQ(GetU16LE(h + 16), 3);      // bad pixels
    EXPECT_EQ(GetU16LE(h + 18), 4);      // regions
    // The shift by one leaves 0 free to mean that there is no template, unlike the other ordinals,
    // which use kAbsent for that.
    EXPECT_EQ(GetI16LE(h + 284), 6);     // template ordinal 5, plus 1
    EXPECT_EQ(GetU16LE(h + 6), 0);       // list
    EXPECT_EQ(GetU16LE(h + 8), 0);       // view parameters
    EXPECT_EQ(GetU16LE(h + 12), 0);      // texts
    EXPECT_EQ(GetU16LE(h + 14), 0);      // chain
    EXPECT_EQ(GetU16LE(h + 20), 512);
    // Section 2 was made active in the document; the head stores it as 4.
    EXPECT_EQ(h[266], 4);
    EXPECT_EQ(h[267], 1);
    EXPECT_EQ(GetU32LE(h + 280), MasterFrame::kPending);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 52), "Flat \xdc"); // stored form
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 132), "Dunkel 20 x 60 s");
}

// When the file of the dark is missing at the time of writing, the writer falls back to the image
// in memory. The record then holds six arrays instead of five.
TEST(ProcessingRecord, FileHeldDarkThatIsGoneIsEmbedded)
{
    FullDocument a(true);
    std::filesystem::remove(a.darkPath);
    const std::vector<uint8_t> bytes = Written(a.doc);
    // Writing also clears the flag in the document itself, so that it no longer refers to the
    // missing file.
    EXPECT_EQ(a.doc.Masters().dark.flags & MasterFrame::kFileBacked, 0u);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(r.CountEntries(XdfArray), 6u);
}

// The file is removed after writing, not before, as the writer would otherwise embed the dark and
// the reader would have nothing to look for.
TEST(ProcessingRecord, MissingMasterFileIsAskedForThenRemoved)
{
    FullDocument a(true);
    const std::vector<uint8_t> bytes = Written(a.doc);
    std::filesystem::remove(a.darkPath);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ScriptedImageQuestions q;
    ImageDocument b(q);
    // A missing master is no error of the record: the reading succeeds, reports the file once and
    // leaves the dark without an image.
    ASSERT_EQ(b.ReadProcessing(r, 0, 0, "/anderswo/x.qim"), nullptr);
    ASSERT_EQ(q.errors.size(), 1u);
    EXPECT_NE(q.errors[0].find("Die eingetragene Master-Dark Datei konnte nicht gefunden werden!"),
              std::string::npos)
        << q.errors[0];
    EXPECT_FALSE(b.Masters().dark.HasImage());
}

// The recorded path is no longer valid, but a file of the same name lies in the directory of the
// record. The reader must find it there without a question and take over the new path.
TEST(ProcessingRecord, MasterFileFoundBesideTheRecord)
{
    FullDocument a(true);
    const std::vector<uint8_t> bytes = Written(a.doc);
    const std::string dir = TestTempPath("proc_moved");
    std::filesystem::create_directories(dir);
    const std::string moved = dir + "/" + std::filesystem::path(a.darkPath).filename().string();
    std::filesystem::rename(a.darkPath, moved);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ScriptedImageQuestions q;
    ImageDocument b(q);
    // The record's own path tells the reader which directory to search; the file sitzung.qim
    // itself need not exist.
    ASSERT_EQ(b.ReadProcessing(r, 0, 0, (dir + "/sitzung.qim").c_str()), nullptr);
    EXPECT_TRUE(q.errors.empty());
    EXPECT_EQ(b.Masters().dark.path, moved);
    EXPECT_TRUE(SameBits(b.Masters().dark.image, a.doc.Masters().dark.image));
}

// A record that takes its image from a data set of the file: a matrix of
// numbers becomes the window's own image; a matrix of complex values (an FFT
// kept as a set) cannot be read as one, and the reader says so instead of
// showing no image without a word.
TEST(ProcessingRecord, ImageOfADataSetIsTakenOrRefused)
{
    for (const bool complex : {false, true}) {
        DataSetStore store;
        ASSERT_TRUE(store.InsertSets(0, 1));
        QuelmoData& set = *store.GetSet(0);
        const int32_t ext[2] = {6, 4};
        // The extents 6 and 4 match the lengths of X and Y below and give the 24 elements checked
        // at the end.
        set.Z.InitN(complex ? ArryElemType::Complex : ArryElemType::Double, 2, ext);
        set.X.Init1D(ArryElemType::Double, 6);
        set.Y.Init1D(ArryElemType::Double, 4);
        set.Set2D(false);
        ScriptedImageQuestions q;
        ImageDocument writer(q);
        // The writer has no image of its own; the index refers to set 0, whose record is added to
        // the same file next.
        writer.Source().dataSetIndex = 0;
        XtdMemFile w;
        w.InitForWriting(0, "");
        ASSERT_EQ(writer.WriteProcessing(w, false), nullptr);
        ASSERT_EQ(WriteSetRecord(w, store, 0), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
        const std::vector<uint8_t> bytes = Bytes(w);

        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        ScriptedImageQuestions q2;
        ImageDocument reader(q2);
        const char* error = reader.ReadProcessing(r, 0, 0, "");
        if (complex) {
            EXPECT_STREQ(error, "Das Bild konnte nicht geladen werden!");
            continue;
        }
        ASSERT_EQ(error, nullptr);
        ASSERT_NE(reader.GetImageArray(), nullptr);
        EXPECT_EQ(reader.GetImageArray()->ElemType(), ArryElemType::Double);
        EXPECT_EQ(reader.GetImageArray()->GetElemCount(), 24u);
        // After reading, the index no longer points to set 0, since the window now has the image
        // itself.
        EXPECT_EQ(reader.Source().dataSetIndex, -2);
    }
}

// Reads image and description without building a document. A record without an image must give the
// error text, not a silent empty result.
TEST(ProcessingRecord, ImageAloneSkipsTheMasters)
{
    FullDocument a(false);
    const std::vector<uint8_t> bytes = Written(a.doc);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ScriptedImageQuestions q;
    ImageDocument b(q);
    Arry image;
    std::string description;
    ASSERT_EQ(ReadProcessingImageOnly(r, 0, image, description), nullptr);
    EXPECT_TRUE(SameBits(image, a.doc.LocalImage()));
    EXPECT_EQ(description, "Messier 31, Summe");

    ScriptedImageQuestions q2;
    ImageDocument empty(q2);
    const std::vector<uint8_t> none = Written(empty);
    XtdMemFile r2;
    ASSERT_EQ(r2.AttachForeign(none.data(), none.size()), nullptr);
    EXPECT_STREQ(ReadProcessingImageOnly(r2, 0, image, description),
                 "Die Bildbearbeitung enthält kein lokales Bild!");
}

// With no description set, the text comes from the list entry at Master_Index, cut down to its
// file name: "/data/m31/light_007.fits" becomes "light_007.fits". The window title "Bild 3" is not
// used here.
TEST(ProcessingRecord, EmptyDescriptionIsWrittenAsGeneratedText)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.View().title = "Bild 3";
    doc.SetLocalImage(GreyDocImage(2, 2, 5), false);
    doc.List().SetEntry(0, "/data/m31/light_007.fits");
    doc.List().Master_Index = 0;
    doc.List().Is_Active = true;
    const std::vector<uint8_t> bytes = Written(doc);
    // The generated text goes into the record only; writing must not give the document a
    // description.
    EXPECT_EQ(doc.CurrentDescription(), "");
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(r.GetEntryKey(0, XdfString), 1);
    ImageDocument b(q);
    // The string comparison with null passes for null alone, and on a failure it prints the error
    // text instead of an address.
    ASSERT_STREQ(b.ReadProcessing(r, 0, 0, nullptr), nullptr);
    EXPECT_EQ(b.CurrentDescription(), "light_007.fits");
}

// A template that is not two-dimensional is left out of the record.
TEST(ProcessingRecord, AOneDimensionalTemplateIsNotWritten)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(GreyDocImage(2, 2, 5), false);
    doc.Distortion().Array().Init1D(ArryElemType::Double, 6);
    const std::vector<uint8_t> bytes = Written(doc);
    // A zero in this field stands for no template.
    EXPECT_EQ(GetI16LE(bytes.data() + HeadOffset(bytes) + 284), 0);
}

// A head cut below 336 bytes leaves the alignment settings alone; with the
// whole head they are taken and an older flag word is brought up to date.
TEST(ProcessingRecord, AlignStateOnlyFromAWholeHead)
{
    FullDocument a(false);
    a.doc.Alignment().manualAlignState[11] = 0x0101; // older: bit 8 set, bit 15 clear, bit 0 set
    std::vector<uint8_t> bytes = Written(a.doc);
    {
        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        ScriptedImageQuestions q;
        ImageDocument b(q);
        ASSERT_STREQ(b.ReadProcessing(r, 0, 0, nullptr), nullptr);
        // The full document wrote 0x8000 + 17 here; bringing the older settings up to date
        // replaces it with 1.
        EXPECT_EQ(b.Alignment().manualAlignState[17], 1);
        // From 0x0101, bits 0 and 8 are gone, bits 2 and 6 are set, and bit 15 now marks the word
        // as current.
        EXPECT_EQ(b.Alignment().manualAlignState[11], 0x8044);
        EXPECT_EQ(b.Alignment().manualAlignState[18], 0x8000 + 18); // bit 0 was set: kept
    }
    const size_t at = HeadOffset(bytes);
    // Changes the size word alone, and the remaining bytes stay in the file. The reader therefore
    // has to go by the stated size, not by what it finds behind it.
    PutU16LE(&bytes[at], 334);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ScriptedImageQuestions q;
    ImageDocument b(q);
    // A value that the record does not contain: it wrote 0x8003 for this element, so an unwanted
    // takeover would be seen.
    b.Alignment().manualAlignState[3] = 4711;
    ASSERT_STREQ(b.ReadProcessing(r, 0, 0, nullptr), nullptr);
    EXPECT_EQ(b.Alignment().manualAlignState[3], 4711);
    EXPECT_EQ(b.Alignment().manualAlignState[11], 0x817C); // a new window's
}

// One change to a valid head: value is written at offset, in little-endian order for 2 and 4
// bytes.
struct DamageCase {
    const char* name;
    size_t offset;  // in the head
    uint32_t value;
    int width;      // 1, 2 or 4 bytes
};

// GoogleTest finds this function through the argument type and prints the name; without it, the
// raw bytes of the struct would appear in messages.
static void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class ProcessingDamage : public ::testing::TestWithParam<DamageCase> {};

// Damages one field of a good record and reads it into a document that already has content. The
// reading must fail, and image, texts, dark, zoom and list must keep their old values, so the
// reader may not take over anything before the whole record has been accepted.
TEST_P(ProcessingDamage, LeavesTheDocumentAsItWas)
{
    const DamageCase& c = GetParam();
    FullDocument a(false);
    std::vector<uint8_t> bytes = Written(a.doc);
    uint8_t* h = bytes.data() + HeadOffset(bytes);
    if (c.width == 1)
        h[c.offset] = static_cast<uint8_t>(c.value);
    else if (c.width == 2)
        PutU16LE(h + c.offset, static_cast<uint16_t>(c.value));
    else
        PutU32LE(h + c.offset, c.value);

    ScriptedImageQuestions q;
    ImageDocument b(q);
    ImageList list;
    list.SetEntry(0, "/vorher/alt.fit");
    b.LendList(&list);
    // Size, pixels, texts and zoom differ from those in the record, so even a partial takeover is
    // noticed.
    b.SetLocalImage(GreyDocImage(4, 4, 77), false);
    b.SetDescription("vorher");
    b.Masters().dark.image = GreyDocImage(4, 4, 9);
    b.Masters().dark.path = "/vorher/dunkel.fit";
    b.View().zoom = 99;
    // Built separately, so that it cannot change along with the document's own image.
    const Arry before = GreyDocImage(4, 4, 77);

    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    // Any error text will do, since the cases fail at different checks.
    EXPECT_NE(b.ReadProcessing(r, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(SameBits(b.LocalImage(), before));
    EXPECT_EQ(b.CurrentDescription(), "vorher");
    EXPECT_TRUE(b.Masters().dark.HasImage());
    EXPECT_EQ(b.Masters().dark.path, "/vorher/dunkel.fit");
    EXPECT_EQ(b.View().zoom, 99);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Name(0), "/vorher/alt.fit");
}

// Offset 36 is the step of the first section range, 28 + 2 * 4. 0xFFFE in the 16-bit template mark
// reads as -2. 0x7FFFFFFF is the largest 32-bit index, where adding one would overflow. kAbsent is
// normal for ordinals that a short head does not reach, but in this whole head the reader must
// refuse it for the fields listed.
INSTANTIATE_TEST_SUITE_P(
    Head, ProcessingDamage,
    ::testing::Values(DamageCase{"ActiveSectionOutOfRange", 266, 9, 1},
                      DamageCase{"StorageFlagsLowBits", 264, 0x0003, 2},
                      DamageCase{"NegativeTemplateMark", 284, 0xFFFE, 2},
                      DamageCase{"ZeroSectionStep", 36, 0, 4},
                      DamageCase{"DataSetIndexAtTheLimit", 24, 0x7FFFFFFF, 4},
                      DamageCase{"ImageMarkedAbsent", 2, ProcessingHead::kAbsent, 2},
                      DamageCase{"DarkMarkedAbsent", 4, ProcessingHead::kAbsent, 2},
                      DamageCase{"ListMarkedAbsent", 6, ProcessingHead::kAbsent, 2},
                      DamageCase{"ChainMarkedAbsent", 14, ProcessingHead::kAbsent, 2},
                      DamageCase{"TextsMarkedOlderLayout", 12, ProcessingHead::kAbsent, 2}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
