// Fixtures of the job-dialog tests: the shared stack-job fixtures and a
// window that records the messages it receives and answers them from a
// script.
#pragma once

#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "imagewin/AlignMessages.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "support/StackJobFixtures.h"

// A window that records its messages and answers from a script (0 when
// nothing is queued).
class MessageRecordingWindow : public QWidget, public PWindow {
public:
    struct Got {
        unsigned msg;
        intptr_t w;
        std::string text;  // UM_ALIGNRESULT 0: the text; 1: the entry's file name
    };
    MessageRecordingWindow() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        Got g{msg, static_cast<intptr_t>(wParam), {}};
        if (const char* text = MessageText(lParam); msg == UM_ALIGNRESULT && wParam == 0 && text)
            g.text = text;
        if (const auto* note = MessagePayload<const AlignEntryNote>(lParam); msg == UM_ALIGNRESULT && wParam == 1 && note)
            g.text = note->name;
        got.push_back(g);
        if (answers.empty())
            return 0;
        const intptr_t a = answers.front();
        answers.pop_front();
        return a;
    }
    // The w of every message msg received, in order.
    std::vector<intptr_t> Codes(unsigned msg) const
    {
        std::vector<intptr_t> out;
        for (const Got& g : got)
            if (g.msg == msg)
                out.push_back(g.w);
        return out;
    }

    std::vector<Got> got;
    std::deque<intptr_t> answers;
};

// A window whose alignment receiver records what the alignment dialog hands
// it ("frame", "master") and answers the frames from a script (AlignNothing
// when nothing is queued); the log it was shown is kept.
class AligningWindow : public QWidget, public AlignReceiver {
public:
    int AlignFrame(AlignJob&) override
    {
        calls.push_back("frame");
        if (answers.empty())
            return AlignNothing;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void TakeMasterStars(const ImageListEntry&, const std::string&) override { calls.push_back("master"); }
    void ShowAlignResult(const std::string& text) override
    {
        calls.push_back("result");
        result = text;
    }

    std::vector<std::string> calls;
    std::deque<int> answers;
    std::string result = "<none>";
};
