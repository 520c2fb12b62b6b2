// Numbered file names: placing, advancing and confirming the number field of
// the target's name.
#include "data/NumberedFileNames.h"

#include <cstdio>
#include <string>

#include "data/FileNames.h"
#include "data/FileQuestions.h"
#include "data/XFileData.h"

// Edits the target's name in place to number a series of files. Confirm is called once per file
// and drives the rest: pos_ goes from -2 (first name used as it is) over -1 (Start places the
// field) to the field's index, which Next advances. The action bits in the target's mode are
// shared state: they choose between overwriting, skipping taken names and asking, and an answer
// from the owner rewrites them for later calls.
NumberedFileNames::NumberedFileNames(XFileData& target, uint32_t width)
    : target_(target), width_(width)
{
    if ((target_.Mode() & XFileData::kActionMask) == 5)
        Start();
}

void NumberedFileNames::TakeName()
{
    if (target_.GetDisplayName() && !target_.displayIsBuffer_) {
        std::string name = target_.GetName();
        target_.buffer_ = name;
        target_.ClearDisplayName();
    }
}

const char* NumberedFileNames::Start()
{
    TakeName();
    std::string& name = target_.buffer_;
    size_t partStart = name.find_last_of("/\\");
    partStart = partStart == std::string::npos ? 0 : partStart + 1;
    size_t dot = name.rfind('.');
    // A dot in a directory name is no extension: for "a.b/img" the field goes to the end.
    if (dot == std::string::npos || dot < partStart)
        dot = name.size();
    // The field may not begin at index 0: with width 2, "01.png" gets a new field, while
    // "img07.png" has its 07 taken at index 3.
    bool digits = dot > width_;
    for (size_t i = dot - (digits ? width_ : 0); digits && i < dot; ++i)
        digits = name[i] >= '0' && name[i] <= '9';
    if (digits) {
        pos_ = int(dot - width_);
        if ((target_.Mode() & XFileData::kActionMask) != 5)
            return Next();
        return nullptr;
    }
    std::string field(width_, '0');
    if (!field.empty())
        field.back() = '1';
    name.insert(dot, field);
    pos_ = int(dot);
    return nullptr;
}

const char* NumberedFileNames::Next()
{
    TakeName();
    // Nineteen nines still fit into 64 bits, twenty do not.
    std::string& name = target_.buffer_;
    // A field wider than a 64-bit number holds is never advanced.
    if (pos_ < 0 || size_t(pos_) + width_ > name.size() || width_ == 0 || width_ > 19)
        return kOverflow;
    std::string field = name.substr(size_t(pos_), width_);
    if (field.find_first_not_of('9') == std::string::npos)
        return kOverflow;
    unsigned long long value = std::stoull(field) + 1;
    char text[48];
    // Zero padding keeps the width, so 09 becomes 10 and 007 becomes 008; all nines were refused
    // above, so no digit is added.
    std::snprintf(text, sizeof text, "%0*llu", int(width_), value);
    std::string digits = text;
    name.replace(size_t(pos_), width_, digits.substr(digits.size() - width_));
    return nullptr;
}

const char* NumberedFileNames::Confirm()
{
    uint32_t action = target_.Mode() & XFileData::kActionMask;
    if (pos_ == -2) {
        pos_ = -1;
        return nullptr;
    }
    if (pos_ == -1) {
        if (const char* error = Start())
            return error;
        // Only action 6 goes on to check whether the numbered name is taken.
        if (action != 6)
            return nullptr;
    } else if (action == 1) {
        return Next();
    }
    // The mode is read anew on each pass because an answer changes it: the first button sets
    // action 5, which skips further taken names without asking, and overwriting sets action 1,
    // which makes later calls just advance. Without an owner the question counts as cancelled.
    while (CanOpenFile(target_.GetName())) {
        if ((target_.Mode() & XFileData::kActionMask) == 6) {
            FileQuestions* owner = target_.Owner();
            int answer = owner ? owner->SaveConflict(FileQuestions::kNumberOrOverwrite, target_.GetName())
                               : FileQuestions::kCancel;
            uint32_t rest = target_.Mode() & ~XFileData::kActionMask;
            if (answer == FileQuestions::kOverwriteButton) {
                target_.SetMode(rest | 1);
                return nullptr;
            }
            if (answer != FileQuestions::kFirstButton)
                return "";
            target_.SetMode(rest | 5);
        }
        if (const char* error = Next())
            return error;
    }
    return nullptr;
}
