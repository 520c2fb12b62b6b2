// Comment lines as menu items, and popups inserted into menus with their
// separators and found again (see MenuText.h).
#include "shell/MenuText.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include "platform/Controls.h"

namespace {

constexpr int kItemLength = 40;
// A break looks this far back from the item's end for a blank or a mark.
constexpr int kBreakReach = 7;

// Characters after a backslash that the rich-text labels take as a code of
// one character, and those that take an argument.
const QString kOneCharCodes = QStringLiteral("biuk-+.^v_~s,{}gmn ");
const QString kArgumentCodes = QStringLiteral("aAcl/>");

// Skips the argument of a code at i: "(...)" or a run of digits.
int SkipArgument(const QString& t, int i)
{
    if (i < t.size() && t[i] == '(') {
        const int close = t.indexOf(')', i);
        // An unclosed parenthesis swallows the rest of the text.
        return close < 0 ? static_cast<int>(t.size()) : close + 1;
    }
    while (i < t.size() && t[i].isDigit())
        ++i;
    return i;
}

// Breaks a full item: at the last blank within reach (dropped), else after
// the last punctuation mark within reach, else hard. Returns the rest.
QString BreakItem(QString& item)
{
    // Needs an item of at least 40 characters, as indices 39 down to 33 are read. A blank wins
    // even over a mark nearer the end, and the rest is at most 6 characters long.
    for (int i = kItemLength - 1; i >= kItemLength - kBreakReach; --i)
        if (item[i] == ' ') {
            QString rest = item.mid(i + 1);
            item.truncate(i);
            return rest;
        }
    for (int i = kItemLength - 1; i >= kItemLength - kBreakReach; --i)
        if (item[i].isPunct()) {
            QString rest = item.mid(i + 1);
            item.truncate(i + 1);
            return rest;
        }
    return {};
}

} // namespace

std::vector<std::string> CommentMenuLines(const std::string& text, size_t max)
{
    std::vector<std::string> lines;
    const QString t = ToQ(text);
    QString item;
    bool lineStart = true;
    auto finish = [&] {
        if (!item.isEmpty() && lines.size() < max)
            lines.push_back(FromQ(item));
        item.clear();
    };
    for (int i = 0; i < t.size() && lines.size() < max; ++i) {
        QChar c = t[i];
        // Tested before the codes below, so a backslash with n ends the line although n is also
        // listed among the one-character codes.
        if (c == '\n' || c == '\r' || (c == '\\' && i + 1 < t.size() && t[i + 1] == 'n')) {
            if (c == '\\')
                ++i;
            finish();
            lineStart = true;
            continue;
        }
        // The flag stays set over white space, so indentation is dropped and blank lines yield no
        // item.
        if (lineStart && c.isSpace())
            continue; // white space between lines
        lineStart = false;
        if (c == '\\' && i + 1 < t.size()) {
            const QChar code = t[i + 1];
            if (code == '\\') {
                // Steps onto the second backslash, which is added as text; an n after it is then
                // an ordinary letter and no line break.
                ++i;
            } else if (kOneCharCodes.contains(code)) {
                ++i;
                continue;
            } else if (kArgumentCodes.contains(code)) {
                // One less than the end of the argument, because the loop adds one. For \a(3)x at
                // index 0 the argument ends at 5, i becomes 4 and the loop goes on with the x.
                i = SkipArgument(t, i + 2) - 1;
                continue;
            } else {
                c = code; // any other character stays
                ++i;
            }
        }
        item += c;
        if (item.size() >= kItemLength) {
            QString rest = BreakItem(item);
            finish();
            item = rest;
        }
    }
    finish();
    return lines;
}

int AddTextItems(QMenu* menu, const std::string& text, int id)
{
    const std::vector<std::string> lines = CommentMenuLines(text, 10);
    if (!menu || lines.empty())
        return 0;
    menu->addSeparator();
    // Every line carries the same id as the closing item, so choosing any of them means the same
    // command. The separator is not in the returned count.
    for (const std::string& line : lines)
        menu->addAction(ToQ(line))->setData(id);
    menu->addAction(QStringLiteral("... bearbeiten"))->setData(id);
    return static_cast<int>(lines.size()) + 1;
}

namespace {

void InsertActionAt(QMenu* menu, int position, QAction* action)
{
    const QList<QAction*> actions = menu->actions();
    // A position outside the list gives a null action, before which Qt inserts by appending.
    menu->insertAction(position >= 0 && position < actions.size() ? actions[position] : nullptr, action);
}

QAction* Separator(QMenu* menu)
{
    auto* a = new QAction(menu);
    a->setSeparator(true);
    return a;
}

} // namespace

int InsertPopupAt(QMenu* menu, int position, QMenu* popup, const std::string& title, uint32_t flags)
{
    if (!menu || !popup)
        return 0;
    popup->setTitle(ToQ(title));
    int inserted = 0;
    // Each insertion moves the next one on by one: position 2 with both flags puts the separators
    // at 2 and 4 and the popup at 3, and returns 3.
    if (flags & 0x20)
        InsertActionAt(menu, position + inserted++, Separator(menu));
    InsertActionAt(menu, position + inserted++, popup->menuAction());
    if (flags & 0x40)
        InsertActionAt(menu, position + inserted++, Separator(menu));
    return inserted;
}

int InsertPopupMenu(PopupInsertion& record, QMenu* menu, int position, QMenu* popup, const std::string& title,
                    uint32_t flags)
{
    if (position < 0)
        return 0;
    const int n = InsertPopupAt(menu, position, popup, title, flags);
    record.menu = menu;
    record.count = n;
    return n;
}

// With 0x80 the position is an index, -1 meaning the last count items; otherwise it is a command
// id, looked up from the menu's end. The low four bits are a distance from that item, after it
// with 0x100, else before it. With the id at index 4, count 3 and flags 0x60, place is 1, the
// popup is expected at 2, and items 3 to 1 go.
int PopupInsertion::Remove(QMenu* target, int position, uint32_t flags)
{
    if (!target)
        return -1;
    const QList<QAction*> actions = target->actions();
    int place;
    int subtracted = 0;
    if (flags & 0x80) {
        place = position == -1 ? static_cast<int>(actions.size()) - count : position;
    } else {
        int anchor = -1;
        for (int i = static_cast<int>(actions.size()) - 1; i >= 0 && anchor < 0; --i)
            if (actions[i]->data().isValid() && actions[i]->data().toInt() == position)
                anchor = i;
        if (anchor < 0)
            return -1;
        if (flags & 0x100) {
            place = anchor + 1 + static_cast<int>(flags & 0xF);
        } else {
            subtracted = count;
            place = anchor - static_cast<int>(flags & 0xF) - count;
        }
    }
    // Nothing recorded for this menu: the record is left alone, and adding the count back gives
    // the place directly before the anchor's distance.
    if (count == 0 || menu != target)
        return place + subtracted;
    const int popupAt = place + ((flags & 0x20) ? 1 : 0);
    const bool popupThere = popupAt >= 0 && popupAt < actions.size() && actions[popupAt]->menu() != nullptr;
    const int recorded = count;
    // The record is cleared even when the popup is not found, so a second call removes nothing.
    menu = nullptr;
    count = 0;
    if (!popupThere)
        return place + recorded;
    const int first = (flags & 0x20) ? place : popupAt;
    const int last = (flags & 0x40) ? popupAt + 1 : popupAt;
    // The list is a copy taken before the removals, so its indices stay valid throughout.
    for (int i = last; i >= first; --i)
        if (i >= 0 && i < actions.size())
            target->removeAction(actions[i]);
    return place;
}
