// The distortion-correction template of an image document (an array of 2
// rows, empty when none), a feature the document owns: built from a
// transform, an alignment or a star-pair list, copied and pasted as an
// array, applied to the image list's entries and removed from them. Errors
// and questions go to the document's questions.
#pragma once

#include "base/Arry.h"

#include <cstdint>

class ClipboardPort;
class ImageDocument;
struct TRANS;

class DistortionTemplate {
public:
    // What a template command leaves to the window: nothing, or applying the
    // template with a new alignment (which needs the alignment dialog) or
    // without.
    enum class Use { None, WithAlignment, WithoutAlignment };

    DistortionTemplate(const DistortionTemplate&) = delete;
    DistortionTemplate& operator=(const DistortionTemplate&) = delete;

    // The template: 2 rows, empty when none (a record or a test sets it).
    Arry& Array() { return array_; }
    const Arry& Array() const { return array_; }
    bool Has() const;
    // Another document's template, copied; none when it has none.
    void CopyFrom(const DistortionTemplate& source);
    // The template becomes the distortion part of trans: 2 x 6 doubles,
    // marker and D..H, then 0 and L..P.
    void Build(const TRANS& trans);
    // Applies the template to the list without aligning: with alsoMaster the
    // master's stars are dropped (detected again with the correction) and
    // the master entry takes it first; then every other entry.
    void Apply(bool alsoMaster);
    // Copies the template under "Verzeichnungskorrektur - " + the title; the
    // writer's text on failure, null when done (or without a template).
    [[nodiscard]] const char* Copy(ClipboardPort& port) const;
    // Takes the first array record of the clipboard that is a template; the
    // message when none is, null when taken.
    [[nodiscard]] const char* Paste(ClipboardPort& port);
    // Builds the template from a star-pair matrix (4 x n: master x, y, image
    // x, y in pixels; null when the clipboard gave no data), reports the
    // match and asks how to apply it; errors go to the questions.
    Use FromStarPairs(const Arry* pairs);
    // The same with the matrix of the clipboard's first data set (its last
    // array), else its first two-dimensional array.
    Use FromClipboardPairs(ClipboardPort& port);
    // Builds the template from the alignment of an entry the user names and
    // asks how to apply it; errors go to the questions.
    Use FromAlignment();
    // Asks whether the master is included and removes every entry's
    // distortion correction, reporting how many entries had one.
    void RemoveFromList();
    // The core of the removal: the number of entries that had order 4.
    int32_t Remove(bool alsoMaster);

private:
    // Made only by the document that owns it.
    friend class ImageDocument;
    explicit DistortionTemplate(ImageDocument& doc) : doc_(doc) {}

    ImageDocument& doc_;
    Arry array_;
};
