// Numbered names for saving a series of files under one chosen name: a field
// of digits before the extension (img.png, img01.png, img02.png ...) that is
// advanced for each file, with the owner asked when a name is taken.
#pragma once

#include <cstdint>

class XFileData;

class NumberedFileNames {
public:
    static constexpr const char* kOverflow = "Überlauf bei der Nummerierung der Dateinamen!";

    // With the target's action 5 the field is placed at once.
    NumberedFileNames(XFileData& target, uint32_t width);

    // Each returns null when the name is ready, an error text, or "" when a
    // question was cancelled.
    // Places the number field: a run of width digits before the extension is
    // taken (and advanced unless the action is 5), else one is inserted.
    const char* Start();
    // Advances the field by one; the overflow text when it is all nines.
    const char* Next();
    // Gives the name of the next file to be written.
    const char* Confirm();

    int Position() const { return pos_; }

private:
    // The effective name, moved into the target's buffer so it can change.
    void TakeName();

    XFileData& target_;
    uint32_t width_;
    // -2 not numbered yet, -1 first name used, else the field's index.
    int pos_ = -2;
};
