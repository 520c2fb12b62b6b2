/*
 * Sends arrays, curves and text through the real Qt clipboard and reads them back with the paste
 * functions of the data layer. A block on the clipboard is a 24-byte header followed by the array
 * stream, with little-endian numbers: the format index at offset 0, the stream's length at 4 and
 * the window handle at 12. The tests build or alter such blocks by hand to see which format is
 * pasted and which block is refused. Calls that return a text report an error by it and success by
 * null.
 */
#include "platform/QtClipboardPort.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/ClipboardTexts.h"
#include "data/ClipboardTransfer.h"
#include "data/XtdClipbdFile.h"

namespace ORV_UNITY_ID {

namespace {

// A null array gives an empty list, so a missing result fails the comparison instead of crashing
// the test.
std::vector<double> Values(const Arry* a)
{
    std::vector<double> v;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        v.push_back(a->GetDouble1D(i));
    return v;
}

// Pasted arrays belong to the caller, which frees them here. out must have three entries; unused
// ones are null, which delete accepts, and clearing them allows a second paste.
void Drop(Arry* out[3])
{
    for (int i = 0; i < 3; ++i) {
        delete out[i];
        out[i] = nullptr;
    }
}

// Both ends are included: Ramp(4, 1, 4) holds 1, 2, 3, 4.
Arry Ramp(uint32_t n, double first, double last)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(first, last);
    return a;
}

// Puts x and y on the clipboard as one block titled Spektrum, with text beside it unless text is
// null. The arrays and the stream end with this call, so a later paste can rely only on the
// clipboard.
const char* CopyDataSet(QtClipboardPort& port, int32_t format, const char* text)
{
    Arry x = Ramp(4, 1, 4);
    Arry y = Ramp(4, -1, -4);
    const Arry* arrays[3] = {&x, &y, nullptr};
    XtdClipbdFile stream;
    if (const char* error = stream.WriteArrays(arrays, 2, 0, "Spektrum", 0))
        return error;
    return stream.PutOnClipboard(port, text, format);
}

class QtClipboard : public testing::Test {
protected:
    // The clipboard outlives each test, so what the last one left there is removed first.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    // Declared before port, which holds its address: it is built first and destroyed last.
    QWidget window;
    QtClipboardPort port{&window};
};

}  // namespace

TEST_F(QtClipboard, DataSetPastesBackEqualWithTextBeside)
{
    ASSERT_EQ(CopyDataSet(port, ClipDataSet, "1\t-1"), nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("application/x-qt-windows-mime;value=\"Quelmo-Datensatz\""));
    EXPECT_EQ(data->text(), QString("1\t-1"));
    QByteArray block = data->data(QtClipboardPort::MimeType("Quelmo-Datensatz"));
    // Makes sure the header is there before offsets 0 and 12 are read.
    ASSERT_GE(block.size(), 24);
    EXPECT_EQ(GetU32LE(reinterpret_cast<const uint8_t*>(block.constData())), 11u);
    EXPECT_EQ(GetU32LE(reinterpret_cast<const uint8_t*>(block.constData()) + 12), port.WindowHandle());

    Arry* out[3] = {nullptr, nullptr, nullptr};
    std::string title;
    ASSERT_EQ(PasteArrays(port, out, -1, &title), nullptr);
    EXPECT_EQ(title, "Spektrum");
    EXPECT_EQ(Values(out[0]), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Values(out[1]), (std::vector<double>{-1, -2, -3, -4}));
    Drop(out);

    XtdClipbdFile reader(port, ClipDataSet);
    NewStr text;
    ASSERT_TRUE(reader.GetText(text));
    EXPECT_STREQ(text.Text(), "1\t-1");
    // Let go before PasteClipboardText goes to the same port on its own.
    reader.Release();
    ASSERT_EQ(PasteClipboardText(port, text), nullptr);
    EXPECT_STREQ(text.Text(), "1\t-1");
}

TEST_F(QtClipboard, LowerFormatIndexWinsAndFormatsStayBesideEachOther)
{
    Arry single = Ramp(3, 7, 9);
    XtdClipbdFile array;
    ASSERT_EQ(array.WriteArray(single, 0, 0), nullptr);
    ASSERT_EQ(array.PutOnClipboard(port, nullptr, ClipArray), nullptr);
    EXPECT_EQ(GetPastableClipFormat(port), ClipArray);

    // A curve block added beside the array without emptying the clipboard.
    ASSERT_TRUE(port.Open());
    std::vector<uint8_t> curve;
    {
        XtdClipbdFile stream;
        // One array serves as both x and y, and its values 5 and 6 differ from the 7 to 9 of the
        // single array, so the paste shows which block it came from.
        Arry x = Ramp(2, 5, 6);
        const Arry* arrays[3] = {&x, &x, nullptr};
        ASSERT_EQ(stream.WriteArrays(arrays, 2, 0, "Kurve", 0), nullptr);
        ASSERT_EQ(stream.Close(true), nullptr);
        // resize fills with zeros, so header fields not set below, such as the window handle, stay
        // 0.
        curve.resize(24 + stream.DataLength());
        PutU32LE(&curve[0], ClipCurve);
        PutU32LE(&curve[4], static_cast<uint32_t>(stream.DataLength()));
        std::copy(stream.Bytes(), stream.Bytes() + stream.DataLength(), curve.begin() + 24);
    }
    ASSERT_TRUE(port.SetData("Quelmo-Kurve", curve.data(), curve.size()));
    port.Close();
    EXPECT_TRUE(port.HasData("Quelmo-Array"));
    // Both blocks are present now, and the curve is chosen although the array was there first.
    EXPECT_EQ(GetPastableClipFormat(port), ClipCurve);
    Arry* out[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(PasteArrays(port, out, -1, nullptr), nullptr);
    EXPECT_EQ(Values(out[0]), (std::vector<double>{5, 6}));
    Drop(out);
}

TEST_F(QtClipboard, BlockStatingMoreThanReceivedIsRefused)
{
    ASSERT_EQ(CopyDataSet(port, ClipDataSet, nullptr), nullptr);
    QByteArray block = QGuiApplication::clipboard()->mimeData()->data(QtClipboardPort::MimeType("Quelmo-Datensatz"));
    // block.size() counts the 24 header bytes as well, so the length stated is 24 bytes more than
    // what follows the header.
    PutU32LE(reinterpret_cast<uint8_t*>(block.data()) + 4, static_cast<uint32_t>(block.size()));
    auto* data = new QMimeData;
    data->setData(QtClipboardPort::MimeType("Quelmo-Datensatz"), block);
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);

    XtdClipbdFile reader(port, ClipDataSet);
    // The same bad block gives a different text on each of the three ways to read it, and
    // PasteArrays leaves out untouched.
    EXPECT_STREQ(reader.CheckOpen(), kClipBusyText);
    Arry* out[3] = {nullptr, nullptr, nullptr};
    EXPECT_STREQ(PasteArrays(port, out, -1, nullptr), kClipNoDataText);
    EXPECT_EQ(out[0], nullptr);
    uint8_t buffer[8];
    EXPECT_STREQ(ReadClipboardBlock(port, buffer, 8, nullptr, ClipDataSet), kClipAccessFailedText);
}

}  // namespace ORV_UNITY_ID
