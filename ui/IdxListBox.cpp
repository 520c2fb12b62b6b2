// Keyed list boxes (see IdxListBox.h).
#include "ui/IdxListBox.h"

#include <cstring>

#include "base/ProgressInfo.h"
#include "platform/Controls.h"

// Gives keyed rows to a Qt list box. StringList and EnumList supply them through ProvideRow, which
// IdxSel::Fill calls with keys 0, 1, 2 and so on: 1 means a row was appended, -1 that the keys are
// used up.
int64_t IdxListBox::GetSelKeys(IndexList& out) const
{
    out.Reset(0);
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected())
            out.Add(KeyAt(r));
    return out.Count();
}

void IdxListBox::InsertRow(const std::string& text, int row) { insertItem(row, ToQ(text)); }

// takeItem() hands the item over to the caller, so it is deleted here.
void IdxListBox::DeleteRow(int row) { delete takeItem(row); }

StringList::StringList(QWidget* parent, int ctrlId, const char* text, char separator)
    : IdxListBox(parent, ctrlId)
{
    if (!text)
        return;
    if (separator == 0) {
        for (const char* p = text; *p; p += std::strlen(p) + 1)
            fields_.emplace_back(p);
        return;
    }
    // A separator at the very end adds no field; an empty text has none.
    std::string s(text);
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(separator, start);
        if (end == std::string::npos)
            end = s.size();
        // Neighbouring separators give an empty field: "a;;b;" cut at ';' yields "a", "" and "b".
        fields_.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

int StringList::ProvideRow(int32_t key)
{
    if (key < 0 || key >= static_cast<int32_t>(fields_.size()))
        return -1;
    AppendRow(fields_[static_cast<size_t>(key)]);
    return 1;
}

int EnumList::ProvideRow(int32_t key)
{
    // Never answers -1, so the filling needs a positive capacity to end.
    AppendRow(FormatWithInt(format_.c_str(), key + 1));
    return 1;
}
