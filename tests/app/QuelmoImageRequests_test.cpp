// The image built-ins on the real client: IMAGE names or makes windows
// through the client's opener, the image built-ins reach the real window's
// port through the client's registry, and the document requests that still
// come as requests reach the addressed window through the client.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <memory>
#include <string>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "calib/MasterImages.h"
#include "data/QuelmoData.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageScriptRequests.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/CmdEvalProgram.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/CmdHost.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "shell/WindowKind.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A program's host as the command window is for the image built-ins: the
// client's ports, and no request served.
class ClientProgramHost : public CmdHost {
public:
    explicit ClientProgramHost(Quelmo& client) : client_(client) {}
    CmdPorts Ports() override
    {
        auto* ports = dynamic_cast<CmdClient*>(client_.findChild<QObject*>(kCmdClientObjectName));
        return ports ? ports->ScriptPorts() : CmdPorts{};
    }


private:
    Quelmo& client_;
};

struct ClientFixture {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    Quelmo* client = nullptr;
    std::unique_ptr<ClientProgramHost> host;
    ClientFixture()
    {
        app.InitMainWindow();
        client = app.Client();
        host = std::make_unique<ClientProgramHost>(*client);
    }
    ~ClientFixture() { CmdClearAll(); }
    // The program's value, run with the image window id bound to W.
    CmdProgramValue Run(const std::string& program, int32_t id = 0)
    {
        const int32_t row = CmdDeclareVariable("W", CmdValueKind::ImageWindow);
        CmdSymbolTable::Global().Row(row).value.SetHandle(CmdValueKind::ImageWindow, id);
        return CmdEvalProgram(program.c_str(), nullptr, host.get());
    }
    double Number(const std::string& program, int32_t id)
    {
        const CmdProgramValue v = Run(program, id);
        EXPECT_EQ(v.error, "") << program;
        return v.number;
    }
    BitmapView* NewWindow(int32_t& id)
    {
        const CmdProgramValue v = Run("IMAGE()");
        EXPECT_EQ(v.error, "");
        id = v.handleNumber;
        DMDIChild* child = client->FindChildById(id);
        auto* frame = dynamic_cast<BitmapFrame*>(child);
        return frame ? frame->ImageView() : nullptr;
    }
    ImageWindowPort* PortOf(int32_t id) { return client->Windows()->ImageWindow(id).port; }
    // Two grey images, width + 0 and width + 1 columns wide, saved to the
    // files through a window's SAVEIMG.
    void SaveGreyFiles(const std::string names[2], int width, int height)
    {
        int32_t id = 0;
        BitmapView* view = NewWindow(id);
        ASSERT_NE(view, nullptr);
        for (int k = 0; k < 2; ++k) {
            view->Document().SetLocalImage(GreyImage(width + k, height, uint16_t(1000 * (k + 1))), false);
            view->Document().View().ownParams.format = 1;
            ASSERT_GT(Number("W.SAVEIMG(\"" + names[k] + "\")", id), 0) << names[k];
        }
    }
    // The document port of image window id, as the built-ins reach it.
    ImageWindowPort& Port(int32_t id)
    {
        ImageWindowPort* port = client->Windows()->ImageWindow(id).port;
        EXPECT_NE(port, nullptr) << id;
        return *port;
    }
    // OPENIMG without a frame number.
    int32_t OpenImg(int32_t id, const std::string& name, int32_t flags)
    {
        return static_cast<int32_t>(Number("W.OPENIMG(\"" + name + "\", 0, " + std::to_string(flags) + ")", id));
    }
};

}  // namespace

