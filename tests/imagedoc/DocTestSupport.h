// Helpers of the image-document tests: questions answered from a script
// (recording every text), an observer that records redraw requests, a
// progress window the user has closed, and small packed-pixel images built
// in code.
#pragma once

#include "base/ProgressInfo.h"
#include "calib/MasterImages.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagedoc/ImageQuestions.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class ScriptedImageQuestions : public ImageQuestions {
public:
    std::deque<Answer> answers;
    std::deque<WarningChoice> warningChoices;
    std::deque<int32_t> integers; // answers of integer prompts; empty: cancel
    std::vector<int32_t> refusedIntegers; // answers outside the prompt's range
    std::vector<std::string> warningTitles;
    std::vector<std::string> texts, captions, errors;
    std::vector<int32_t> integerPresets;
    std::deque<int> bayerAnswers;    // empty: cancel
    std::vector<int> bayerPresets;
    std::vector<bool> bayerOddNotices;

    Answer Ask(const std::string& text, const std::string& caption, Buttons) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        EXPECT_FALSE(answers.empty()) << "unexpected question: " << text;
        if (answers.empty())
            return Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Inform(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    void Error(const std::string& text, const std::string& caption) override
    {
        errors.push_back(text);
        captions.push_back(caption);
    }
    WarningChoice AskReaderWarning(const std::string& title, const std::string& warning) override
    {
        warningTitles.push_back(title);
        texts.push_back(warning);
        EXPECT_FALSE(warningChoices.empty()) << "unexpected warning: " << warning;
        if (warningChoices.empty())
            return KeepImage;
        const WarningChoice c = warningChoices.front();
        warningChoices.pop_front();
        return c;
    }
    // Like the input dialog, an answer out of range is refused and the
    // next scripted answer is taken.
    bool AskInteger(const std::string& caption, const std::string& text, int32_t& value, int32_t minimum,
                    int32_t maximum) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        integerPresets.push_back(value);
        while (!integers.empty() && (integers.front() < minimum || integers.front() > maximum)) {
            refusedIntegers.push_back(integers.front());
            integers.pop_front();
        }
        if (integers.empty())
            return false;
        value = integers.front();
        integers.pop_front();
        return true;
    }

    int AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options) override
    {
        bayerPresets.push_back(pattern);
        bayerOddNotices.push_back(oddHeight);
        if (bayerAnswers.empty())
            return -1;
        const int a = bayerAnswers.front();
        bayerAnswers.pop_front();
        if (options)
            options->newWindow = !options->newWindow;
        return a;
    }
};

class RecordingObserver : public ImageDocumentObserver {
public:
    std::vector<int> redraws;
    int titles = 0;
    int modified = 0;

    void RedrawRequested(int level) override { redraws.push_back(level); }
    void TitleChanged() override { ++titles; }
    void FrameModified() override { ++modified; }
};

// An observer whose result windows are documents it owns (the last one made).
class NewWindows : public RecordingObserver {
public:
    ScriptedImageQuestions questions;
    std::unique_ptr<ImageDocument> made;

    ImageDocument* CreateResultDocument() override
    {
        made = std::make_unique<ImageDocument>(questions);
        return made.get();
    }
};

// A progress window that was closed: a job reporting to it ends.
class ClosedProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return true; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool SetPosRel(int) override { return false; }
};

// The image helpers of the master tests under the names these tests use.
template <class F>
Arry DocImage(int w, int h, F fn)
{
    return MasterImage(w, h, fn);
}

inline Arry GreyDocImage(int w, int h, uint16_t v)
{
    return GreyImage(w, h, v);
}

inline dRGB16Pixel DocPixel(const Arry& a, int x, int y)
{
    return PixelAt(a, x, y);
}

inline void PutDocPixel(Arry& a, int x, int y, dRGB16Pixel p)
{
    PutPixel(a, x, y, p);
}
