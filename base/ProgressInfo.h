// Progress reporting for long computations: the interface through which
// numeric engines and jobs report how far they are and learn whether the user
// cancelled. The windows implement it; the core only sees this class.
#pragma once

#include <string>

class ProgressInfo {
public:
    virtual ~ProgressInfo() = default;

    // Makes sure the progress window exists; non-zero on success.
    virtual int EnsureWindow() = 0;
    // True when the progress window does not exist (never made, or closed).
    virtual bool IsAborted() = 0;
    // Stores the text format (one integer conversion) and sets the range.
    virtual void SetText(const char* format, int low, int high);
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int position) = 0;
    // Moves the position by delta and lets waiting input through; returns
    // whether anything was processed.
    virtual bool SetPosRel(int delta) = 0;
    // Maps the last step result of a job to the way its dialog closes
    // (StepFinished closes it as done).
    virtual int FinishCode(int stepResult) { return stepResult; }

    // Builds the format text from a template holding an escaped conversion and
    // an integer conversion, e.g. "%%d von maximal %d Iterationen durchgeführt"
    // with n = 50 gives "%d von maximal 50 Iterationen durchgeführt". Returns the
    // number of bytes of the new format. The range is not changed.
    int SetTextFormat(const char* templ, int n);
    // A count of n steps: the format from templ with n (as SetTextFormat) and
    // the range 0 to n, e.g. "%%d von %d Bildern konvertiert".
    void SetCountText(const char* templ, int n);

    const std::string& FormatText() const { return format_; }
    // The format applied to a position; empty when there is no format.
    std::string FormattedText(int position) const;
    // -1 after construction, -3 once the window was made, else the close code.
    int ResultCode() const { return resultCode_; }

protected:
    std::string format_;
    int resultCode_ = -1;
};

// Applies a printf-style format whose only conversions are integer ones (d, i,
// u, x, X, o with flags, width and precision): each is filled with value, "%%"
// becomes "%", and any other '%' sequence is copied as it stands. Never reads
// arguments that were not given, whatever the format holds.
std::string FormatWithInt(const char* format, int value);
