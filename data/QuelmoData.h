// The nodes of the client's list of data sets: DSetList adds the set flags
// and the link to the next node, QuelmoData the curve layout, the title, the
// comment and the data-input window attached to the set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/CurveLayoutX.h"
#include "data/d2DSet.h"

// Set flags the data layer gives a meaning; the client owns the other bits.
enum DSetFlags : uint32_t {
    DSF_Selected = 1,   // cleared when the set is reset
    DSF_Changed = 2,    // arrays changed (also set on sets sharing storage)
};

class DSetList : public d3DSet {
public:
    void SetFlags(uint8_t on, uint32_t bits)
    {
        if (on)
            flags |= bits;
        else
            flags &= ~bits;
    }

    uint32_t flags = 0;
    DSetList* next = nullptr;
};

class QuelmoData : public DSetList, public CurveLayoutX {
public:
    // The stored title field: 79 bytes and its terminator. The title in
    // memory holds what that field keeps (see FitStoredText): 79 characters
    // of Windows-1252 text, or 79 bytes of UTF-8.
    static constexpr uint32_t kTitleSize = 80;

    QuelmoData() = default;
    ~QuelmoData() override;

    const char* Title() const { return title_.c_str(); }
    // Bounded copy, cut on a character boundary.
    void SetTitle(const char* text);
    // Appends ", " and the text (", " only after a non-empty title); false
    // when the title's stored form already has 77 or more bytes. Nothing for
    // an empty text.
    [[nodiscard]] bool AppendTitle(const char* text);
    // Null when the set has no comment.
    const char* Comment() const { return comment_.get(); }
    // A copy of the text; an empty or null text leaves no comment.
    void SetComment(const char* text);
    // Comment, data labels, title and flag 1 cleared, arrays emptied.
    void Reset();

    // Id of the data-input window showing the set (0: none).
    int32_t inputWindowId = 0;

private:
    std::string title_;
    std::unique_ptr<char[]> comment_;
};
