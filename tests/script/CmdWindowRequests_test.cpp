// The requests a program's run hands on to the command window: none goes on
// to the client, the refusal without its file data, message boxes and
// dialogs whose cancel stops the run, the input of
// at most ten numbers, the file dialogs on the client's file data, and a
// command file that talks with the user from start to end.
#include "script/CmdWindowRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "data/FileQuestions.h"
#include "data/XFileData.h"
#include "script/CmdDocument.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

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
        flagsSeen = data.DialogFlags() & ~XFileData::kDialogBaseFlags;
        captionSeen = caption;
        out = files;
        return !files.empty();
    }
};

class Services : public CmdWindowServices {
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
    explicit Port(Services& s) : services(s) {}
    Services& services;
    CmdDocument* document = nullptr;
    std::string out;
    void WriteText(const std::string& text) override { out += text; }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void FileError(const std::string&, const std::string&) override {}
    void ForwardRequest(CmdRequest& request) override { CmdServeFrameRequest(request, services, *document); }
};

class CmdWindowRequests : public testing::Test {
protected:
    CmdWindowRequests() : port(services), document(port)
    {
        port.document = &document;
        data.SetOwner(&questions);
        services.fileData = &data;
    }
    ~CmdWindowRequests() override { CmdClearAll(); }

    CmdRequest Served(int32_t type, int32_t status)
    {
        CmdRequest r;
        r.type = type;
        r.status = status;
        r.argA.value = 1;
        r.argB.value = 2;
        r.argC.value = 3;
        document.Serve(r);
        return r;
    }

    Services services;
    Questions questions;
    XFileData data;
    Port port;
    CmdDocument document;
};

}  // namespace

// The window serves its dialogs and the window-kind query; every other type
// (the data sets and the clipboard among them: the built-ins call the
// client's ports) is unknown to it, with nothing asked or shown.
TEST_F(CmdWindowRequests, TheWindowServesItsDialogsAndNothingGoesOnToTheClient)
{
    const int32_t own[] = {CRQ_MSGBOX,  CRQ_INPUTNUMBERS, CRQ_INPUTARRAY, CRQ_INPUTSET,
                           CRQ_INPUTTEXT, CRQ_OPENDLG,     CRQ_SAVEDLG,    CRQ_WINDOWKIND};
    for (int32_t type = 1; type <= kCmdRequestTypeCount; ++type) {
        if (std::find(std::begin(own), std::end(own), type) != std::end(own))
            continue;
        CmdRequest r;
        r.type = type;
        r.status = 5;
        CmdServeFrameRequest(r, services, document);
        EXPECT_EQ(r.type, -1) << type;
        EXPECT_EQ(r.status, -1) << type;
    }
    EXPECT_TRUE(services.errors.empty());
    EXPECT_TRUE(services.boxes.empty());
    EXPECT_TRUE(questions.captionSeen.empty());
}

