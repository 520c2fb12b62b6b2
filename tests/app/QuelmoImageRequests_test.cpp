// Image requests of the command language through the client: IMAGE names or
// makes windows, plain-array matches and mappings need no window, and the
// rest reach the addressed image window's handler.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <string>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "calib/MasterImages.h"
#include "data/QuelmoData.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageScriptRequests.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/CmdImageRecords.h"
#include "script/CmdWindowRequests.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "shell/WindowKind.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

CmdPanelRequest Request(int32_t code, int64_t id)
{
    CmdPanelRequest r;
    r.code = CMD_CLIENT_IMAGEWIN;
    r.status = code;
    r.argA.value = id;
    return r;
}

struct ClientFixture {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    Quelmo* client = nullptr;
    ClientFixture()
    {
        app.InitMainWindow();
        client = app.Client();
    }
    int32_t Serve(CmdPanelRequest& r)
    {
        EXPECT_TRUE(client->ServePanelRequest(r));
        return r.status;
    }
    BitmapView* NewWindow(int32_t& id)
    {
        CmdPanelRequest r = Request(17, 0);
        r.argC.value = 2;
        id = Serve(r);
        DMDIChild* child = client->FindChildById(id);
        auto* frame = dynamic_cast<BitmapFrame*>(child);
        return frame ? frame->ImageView() : nullptr;
    }
    // Two grey images, width + 0 and width + 1 columns wide, saved to the
    // files through a window's SAVEIMG request.
    void SaveGreyFiles(const std::string names[2], int width, int height)
    {
        int32_t id = 0;
        BitmapView* view = NewWindow(id);
        ASSERT_NE(view, nullptr);
        for (int k = 0; k < 2; ++k) {
            view->Document().SetLocalImage(GreyImage(width + k, height, uint16_t(1000 * (k + 1))), false);
            view->Document().View().ownParams.format = 1;
            const int options[3] = {0, 0, 0};
            CmdPanelRequest save = Request(1025, id);
            save.argB.ref = names[k].c_str();
            save.argC.ref = const_cast<int*>(options);
            ASSERT_GT(Serve(save), 0) << names[k];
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
        ImageWindowPort& port = Port(id);
        const DocumentImageForm form{name, 0, static_cast<uint32_t>(flags)};
        return CmdDocumentCall(port, [&] { return port.OpenDocumentImage(form); });
    }
};

}  // namespace

TEST(RouteImageRequest, ImageNamesOrMakesWindowsAndUnknownIdsAnswerNothing)
{
    ClientFixture f;
    const size_t before = f.client->Children().size();
    CmdPanelRequest named = Request(17, 0);
    named.argB.value = 4;
    named.argC.value = 1;
    EXPECT_EQ(f.Serve(named), 20306);
    EXPECT_EQ(f.client->Children().size(), before) << "naming opens nothing";

    int32_t id = 0;
    BitmapView* view = f.NewWindow(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(id, f.client->Counter(WK_IMAGE));

    for (int64_t unknown : {int64_t(20306), int64_t(5), int64_t(id) + 4000}) {
        CmdPanelRequest r = Request(1038, unknown);
        EXPECT_EQ(f.Serve(r), 0);
        EXPECT_EQ(r.argA.value, 0);
    }
    // Codes of other window kinds answer 0.
    CmdPanelRequest other = Request(1018, id);
    EXPECT_EQ(f.Serve(other), 0);
}

TEST(RouteImageRequest, DirtyMarkFileNameAndZoom)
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
        uint32_t word;
        int zoom;
    };
    for (const ZoomCase c : {ZoomCase{1, 2}, ZoomCase{0xFFFFFFFFu, 0x8000}, ZoomCase{65536, 256}}) {
        int32_t values[5] = {-1, -1, -1, -1, int32_t(c.word)};
        CmdPanelRequest zoom = Request(1030, id);
        zoom.argB.ref = values;
        EXPECT_EQ(f.Serve(zoom), 1);
        EXPECT_EQ(view->Zoom(), c.zoom) << c.word;
    }
}

TEST(RouteImageRequest, CopyToASecondWindowOnlyWhenItIsAnImageWindow)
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