TEST(ImageBuiltinsOnTheClient, ImageNamesOrMakesWindowsAndUnknownIdsAnswerNothing)
{
    ClientFixture f;
    const size_t before = f.client->Children().size();
    EXPECT_EQ(f.Run("IMAGE(4)").handleNumber, 20306);
    EXPECT_EQ(f.client->Children().size(), before) << "naming opens nothing";

    int32_t id = 0;
    BitmapView* view = f.NewWindow(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(id, f.client->Counter(WK_IMAGE));

    for (int64_t unknown : {int64_t(20306), int64_t(5), int64_t(id) + 4000}) {
        EXPECT_EQ(f.Number("W.GETINFO(51, 0)", int32_t(unknown)), 0);
        EXPECT_TRUE(f.Run("W.FINDSTARS()", int32_t(unknown)).values.empty());
    }
}

TEST(ImageBuiltinsOnTheClient, DirtyMarkFileNameAndZoom)
{
    ClientFixture f;
    int32_t id = 0;
    BitmapView* view = f.NewWindow(id);
    ASSERT_NE(view, nullptr);
    view->Document().SetLocalImage(GreyImage(40, 30, 1000), false);

    ImageWindowPort& port = f.Port(id);
    port.SetModified(true);
    EXPECT_TRUE(port.IsModified());

    EXPECT_EQ(port.SetDocumentFileName("/tmp/mond.bvw"), 1);
    std::string name;
    EXPECT_EQ(port.DocumentFileName(name), 0) << "not opened from or saved to the file";
    EXPECT_EQ(name, "/tmp/mond.bvw");

    struct ZoomCase {
        const char* factor;  // the zoom word is factor * 65536
        int zoom;
    };
    for (const ZoomCase c : {ZoomCase{"1 / 65536", 2}, ZoomCase{"70000", 0x8000}, ZoomCase{"1", 256}}) {
        EXPECT_EQ(f.Number(std::string("VIEW(W, , , , , ") + c.factor + ")", id), 1);
        EXPECT_EQ(view->Zoom(), c.zoom) << c.factor;
    }
}

TEST(ImageBuiltinsOnTheClient, CopyToASecondWindowOnlyWhenItIsAnImageWindow)
{
    ClientFixture f;
    int32_t a = 0, b = 0;
    BitmapView* source = f.NewWindow(a);
    BitmapView* target = f.NewWindow(b);
    ASSERT_TRUE(source && target);
    source->Document().SetLocalImage(GreyImage(8, 6, 500), false);
    source->Document().SetDescription("Quelle");

    // COPY into a window finds the target among the image windows only.
    EXPECT_EQ(f.client->Windows()->ImageWindow(b + 100).port, nullptr);
    EXPECT_TRUE(target->Document().CurrentDescription().empty()) << "nothing copied";

    EXPECT_TRUE(f.Port(b).TakeStateFrom(f.Port(a)));
    EXPECT_EQ(target->Document().CurrentDescription(), "Quelle");
    EXPECT_EQ(target->Document().LocalImage().GetDimSize(0), 8u);
}

TEST(ImageBuiltinsOnTheClient, DimGetDataAndStarsOnARealWindow)
{
    ClientFixture f;
    int32_t id = 0;
    BitmapView* view = f.NewWindow(id);
    ASSERT_NE(view, nullptr);
    ImageWindowPort* port = f.PortOf(id);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(f.Number("DIM(W, 12, 10)", id), 0);
    ASSERT_EQ(view->Document().LocalImage().GetDimSize(0), 12u);
    ASSERT_EQ(view->Document().LocalImage().GetDimSize(1), 10u);
    EXPECT_EQ(f.Run("DIM(W, 0, 10)", id).error, "Ungültige Bildgröße");

    // Shared pixels: a write through the array reaches the window.
    Arry shared;
    EXPECT_TRUE(port->GetData(shared, kDataShared | kDataRaw, 0));
    const uint32_t at[2] = {3, 4};
    const uint64_t white = uint64_t(0xBF8D) << 48 | 0xFFFFFFFFFFFFu;
    std::memcpy(shared.ElemAddress(at, 1), &white, 8);
    uint64_t bits = 0;
    std::memcpy(&bits, view->Document().LocalImage().ElemAddress(at, 1), 8);
    EXPECT_EQ(bits, white);

    // Stars painted into a grey image and found again by the program.
    NewImageForm grey{64, 48, 0, 0};
    const uint64_t greyBits = uint64_t(0xBF8D) << 48 | 0x00C800C800C8u;
    std::memcpy(&grey.fill, &greyBits, 8);
    port->NewImage(grey);
    Arry table;
    const int32_t extents[2] = {17, 1};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    const double row[4] = {30.0, 20.0, 20000.0, 4.0};
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t index[2] = {c, 0};
        std::memcpy(table.ElemAddress(index, 1), &row[c], 8);
    }
    for (uint32_t c = 7; c < 14; c += 5) {
        const uint32_t index[2] = {c, 0}, fwhm[2] = {c + 1, 0};
        std::memcpy(table.ElemAddress(index, 1), &row[2], 8);
        std::memcpy(table.ElemAddress(fwhm, 1), &row[3], 8);
    }
    port->AddStars(table, StarPainting{});
    const CmdProgramValue found = f.Run("W.FINDSTARS(0x80)", id);
    ASSERT_EQ(found.error, "");
    ASSERT_EQ(found.counts, (std::vector<int32_t>{17, 1}));
    EXPECT_NEAR(found.values[0], 30.0, 0.05);
    EXPECT_NEAR(found.values[1], 20.0, 0.05);

    // A data set's image copied in.
    QuelmoData set;
    set.Z = GreyImage(7, 5, 300);
    port->TakeDataSetImage(set);
    EXPECT_EQ(view->Document().LocalImage().GetDimSize(0), 7u);
    EXPECT_FALSE(view->Document().LocalImage().SharesBuffer(set.Z)) << "a copy";

    // Without master stars the window's match fails and answers an empty
    // transform.
    const CmdProgramValue match = f.Run("W.MATCHSTARS(MATRIX(17, VECTOR(30, 20)))", id);
    ASSERT_EQ(match.error, "");
    EXPECT_TRUE(match.values.empty());
}