TEST_F(CmdWindowRequests, WithoutTheClientsFileDataTheBoxSaysSoAndTheAnswerIsZero)
{
    services.fileData = nullptr;
    NewStr name = NewStr::InitCopy("a.dat");
    CmdRequest r;
    r.type = CRQ_OPENDLG;
    r.argA.ref = &name;
    r.status = 1;
    document.Serve(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(services.errors.back(), kCmdNotAvailable);
    EXPECT_FALSE(document.IsStopped());
}

TEST_F(CmdWindowRequests, UnknownTypesAnswerMinusOneTwice)
{
    for (int32_t type : {0, 45, -3}) {
        const CmdRequest r = Served(type, 0);
        EXPECT_EQ(r.type, -1);
        EXPECT_EQ(r.status, -1);
    }
    CmdRequest kind;
    kind.type = CRQ_WINDOWKIND;
    kind.argA.value = 15305;
    document.Serve(kind);
    EXPECT_EQ(kind.status, 3);
}

TEST_F(CmdWindowRequests, CancelStopsTheRunUnlessTheCallerKeepsIt)
{
    struct Case {
        int32_t type;
        int32_t status;
        bool stops;
    };
    const Case cases[] = {
        {CRQ_MSGBOX, 0, true},       {CRQ_MSGBOX, 2, true},       {CRQ_MSGBOX, 1, false},
        {CRQ_MSGBOX, 3, false},      {CRQ_INPUTTEXT, 0, true},    {CRQ_INPUTTEXT, 4, false},
        {CRQ_INPUTNUMBERS, 0, true}, {CRQ_INPUTNUMBERS, 2, false}, {CRQ_INPUTSET, 0, true},
        {CRQ_OPENDLG, 0, true},      {CRQ_OPENDLG, 1, false},     {CRQ_SAVEDLG, 2, true},
    };
    services.boxAnswer = 2;
    services.inputOk = false;
    std::vector<NewStr> strings;
    for (const char* t : {"Text", "Titel", "Wert:"})
        strings.push_back(NewStr::InitCopy(t));
    NewStr current = NewStr::InitCopy("alt");
    double value = 1;
    double* values[1] = {&value};
    for (const Case& c : cases) {
        CmdDocument fresh(port);
        port.document = &fresh;
        CmdRequest r;
        r.type = c.type;
        r.status = c.status;
        if (c.type == CRQ_MSGBOX) {
            r.argA.ref = "Weiter?";
        } else if (c.type == CRQ_OPENDLG || c.type == CRQ_SAVEDLG) {
            r.argA.ref = &current;
        } else {
            r.argA.ref = strings.data();
            r.argB.ref = values;
            r.argC.ref = &current;
            if (c.type == CRQ_INPUTNUMBERS)
                r.argC.value = 1;
        }
        fresh.Serve(r);
        EXPECT_EQ(r.status, c.type == CRQ_MSGBOX ? 2 : 0) << c.type << "/" << c.status;
        EXPECT_EQ(fresh.IsStopped(), c.stops) << c.type << "/" << c.status;
    }
    EXPECT_STREQ(current.Text(), "");
    EXPECT_EQ(value, 1);
}

TEST_F(CmdWindowRequests, NumbersShowTenFieldsAndADotLabelIsFlagged)
{
    std::vector<NewStr> strings;
    strings.push_back(NewStr::InitCopy("Erklärung"));
    strings.push_back(NewStr::InitCopy("Titel"));
    std::vector<double> values(12, 0.0);
    std::vector<double*> pointers;
    for (int k = 0; k < 12; ++k) {
        const std::string label = k == 1 ? ".Punkt" : k == 2 ? "..zwei" : "W" + std::to_string(k);
        strings.push_back(NewStr::InitCopy(label.c_str()));
        pointers.push_back(&values[size_t(k)]);
    }
    CmdRequest r;
    r.type = CRQ_INPUTNUMBERS;
    r.argA.ref = strings.data();
    r.argB.ref = pointers.data();
    r.argC.value = 12;
    document.Serve(r);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(services.numbers.fields.size(), 10u);
    EXPECT_EQ(services.numbers.text, "Erklärung");
    EXPECT_EQ(services.numbers.caption, "Titel");
    EXPECT_EQ(services.numbers.fields[1].label, "Punkt");
    EXPECT_TRUE(services.numbers.fields[1].flagged);
    EXPECT_EQ(services.numbers.fields[2].label, "..zwei");
    EXPECT_FALSE(services.numbers.fields[2].flagged);
    EXPECT_EQ(values[9], 42);
    EXPECT_EQ(values[10], 0);
}

TEST_F(CmdWindowRequests, FileDialogsTakeTheirFlagsFromTheOptions)
{
    struct Case {
        int32_t type;
        int32_t status;
        uint32_t flags;
    };
    const Case cases[] = {
        {CRQ_SAVEDLG, 0, 4},      {CRQ_SAVEDLG, 2, 6},          {CRQ_OPENDLG, 0, 0x1004},
        {CRQ_OPENDLG, 2, 4},      {CRQ_OPENDLG, 4, 0x1000 + 516}, {CRQ_OPENDLG, 6, 516},
    };
    questions.files = {"/tmp/orv/a.dat"};
    for (const Case& c : cases) {
        NewStr name = NewStr::InitCopy("vorschlag.dat");
        CmdRequest r;
        r.type = c.type;
        r.status = c.status;
        r.argA.ref = &name;
        r.argB.ref = "Titel";
        document.Serve(r);
        EXPECT_EQ(questions.flagsSeen, c.flags) << c.type << "/" << c.status;
        EXPECT_EQ(questions.captionSeen, "Titel");
        EXPECT_EQ(r.status, 1);
        EXPECT_STREQ(name.Text(), "/tmp/orv/a.dat");
    }
}

TEST_F(CmdWindowRequests, SeveralOpenedFilesBecomeTheSelection)
{
    questions.files = {"/tmp/orv/a.dat", "/tmp/orv/b.dat", "/tmp/orv/c.dat"};
    NewStr name = NewStr::InitCopy("");
    CmdRequest r;
    r.type = CRQ_OPENDLG;
    r.status = 4;
    r.argA.ref = &name;
    document.Serve(r);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(document.Selection().Count(), 3);
    EXPECT_EQ(document.Selection().Name(2), "/tmp/orv/c.dat");
    EXPECT_STREQ(name.Text(), "/tmp/orv/a.dat");
}

TEST_F(CmdWindowRequests, ACommandFileTalksWithTheUser)
{
    questions.files = {"/tmp/orv/stern.dat"};
    services.boxAnswer = 1;
    const int32_t code = document.RunText("@VAR QA; VAR QS; VAR QF; QA = 0; QS = \"\"\n"
                                          "@MSGBOX(\"Start\", \"Skript\")\n"
                                          "@INPUT(QA, \"Wert:\")\n"
                                          "@INPUT(QS, \"Name:\")\n"
                                          "@QF = OPENDLG(\"*.dat\")\n"
                                          "@PAUSE(1)\n"
                                          "@PRINT(QA + 1); PRINT(QS); PRINT(QF)\n",
                                          false);
    EXPECT_EQ(code, kCmdRunEnded) << port.out;
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].first, "Start");
    EXPECT_TRUE(services.boxes[0].second);
    EXPECT_NE(port.out.find("43"), std::string::npos) << port.out;
    EXPECT_NE(port.out.find("Andromeda"), std::string::npos) << port.out;
    EXPECT_NE(port.out.find("/tmp/orv/stern.dat"), std::string::npos) << port.out;
    EXPECT_FALSE(document.IsStopped());
}

}  // namespace ORV_UNITY_ID
