// The commands on a whole image list that the image window's list menu
// offers, without any window: the values their dialogs remember for the
// program run, removing a range, the unaligned entries or those of too high
// a mismatch, marking by shift and rotation, the rating report, and the
// renaming of the list's files by replacing a part of their names. The
// window asks; these functions decide and word the reports.
#pragma once

#include <cstdint>
#include <string>

class ImageList;

// What the list commands' dialogs remember for the rest of the program run
// (one set for all windows, kept by the window layer).
struct ListCommandValues {
    int32_t rangeFirst = 1;        // 18147, 1-based
    int32_t rangeLast = 1;
    double maxMismatch = 0.0;      // 18163
    bool markWithin = true;
    bool unmarkBeyond = true;
    double maxShift = 0.0;         // 18164, pixels
    bool markByShift = false;
    double maxRotation = 0.0;      // 18165, degrees
    bool markByRotation = false;
    double removeLimit = 0.0;      // 18148
    bool removeToBin = false;
    std::string renameFind;        // 18131
    std::string renameReplace;
    bool renameInExtension = false;
};

// The block of a selection dialog: whether it is used and its first and
// last entry (1 .. count). Init takes them from the list (count 0 unless
// enable, and the fields are to be disabled below a count of 2); Apply
// writes them back as the list's block.
struct BlockRangeFields {
    int32_t use = 0;
    int32_t first = 1;
    int32_t last = 1;
    int32_t count = 0;

    void Init(const ImageList& list, bool enable);
    bool Enabled() const { return count >= 2; }
    void Apply(ImageList& list) const;
};

// The largest distance from the master the shift selection accepts:
// the diagonal of 32767/256 pixels per axis.
double MaxShiftLimit();

// The confirmation of removing the entries numbered first-1 .. last-1
// (first and last 1-based), naming both ends and the master it keeps.
std::string RemoveRangeText(const ImageList& list, int32_t first, int32_t last);
// The question before removing n unaligned entries, and the box after k of
// their files could not be moved to the recycle bin.
std::string UnalignedQuestionText(int32_t n);
std::string UnalignedFailureText(int32_t k);

// The report of the rating selection: counts by outcome (0 not rated, 1 newly
// marked, 2 confirmed, 3 unmarked, 4 stays unmarked), deselect the option of
// unmarking the others, and the block (1-based first and last) when in force.
std::string RatingReportText(const int32_t counts[], bool deselect, bool inBlock, int32_t first, int32_t last);

// Marks (or with mark false unmarks) the entries whose distance from the
// master is within d pixels, over the whole list.
void SelectByShift(ImageList& list, double d, bool mark);
// The same with the rotation's magnitude in degrees.
void SelectByRotation(ImageList& list, double degrees, bool mark);

// The renaming of 18131.
struct RenameRequest {
    std::string find;          // the part to replace, compared without case
    std::string replace;       // may be empty
    bool inExtension = false;  // in the extension instead of the name
    bool checkFiles = false;   // ask when no file of the new name exists
};

// The answers while renaming.
class RenameQuestions {
public:
    enum NotFound { Ignore, IgnoreAlways, StopRenaming };
    enum Missing { KeepName, NeverChange, ChangeAnyway, StopMissing };
    virtual ~RenameQuestions() = default;
    // The searched part of a name lacks the text.
    virtual NotFound AskNotFound(const std::string& part) = 0;
    // No file of the new name exists.
    virtual Missing AskMissing(const std::string& newName) = 0;
};

// The question texts of RenameQuestions, for the window's boxes.
std::string RenameNotFoundText(const std::string& part);
std::string RenameMissingText(const std::string& newName);

// Null when the texts may be used, else the error box's text: the search
// text is empty, or the replacement holds a character no file name may hold.
const char* CheckRenameTexts(const std::string& find, const std::string& replace);

struct RenameResult {
    int32_t changed = 0;
    bool masterRenamed = false;  // the master image is to be loaded again
    bool stopped = false;        // a question ended the command
};

// Replaces the first occurrence of the text in every entry's name part
// (up to and including the last '.') or extension; changes made before a
// stop stay.
RenameResult RenameListFiles(ImageList& list, const RenameRequest& request, RenameQuestions& questions);