TEST(RouteImageRequest, DimGetDataAndStarsOnARealWindow)
{
    ClientFixture f;
    int32_t id = 0;
    BitmapView* view = f.NewWindow(id);
    ASSERT_NE(view, nullptr);
    double dim[4] = {12, 10, 0, 0};
    const uint64_t grey = uint64_t(0xBF8D) << 48 | 0x00C800C800C8u;
    std::memcpy(&dim[2], &grey, 8);
    CmdPanelRequest d = Request(1037, id);
    d.argB.ref = dim;
    EXPECT_EQ(f.Serve(d), 0);
    ASSERT_EQ(view->Document().LocalImage().GetDimSize(0), 12u);

    // Shared pixels: a write through the array reaches the window.
    Arry shared;
    int32_t which[2] = {kDataShared | kDataRaw, 0};
    CmdPanelRequest g = Request(1035, id);
    g.argB.ref = &shared;
    g.argC.ref = which;
    EXPECT_EQ(f.Serve(g), 1);
    const uint32_t at[2] = {3, 4};
    const uint64_t white = uint64_t(0xBF8D) << 48 | 0xFFFFFFFFFFFFu;
    std::memcpy(shared.ElemAddress(at, 1), &white, 8);
    uint64_t bits = 0;
    std::memcpy(&bits, view->Document().LocalImage().ElemAddress(at, 1), 8);
    EXPECT_EQ(bits, white);

    // Stars painted and found again through the requests.
    Arry table;
    const int32_t extents[2] = {17, 1};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    double dimBig[4] = {64, 48, 0, 0};
    std::memcpy(&dimBig[2], &grey, 8);
    CmdPanelRequest big = Request(1037, id);
    big.argB.ref = dimBig;
    f.Serve(big);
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
    double addParams[3] = {0, 1, 2};
    CmdPanelRequest add = Request(1040, id);
    add.argB.ref = &table;
    add.argC.ref = addParams;
    EXPECT_EQ(f.Serve(add), 1);
    Arry found;
    double findParams[8] = {0x80, 1000000, 1, 8, 2, 0, 2, 0};
    CmdPanelRequest find = Request(1039, id);
    find.argB.ref = &found;
    find.argC.ref = findParams;
    EXPECT_EQ(f.Serve(find), 1);
    ASSERT_EQ(found.Rank(), 2);
    ASSERT_EQ(found.GetDimSize(1), 1u);
    const uint32_t x[2] = {0, 0}, y[2] = {1, 0};
    EXPECT_NEAR(*reinterpret_cast<const double*>(found.ElemAddress(x, 1)), 30.0, 0.05);
    EXPECT_NEAR(*reinterpret_cast<const double*>(found.ElemAddress(y, 1)), 20.0, 0.05);

    // A data set's image copied in: the answer stays 0.
    QuelmoData set;
    set.Z = GreyImage(7, 5, 300);
    CmdPanelRequest copySet = Request(1033, id);
    copySet.argB.ref = &set;
    copySet.argC.value = 0;
    EXPECT_EQ(f.Serve(copySet), 0);
    EXPECT_EQ(view->Document().LocalImage().GetDimSize(0), 7u);
    EXPECT_FALSE(view->Document().LocalImage().SharesBuffer(set.Z)) << "a copy";

    // Without master stars the window's match fails; without a window two
    // tables match.
    Arry result;
    CmdMatchStarsBlock block;
    block.reference = &found;
    block.result = &result;
    CmdPanelRequest match = Request(1041, id);
    match.argC.ref = &block;
    EXPECT_EQ(f.Serve(match), 0);
}

TEST(RouteImageRequest, OpenImgReplacesAddsOrKeepsLocally)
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
    double info[3] = {51, 2, 0};
    std::string text;
    CmdPanelRequest size = Request(1016, other);
    size.argB.ref = &text;
    size.argC.ref = info;
    EXPECT_EQ(f.Serve(size), 1);
    EXPECT_EQ(info[2], 21.0);
    EXPECT_EQ(doc.List().GetEntry(1).Width, 21);
    EXPECT_EQ(doc.List().GetEntry(1).Height, 10);

    // GETDATA of list entries by their position, read from their files.
    for (int32_t index : {1, 2, 3}) {
        Arry entry;
        int32_t which[2] = {3 | kDataRaw, index};
        CmdPanelRequest g = Request(1035, other);
        g.argB.ref = &entry;
        g.argC.ref = which;
        EXPECT_EQ(f.Serve(g), index <= 2 ? 1 : 0) << index;
        if (index <= 2) {
            EXPECT_EQ(entry.GetDimSize(0), uint32_t(19 + index));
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

TEST(RouteImageRequest, OpenImgWithAWildcardAsksThroughTheFileDialog)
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

}  // namespace ORV_UNITY_ID
