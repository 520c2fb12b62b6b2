// The questions a batch job puts to the user between its steps: the box
// after a frame could not be read, answered with Abort, Retry or Ignore.
// The job dialog answers it with a message box; tests script the answers.
#pragma once

#include <string>

class JobQuestions {
public:
    enum ReadChoice { ReadAbort, ReadRetry, ReadIgnore };

    virtual ~JobQuestions() = default;

    // The warning box captioned caption with text (file name, ":\n\n" and the
    // reader's error text).
    virtual ReadChoice AskReadError(const std::string& text, const std::string& caption) = 0;
};
