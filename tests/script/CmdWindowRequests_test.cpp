// The requests a program's run hands on to the command window: none goes on
// to the client, the refusal without its file data, message boxes and
// dialogs whose cancel stops the run, the input of
// at most ten numbers, the file dialogs on the client's file data, and a
// command file that talks with the user from start to end.
#include "script/CmdWindowRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/FileQuestions.h"
#include "data/XFileData.h"
#include "script/CmdDocument.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// Plays the user in front of the client's file dialogs. It records the flags and caption it was
// asked with and answers with the preset files; an empty list counts as a cancel.
class Questions : public FileQuestions {
public:
    std::vector<std::string> files;
    uint32_t flagsSeen = 0;
    std::string captionSeen;
    int SaveConflict(int, const char*) override { return kOverwriteButton; }
    bool AskYesNo(const char*, const char*) override { return true; }
    void FileError(const char*, const char*, const char*) override {}
    void ShowError(const char*, const char*) override {}
    bool ChooseFiles(const XFileData& data, bool, const char* caption, std::vector<std::string>& out,
                     int&) override
    {
        // The base flags are masked out, so the tests compare just the bits that the command's
        // options decide.
        flagsSeen = data.DialogFlags() & ~XFileData::kDialogBaseFlags;
        captionSeen = caption;
        out = files;
        return !files.empty();
    }
};

// Answers each dialog from preset fields and records what it was asked. The tests steer it through
// boxAnswer for message boxes, inputOk for inputs, and fileData, whose null means a client without
// file data.
class FakeServices : public CmdWindowServices {
public:
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, bool>> boxes;
    int32_t boxAnswer = 1;
    bool inputOk = true;
    CmdNumberInput numbers;
    double typedNumber = 42;
    std::string typedText = "Andromeda";
    XFileData* fileData = nullptr;

    int32_t MessageBox(const std::string& text, const std::string&, int32_t, bool owned) override
    {
        boxes.emplace_back(text, owned);
        return boxAnswer;
    }
    // The fields hold pointers to the caller's doubles, so a confirmed input writes straight into
    // them, while a cancelled one leaves them as they were. The copy in numbers lets a test look
    // at labels and flags afterwards.
    bool InputNumbers(const CmdNumberInput& input) override
    {
        numbers = input;
        if (inputOk)
            for (const CmdNumberField& f : input.fields)
                *f.value = typedNumber;
        return inputOk;
    }
    bool InputText(const CmdInputTexts&, std::string& value) override
    {
        if (inputOk)
            value = typedText;
        return inputOk;
    }
    bool InputArray(const CmdInputTexts&, Arry&) override { return inputOk; }
    bool InputSet(const CmdInputTexts&, int32_t) override { return inputOk; }
    int32_t WindowKindOffset(int32_t id) override { return id - 15302; }
    void ErrorBox(const std::string& text) override { errors.push_back(text); }
    XFileData* ClientFileData() override { return fileData; }
};

class Port : public CmdWindowPort {
public:
    explicit Port(FakeServices& s) : services(s) {}
    FakeServices& services;
    CmdDocument* document = nullptr;
    std::string out;
    // Output is appended, so one string holds everything a whole run printed.
    void WriteText(const std::string& text) override { out += text; }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void FileError(const std::string&, const std::string&) override {}
    // This override is what lets a document show dialogs; a plain CmdWindowPort has them refused.
    CmdWindowServices* Services() override { return &services; }
};

// Wires a document to the fake services, and the client's file data to the fake user. The order of
// the members matters: port refers to services and document is built on port, so each must be
// declared after what it uses, which also makes it go first on destruction.
class CmdWindowRequests : public testing::Test {
protected:
    CmdWindowRequests() : port(services), document(port)
    {
        port.document = &document;
        data.SetOwner(&questions);
        services.fileData = &data;
    }
    // The body runs before the members are destroyed, so document, port and services still exist
    // while the command state is cleared. Clearing keeps one test's script variables out of the
    // next.
    ~CmdWindowRequests() override { CmdClearAll(); }

    FakeServices services;
    Questions questions;
    XFileData data;
    Port port;
    CmdDocument document;
};

}  // namespace

