// Store nodes of the data sets: title, comment and reset.
#include "data/QuelmoData.h"

#include <cstring>

#include "base/TextEncoding.h"

QuelmoData::~QuelmoData()
{
    comment_.reset();
    CurveLayoutX::Release();
}

void QuelmoData::SetTitle(const char* text)
{
    title_ = FitStoredText(text ? text : "", kTitleSize - 1);
}

bool QuelmoData::AppendTitle(const char* text)
{
    if (!text || !*text)
        return true;
    // Measured in stored bytes, not those in memory: after 77 bytes the separator alone would fill
    // the field's 79 and leave no room for the text.
    if (EncodeStoredText(title_).size() >= 77)
        return false;
    if (!title_.empty())
        title_ += ", ";
    // The joined title may be cut to fit, and the call still returns true.
    title_ = FitStoredText(title_ + text, kTitleSize - 1);
    return true;
}

void QuelmoData::SetComment(const char* text)
{
    comment_.reset();
    if (!text || !*text)
        return;
    const size_t n = std::strlen(text) + 1;
    comment_ = std::make_unique<char[]>(n);
    std::memcpy(comment_.get(), text, n);
}

void QuelmoData::Reset()
{
    comment_.reset();
    CurveLayoutX::Release();
    title_.clear();
    // Only the selected bit is cleared here; the client's own bits stay.
    flags &= ~uint32_t(DSF_Selected);
    ClearArrays();
}