TEST(ImageBuiltinsOnTheClient, OpenImgReplacesAddsOrKeepsLocally)
{
    ClientFixture f;
    const std::string dir = testing::TempDir();
    const std::string names[2] = {dir + "/openimg_a.png", dir + "/openimg_b.png"};
    f.SaveGreyFiles(names, 20, 10);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    int32_t other = 0;
    BitmapView* target = f.NewWindow(other);
    ASSERT_NE(target, nullptr);
    const auto open = [&](const std::string& name, int32_t flags) { return f.OpenImg(other, name, flags); };
    ImageDocument& doc = target->Document();
    EXPECT_EQ(open(names[0], 0), 1);
    EXPECT_EQ(doc.List().Count(), 1);
    EXPECT_TRUE(doc.IsImageListActive());
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 20u);

    EXPECT_EQ(open(names[1], 1), 1) << "added to the list";
    EXPECT_EQ(doc.List().Count(), 2);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 20u) << "the master stays shown";

    // The size of the added entry, not known yet, is read once and stored.
    ASSERT_EQ(doc.List().GetEntry(1).Width, 0);
    EXPECT_EQ(f.Number("W.GETINFO(51, 2)", other), 21.0);
    EXPECT_EQ(doc.List().GetEntry(1).Width, 21);
    EXPECT_EQ(doc.List().GetEntry(1).Height, 10);

    // GETDATA of list entries by their position, read from their files.
    for (int32_t index : {1, 2, 3}) {
        const CmdProgramValue entry =
            f.Run("W.GETDATA(" + std::to_string(3 | kDataRaw) + ", " + std::to_string(index) + ")", other);
        ASSERT_EQ(entry.error, "") << index;
        if (index <= 2) {
            ASSERT_FALSE(entry.counts.empty()) << index;
            EXPECT_EQ(entry.counts[0], 19 + index);
        } else {
            EXPECT_TRUE(entry.values.empty());
        }
    }

    int32_t third = 0;
    BitmapView* local = f.NewWindow(third);
    ASSERT_NE(local, nullptr);
    other = third;
    EXPECT_EQ(open(names[1], 2), 1);
    EXPECT_FALSE(local->Document().IsImageListActive()) << "one entry kept as the local image";
    EXPECT_EQ(local->Document().LocalImage().GetDimSize(0), 21u);
    EXPECT_EQ(open(dir + "/openimg_missing.png", 0), 0);
}

TEST(ImageBuiltinsOnTheClient, OpenImgWithAWildcardAsksThroughTheFileDialog)
{
    ClientFixture f;
    const std::string dir = testing::TempDir();
    const std::string names[2] = {dir + "/openimg_dialog_a.png", dir + "/openimg_dialog_b.png"};
    f.SaveGreyFiles(names, 30, 12);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    int32_t other = 0;
    BitmapView* target = f.NewWindow(other);
    ASSERT_NE(target, nullptr);
    ImageDocument& doc = target->Document();
    doc.SetDescription("alt");
    const auto open = [&](const std::string& name, int32_t flags) { return f.OpenImg(other, name, flags); };
    const auto lastCaption = [&] {
        return f.prompts.FileQuestions().empty() ? std::string() : f.prompts.FileQuestions().back().question.caption;
    };

    // A wildcard replaces the list with the files chosen.
    f.prompts.QueueFiles({names[0]});
    EXPECT_EQ(open(dir + "/openimg_dialog_*.png", 0), 1);
    EXPECT_EQ(lastCaption(), "Bilder auswählen");
    EXPECT_EQ(doc.List().Count(), 1);
    EXPECT_TRUE(doc.IsImageListActive());
    EXPECT_TRUE(doc.CurrentDescription().empty()) << "the description is cleared";
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 30u);

    // An empty name with the add flag asks for more files.
    f.prompts.QueueFiles({names[1]});
    EXPECT_EQ(open("", 1), 1);
    EXPECT_EQ(lastCaption(), "Weitere Bilder auswählen (*.bmp)");
    EXPECT_EQ(doc.List().Count(), 2);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 30u) << "the master stays shown";

    // No file chosen: the request fails and the list stays.
    const size_t asked = f.prompts.FileQuestions().size();
    EXPECT_EQ(open("?", 1), 0);
    f.Port(other).SetModified(false);
    EXPECT_EQ(open("*", 0), 0);
    EXPECT_EQ(f.prompts.FileQuestions().size(), asked + 2);
    EXPECT_EQ(doc.List().Count(), 2);
}

TEST(ImageBuiltinsOnTheClient, ArraysAloneAreMappedAndMatchedByTheClient)
{
    ClientFixture f;
    // A 2-D array kept at its size through the identity placement.
    std::string values;
    for (int i = 0; i < 24; ++i)
        values += ", " + std::to_string(1000 + 10 * i);
    const CmdProgramValue mapped = f.Run("MAPIMAGE(MATRIX(6" + values + "), VECTOR(0, 0, 1, 0), 0, 1)");
    ASSERT_EQ(mapped.error, "");
    EXPECT_EQ(mapped.counts, (std::vector<int32_t>{6, 4}));
    // Tables without stars do not match: an empty transform, and no window
    // was asked.
    const size_t before = f.client->Children().size();
    const CmdProgramValue matched = f.Run("MATCHSTARS(MATRIX(17, VECTOR(17)), MATRIX(17, VECTOR(17)))");
    ASSERT_EQ(matched.error, "");
    EXPECT_TRUE(matched.values.empty());
    EXPECT_EQ(f.client->Children().size(), before);
    EXPECT_TRUE(f.prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