// A document whose window has no dialogs serves none of them, with nothing
// asked or shown; the window-kind query goes to the window.
TEST_F(CmdWindowRequests, WithoutTheWindowsDialogsNothingIsServed)
{
    // The base port is used as it is, without the services that Port hands out.
    CmdWindowPort bare;
    CmdDocument alone(bare);
    std::string text = "alt";
    Arry array;
    // Each call is wrapped so that the loop can check them one by one for a throw. They share
    // text, whose old content must survive all the refusals.
    const std::vector<std::function<void()>> calls = {
        [&] { alone.MessageBox(CmdMessageBoxForm{"Weiter?", "", 0, 0}); },
        [&] { alone.InputNumbers(CmdInputForm{}, {}); },
        [&] { alone.InputText(CmdInputForm{}, text); },
        [&] { alone.InputArray(CmdInputForm{}, array); },
        [&] { alone.InputSet(CmdInputForm{}, 1); },
        [&] { alone.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Open, "", 0}, text); },
        [&] { alone.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Save, "", 0}, text); },
        [&] { alone.WindowKindOffset(15305); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), AnyError);
    EXPECT_EQ(text, "alt");
    EXPECT_FALSE(alone.IsStopped());
    // The same query through the fixture's document reaches the fake services, where 15305 - 15302
    // gives 3.
    EXPECT_EQ(document.WindowKindOffset(15305), 3);
    EXPECT_TRUE(services.errors.empty());
    EXPECT_TRUE(services.boxes.empty());
    EXPECT_TRUE(questions.captionSeen.empty());
}

TEST_F(CmdWindowRequests, WithoutTheClientsFileDataTheBoxSaysSoAndTheAnswerIsZero)
{
    services.fileData = nullptr;
    std::string name = "a.dat";
    // Here the services exist and just the file data is missing, so the answer is an error box and
    // 0 instead of an exception. Status 1 is a value with which a cancelled open dialog keeps the
    // run going, as the table in the next test shows.
    EXPECT_EQ(document.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Open, "", 1}, name), 0);
    EXPECT_EQ(services.errors.back(), kCmdNotAvailable);
    EXPECT_FALSE(document.IsStopped());
}

TEST_F(CmdWindowRequests, CancelStopsTheRunUnlessTheCallerKeepsIt)
{
    enum Kind { kMsgBox, kInputText, kInputNumbers, kInputSet, kOpenDlg, kSaveDlg };
    struct Case {
        Kind kind;
        int32_t status;
        bool stops;
    };
    // The status decides whether a cancel stops the run. For message boxes and file dialogs the
    // odd values here keep it going and the even ones stop it, so a save dialog with 2 still
    // stops. For the inputs 0 stops, and the other values tried, 2 and 4, do not.
    const Case cases[] = {
        {kMsgBox, 0, true},       {kMsgBox, 2, true},        {kMsgBox, 1, false},
        {kMsgBox, 3, false},      {kInputText, 0, true},     {kInputText, 4, false},
        {kInputNumbers, 0, true}, {kInputNumbers, 2, false}, {kInputSet, 0, true},
        {kOpenDlg, 0, true},      {kOpenDlg, 1, false},      {kSaveDlg, 2, true},
    };
    // These two presets cancel the message box and the inputs; the file dialogs are cancelled by
    // the empty files list in questions.
    services.boxAnswer = 2;
    services.inputOk = false;
    std::string current = "alt";
    std::string path = "alt";
    double value = 1;
    const std::vector<double*> values{&value};
    for (const Case& c : cases) {
        // A stop stays with its document, so each case gets a fresh one; otherwise an earlier
        // cancel would be counted for a later case.
        CmdDocument fresh(port);
        port.document = &fresh;
        const CmdInputForm input{"Text", "Titel", {"Wert:"}, c.status};
        // No dialog answers -1, so a case that failed to set the status would show.
        int32_t status = -1;
        switch (c.kind) {
        case kMsgBox: status = fresh.MessageBox(CmdMessageBoxForm{"Weiter?", "", 0, c.status}); break;
        case kInputText: status = fresh.InputText(input, current); break;
        case kInputNumbers: status = fresh.InputNumbers(input, values); break;
        case kInputSet: status = fresh.InputSet(input, 1); break;
        case kOpenDlg:
            status = fresh.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Open, "", c.status}, path);
            break;
        case kSaveDlg:
            status = fresh.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Save, "", c.status}, path);
            break;
        }
        // A message box reports the cancel button itself, 2, while the inputs and file dialogs
        // report 0.
        EXPECT_EQ(status, c.kind == kMsgBox ? 2 : 0) << c.kind << "/" << c.status;
        EXPECT_EQ(fresh.IsStopped(), c.stops) << c.kind << "/" << c.status;
    }
    // A cancelled input leaves the caller's text and number alone, but a cancelled file dialog
    // empties the path.
    EXPECT_EQ(current, "alt");
    EXPECT_EQ(path, "");
    EXPECT_EQ(value, 1);
}

