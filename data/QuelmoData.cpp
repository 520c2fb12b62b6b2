// Store nodes of the data sets: title, comment and reset.
#include "data/QuelmoData.h"

#include <cstring>

#include "base/TextFuncs.h"

QuelmoData::~QuelmoData()
{
    comment_.reset();
    CurveLayoutX::Release();
}

void QuelmoData::SetTitle(const char* text)
{
    StrCopyBounded(title_, text ? text : "", kTitleSize);
}

bool QuelmoData::AppendTitle(const char* text)
{
    if (!text || !*text)
        return true;
    size_t length = std::strlen(title_);
    if (length >= 77)
        return false;
    if (length > 0) {
        StrCopyBounded(title_ + length, ", ", kTitleSize - length);
        length = std::strlen(title_);
    }
    StrCopyBounded(title_ + length, text, kTitleSize - length);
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
    title_[0] = 0;
    flags &= ~uint32_t(DSF_Selected);
    ClearArrays();
}