TEST_F(CmdWindowRequests, NumbersShowTenFieldsAndADotLabelIsFlagged)
{
    CmdInputForm form{"Erklärung", "Titel", {}, 0};
    // All twelve values exist before their addresses are taken; growing the vector afterwards
    // could move them and leave the pointers dangling.
    std::vector<double> values(12, 0.0);
    std::vector<double*> pointers;
    for (int k = 0; k < 12; ++k) {
        // One leading dot is a mark: it is removed and the field is flagged. Two dots are ordinary
        // text, so "..zwei" arrives unchanged and unflagged.
        form.labels.push_back(k == 1 ? ".Punkt" : k == 2 ? "..zwei" : "W" + std::to_string(k));
        pointers.push_back(&values[size_t(k)]);
    }
    EXPECT_EQ(document.InputNumbers(form, pointers), 1);
    ASSERT_EQ(services.numbers.fields.size(), 10u);
    EXPECT_EQ(services.numbers.text, "Erklärung");
    EXPECT_EQ(services.numbers.caption, "Titel");
    EXPECT_EQ(services.numbers.fields[1].label, "Punkt");
    EXPECT_TRUE(services.numbers.fields[1].flagged);
    EXPECT_EQ(services.numbers.fields[2].label, "..zwei");
    EXPECT_FALSE(services.numbers.fields[2].flagged);
    // Index 9 is the tenth and last field shown; index 10 has no field and keeps its 0.
    EXPECT_EQ(values[9], 42);
    EXPECT_EQ(values[10], 0);
}

TEST_F(CmdWindowRequests, FileDialogsTakeTheirFlagsFromTheOptions)
{
    struct Case {
        CmdFileDialogKind kind;
        int32_t status;
        uint32_t flags;
    };
    using K = CmdFileDialogKind;
    // Option 2 works in opposite ways: for Save it adds bit 2, turning 4 into 6, while for Open it
    // takes 0x1000 away, turning 0x1004 into 4. Option 4 adds 512 for Open, so 4 becomes 516, and
    // with option 6 both effects apply.
    const Case cases[] = {
        {K::Save, 0, 4}, {K::Save, 2, 6}, {K::Open, 0, 0x1004}, {K::Open, 2, 4}, {K::Open, 4, 0x1000 + 516}, {K::Open, 6, 516},
    };
    questions.files = {"/tmp/orv/a.dat"};
    for (const Case& c : cases) {
        // The name goes in as a suggestion and comes back as the chosen path, so it is set anew
        // for each case.
        std::string name = "vorschlag.dat";
        const int32_t status = document.FileDialog(CmdFileDialogForm{c.kind, "Titel", c.status}, name);
        EXPECT_EQ(questions.flagsSeen, c.flags) << int(c.kind) << "/" << c.status;
        EXPECT_EQ(questions.captionSeen, "Titel");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(name, "/tmp/orv/a.dat");
    }
}

TEST_F(CmdWindowRequests, SeveralOpenedFilesBecomeTheSelection)
{
    questions.files = {"/tmp/orv/a.dat", "/tmp/orv/b.dat", "/tmp/orv/c.dat"};
    std::string name;
    // Option 4 allows several files. The answer is 1 for success, not the number of files; the
    // whole list goes to the selection, and name takes the first.
    EXPECT_EQ(document.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Open, "", 4}, name), 1);
    // Name(2) below is the third entry, counted from 0, so the test ends here if there are fewer.
    ASSERT_EQ(document.Selection().Count(), 3);
    EXPECT_EQ(document.Selection().Name(2), "/tmp/orv/c.dat");
    EXPECT_EQ(name, "/tmp/orv/a.dat");
}

TEST_F(CmdWindowRequests, ACommandFileTalksWithTheUser)
{
    questions.files = {"/tmp/orv/stern.dat"};
    services.boxAnswer = 1;
    // QA starts as a number and QS as text, and the same INPUT command fills each to match: QA
    // gets 42 and QS "Andromeda". PRINT(QA + 1) therefore has to show 43, which proves that the
    // typed number reached the program as a number.
    const int32_t code = document.RunText("@VAR QA; VAR QS; VAR QF; QA = 0; QS = \"\"\n"
                                          "@MSGBOX(\"Start\", \"Skript\")\n"
                                          "@INPUT(QA, \"Wert:\")\n"
                                          "@INPUT(QS, \"Name:\")\n"
                                          "@QF = OPENDLG(\"*.dat\")\n"
                                          "@PAUSE(1)\n"
                                          "@PRINT(QA + 1); PRINT(QS); PRINT(QF)\n",
                                          false);
    // The output is added to the failure message, since a script error would otherwise be hard to
    // trace.
    EXPECT_EQ(code, kCmdRunEnded) << port.out;
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].first, "Start");
    EXPECT_TRUE(services.boxes[0].second);
    EXPECT_NE(port.out.find("43"), std::string::npos) << port.out;
    EXPECT_NE(port.out.find("Andromeda"), std::string::npos) << port.out;
    EXPECT_NE(port.out.find("/tmp/orv/stern.dat"), std::string::npos) << port.out;
    // The box answered 1 and the inputs and the file dialog were confirmed, so no cancel stopped
    // the run.
    EXPECT_FALSE(document.IsStopped());
}

}  // namespace ORV_UNITY_ID
