// The main window's toolbars (see Toolbars.h). Buttons carry their command
// ids; their labels and tooltips are the texts of the same commands in the
// main menu (or their hints), their icons drawn for their meanings.
#include "app/Toolbars.h"

#include <QAction>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/ClientCommands.h"
#include "app/ClientSetCommands.h"
#include "app/MainMenu.h"
#include "app/ToolIcons.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "plotwin/DataViewMenu.h"
#include "plotwin/PlotMenu.h"
#include "fit/win/FitMenus.h"
#include "imagewin/ImageWindowHints.h"
#include "script/win/CmdMenus.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"

namespace {

// Builds and runs the frame's two toolbars: a general one showing the first group of a static
// table, and a specific one that Context refills to suit a window id. The table leads from window
// id to group and from group to command ids; Fill turns those ids into actions, and ApplyStyle
// puts the style flags on their buttons, so it has to follow a Fill. RunEnablers asks the target
// window which commands are enabled or checked, after a click, after a context change and on a
// timer.
constexpr ToolButton Sep{5, 0, 0};

// The property of a button's action that holds its command's status hint.
constexpr char kHintProperty[] = "orvHint";
// Kind 0 is an ordinary button, beside 4 for the set-number edit and 5 for a separator. The
// arguments change places, since the struct holds the command last.
constexpr ToolButton B(int command, int bitmap) { return {0, bitmap, command}; }

// The set-number edit of the data-view group: a read-only edit with a spin
// part; a step up or down posts UM_SETSTEP to the main window.
class SetNumberEdit : public QWidget {
public:
    SetNumberEdit(int width, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit_ = new QLineEdit(this);
        edit_->setReadOnly(true);
        edit_->setFocusPolicy(Qt::NoFocus);
        edit_->setFixedSize(width + 2, 20);
        SetCtrlId(edit_, CM_SETNUMBER);
        auto* spin = new QScrollBar(Qt::Vertical, this);
        // The bar's value means nothing in itself: it rests at 0 with one step of room on either
        // side.
        spin->setRange(-1, 1);
        spin->setFixedHeight(20);
        spin->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit_);
        layout->addWidget(spin);
        connect(spin, &QScrollBar::actionTriggered, this, [this, spin](int action) {
            // The upper arrow is a vertical scroll bar's Sub action but has to count up, hence the
            // swapped signs. Other actions, such as dragging or paging, give 0 and post nothing.
            int step = action == QAbstractSlider::SliderSingleStepSub   ? 1
                       : action == QAbstractSlider::SliderSingleStepAdd ? -1
                                                                         : 0;
            if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
                step *= 10;
            // When actionTriggered arrives, the slider position has moved but the value has not
            // followed yet. Putting it back to 0 here keeps the value at 0; otherwise the bar
            // would stop at its end and take no further step that way.
            spin->setSliderPosition(0);
            if (step != 0)
                Post(step);
        });
        // Step 0: the client writes the active set into the edit.
        Post(0);
    }

private:
    void Post(int step)
    {
        // High word the control id, low word the step in 16-bit two's complement: 10 becomes
        // 0x000A and -1 becomes 0xFFFF. The mask keeps a negative step from overwriting the id.
        const intptr_t code = (static_cast<intptr_t>(CM_SETNUMBER) << 16) | (step & 0xFFFF);
        // A refill of the bar deletes the edit, possibly before the message is handled. The
        // QPointer is then null and the step is dropped.
        message_payload::PostDelivery(AppMainWindow(), [edit = QPointer<QWidget>(edit_), code](PWindow& main) {
            if (!edit)
                return;
            const LentPayload<QWidget> lent(*edit);
            main.HandleMessage(UM_SETSTEP, lent.WordId(), code);
        });
    }
    QLineEdit* edit_;
};

// The text of a command in the menus of the bar, without its key hint and
// access marks; empty when no menu carries it.
std::string MenuText(QMenuBar* bar, int id)
{
    if (!bar)
        return {};
    // A stack instead of recursion. The menu pushed last is searched first, so if several items
    // carry the id, the text from the menu further right in the bar wins.
    std::vector<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu())
            menus.push_back(a->menu());
    while (!menus.empty()) {
        QMenu* m = menus.back();
        menus.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (ActionCommandId(a) == id) {
                // For "&Laden...\tStrg+L" the part before the tab is "&Laden...", and the next two
                // steps leave "Laden".
                QString t = a->text().section('\t', 0, 0).trimmed();
                // Removes an ampersand not followed by another one, so a doubled "&&" shrinks to a
                // single "&".
                t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
                return FromQ(t.remove(QStringLiteral("...")).trimmed());
            }
        }
    }
    return {};
}

} // namespace

// Fixed texts and user buttons are settled first, then the windows' tables are asked; an id nobody
// knows gives an empty string.
std::string ToolCommandHint(int id)
{
    switch (id) {
    case 11707: return "Hilfe zu einem Menü-Eintrag";
    case CM_TOOLBARTOOLTIPS: return "Funktionshinweise zur Schaltfläche unter dem Cursor anzeigen";
    default: break;
    }
    // The text counts from 1, so kUserButtonFirst itself is number 1.
    if (id >= kUserButtonFirst && id <= kUserButtonLast)
        return "Benutzerdefinierte Schaltfläche " + std::to_string(id - kUserButtonFirst + 1);
    // A command's hint is one text wherever the command stands; each window
    // keeps the hints of its own commands.
    using HintOf = const char* (*)(int);
    // The first table that returns a text wins, so the order matters just for an id known to
    // several. A table must return null for ids it does not know, or those after it are not
    // reached.
    static const HintOf kTables[] = {&ClientCommandHint, &SetCommandHint, &CmdStatusHint, &DataViewHint,
                                     &PlotCommandHint,   &FitCommandHint, &ImageCommandHint};
    for (HintOf table : kTables)
        if (const char* hint = table(id))
            return hint;
    return {};
}

const std::vector<ToolGroup>& ToolGroups()
{
    // Each entry holds a title, the first and last window id served, and the buttons. Positions 0
    // and 1 are fixed, as the constructor fills the two bars from them. The id ranges do not
    // overlap, and the first ids must stay distinct because Context tells groups apart by them.
    static const std::vector<ToolGroup> groups = {
        {"Anwendungen", 0, 0,
         {B(7493, 11100), Sep, B(7192, 11016), Sep, B(7492, 11011), B(7496, 11032), B(7187, 11090), Sep,
          B(7495, 11063), B(7494, 11040), B(7497, 11070), B(7119, 11069), Sep, B(11707, 11031), B(11701, 11030)}},
        {"Datenansicht", 100, 5098,
         {B(7110, 11027), B(7117, 11028), Sep, B(7161, 11012), B(7163, 11013), B(7162, 11017), Sep, B(7185, 11014),
          {4, 100, 7197}, Sep, B(7186, 11015), Sep, B(7211, 11023), B(7214, 11024)}},
        {"Dateneingabe", 5102, 5201,
         {B(7110, 11027), B(7117, 11028), Sep, B(7161, 11012), B(7163, 11013), B(7162, 11017), Sep, B(7192, 11016),
          B(7186, 11015), Sep, B(7246, 11091), B(7247, 11092), Sep, B(7248, 11093), B(7249, 11094)}},
        {"Bildbearbeitung", 20302, 25301,
         {B(7110, 11027), B(7117, 11028), Sep, B(17843, 11101), B(17844, 11102), B(17846, 11017), Sep,
          B(18125, 11103), B(18127, 11104), B(18129, 11105), B(18282, 11108), B(18402, 11112), Sep, B(18251, 11107),
          B(18252, 11109), B(18249, 11106), B(18471, 11110), B(18482, 11111)}},
        {"Plots", 15302, 20301,
         {B(7110, 11027), B(7117, 11028), Sep, B(6812, 6805), B(6813, 6804), B(6845, 11017), Sep, B(6846, 6806),
          B(6912, 11021), B(6902, 11022), B(6900, 6809), B(6711, 6808), B(6941, 6810)}},
        {"Editor", 5202, 5301,
         {B(7110, 11027), B(7117, 11028), Sep, B(24332, 11072), B(24333, 11071), Sep, B(16216, 6806),
          B(16215, 11020), Sep, B(24351, 11074), B(24353, 11075), B(24352, 11076), Sep, B(24321, 11077), Sep,
          B(16220, 11081), B(16221, 11082), B(16222, 11083), Sep, B(16236, 11085), B(16237, 11086),
          B(16238, 11087), Sep, B(16239, 11088), Sep, B(16233, 11080), B(16232, 11084)}},
        {"Optik", 5302, 10301,
         {B(7110, 11027), B(7117, 11028), Sep, B(8305, 11056), B(8319, 11057), B(8318, 11017), Sep, B(8334, 11054),
          B(8335, 11055), B(8361, 11052), B(8382, 11051), Sep, B(8407, 11058), B(8408, 11059), B(8406, 11060), Sep,
          B(8416, 11023), B(8417, 11025), B(8418, 11026), Sep, B(8447, 11015), B(8438, 11053)}},
        {"Fits", 10302, 15301,
         {B(7110, 11027), B(7117, 11028), Sep, B(9311, 11065), B(9312, 11066), B(9314, 11017), Sep, B(9315, 11064),
          B(9331, 11054), B(9332, 11055), B(9319, 11014), B(9361, 11015), B(9358, 11053), Sep, B(9366, 11023),
          B(9369, 11024)}},
        {"Projektbeschreibung", 5101, 5101,
         {B(7110, 11027), B(7117, 11028), B(7162, 11017), Sep, B(16216, 6806), B(16215, 11020), Sep,
          B(24351, 11074), B(24353, 11075), B(24352, 11076), Sep, B(24321, 11077), Sep, B(16220, 11081),
          B(16221, 11082), B(16222, 11083), Sep, B(16236, 11085), B(16237, 11086), B(16238, 11087), Sep,
          B(16239, 11088), Sep, B(16233, 11080), B(16232, 11084)}},
    };
    return groups;
}

int ToolGroupOf(int32_t windowId)
{
    // These ids lie outside the data view's range, which ends at 5098, but are served by its
    // group.
    if (windowId == -1 || windowId == 5099 || windowId == 5100)
        windowId = 100;
    const std::vector<ToolGroup>& groups = ToolGroups();
    // Starts at 1 because group 0 belongs to the general bar; window id 0 therefore gives -1. Id
    // 5150 gives 2, and 5101 gives 8, a range of a single id.
    for (size_t g = 1; g < groups.size(); ++g)
        if (windowId >= groups[g].firstId && windowId <= groups[g].lastId)
            return static_cast<int>(g);
    return -1;
}

// A separator becomes 0, which Fill turns back into a separator. A group out of range gives an
// empty list.
std::vector<int> GroupCommandIds(int group)
{
    std::vector<int> ids;
    if (group < 0 || group >= static_cast<int>(ToolGroups().size()))
        return ids;
    for (const ToolButton& b : ToolGroups()[static_cast<size_t>(group)].buttons)
        ids.push_back(b.kind == 5 ? 0 : b.command);
    return ids;
}

Toolbars::Toolbars(QMainWindow* frame, PWindow* target) : frame_(frame), target_(target)
{
    general_ = new QToolBar(ToQ(ToolGroups()[0].title), frame);
    // saveState and restoreState recognise a toolbar by its object name, so a renamed bar would no
    // longer find its stored place.
    general_->setObjectName(QStringLiteral("Toolbar0"));
    specific_ = new QToolBar(ToQ(ToolGroups()[1].title), frame);
    specific_->setObjectName(QStringLiteral("Toolbar1"));
    frame->addToolBar(Qt::TopToolBarArea, general_);
    frame->addToolBar(Qt::TopToolBarArea, specific_);
    // Fill takes the labels from the frame's menu bar, so the menus should be there by now;
    // without them the hints serve as labels.
    Fill(general_, GroupCommandIds(0));
    Fill(specific_, GroupCommandIds(1));
    ApplyStyle();
    // A command may change the state of others, so the buttons are refreshed right after a click
    // instead of up to 250 ms later.
    for (QToolBar* bar : {general_.data(), specific_.data()})
        QObject::connect(bar, &QToolBar::actionTriggered, bar, [this] { RunEnablers(); });
    enablerTimer_ = new QTimer(frame);
    enablerTimer_->setInterval(250);
    QObject::connect(enablerTimer_, &QTimer::timeout, frame, [this] { RunEnablers(); });
    enablerTimer_->start();
}

Toolbars::~Toolbars()
{
    // The timer's handler uses this object, so the timer must not run on in the frame after it.
    delete enablerTimer_;
}

void Toolbars::RunEnablers()
{
    if (!target_)
        return;
    for (QToolBar* bar : {general_.data(), specific_.data()}) {
        if (!bar)
            continue;
        for (QAction* a : bar->actions()) {
            const int id = ActionCommandId(a);
            if (id == 0)
                continue;
            CommandEnabler ce(id);
            target_->EnableCommand(ce);
            a->setEnabled(ce.enabled);
            // A negative checked means the command has no check state, so its button is no toggle.
            // This comes before setChecked, which Qt ignores on an action that is not checkable.
            // setChecked does not emit triggered, so the click handler is not started from here.
            a->setCheckable(ce.checked >= 0);
            if (ce.checked >= 0)
                a->setChecked(ce.checked == 1);
        }
    }
}

void Toolbars::Fill(QToolBar* bar, const std::vector<int>& ids)
{
    // The bar's own actions of the last fill go with their buttons and the
    // set-number edit (clear() only takes them off the bar).
    const QList<QAction*> old = bar->actions();
    bar->clear();
    // deleteLater rather than delete, so that a refill during a button's own click does not
    // destroy the button while it is still in use.
    for (QAction* a : old)
        if (a->parent() == bar)
            a->deleteLater();
    QMenuBar* menus = frame_ ? frame_->menuBar() : nullptr;
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        // The ids do not tell the kind, so the first table entry with this id is looked up. An id
        // that is in no group leaves button null and is treated as an ordinary button.
        const ToolButton* button = nullptr;
        for (const ToolGroup& g : ToolGroups())
            for (const ToolButton& b : g.buttons)
                if (!button && b.command == id)
                    button = &b;
        if (button && button->kind == 4) {
            bar->addWidget(new SetNumberEdit(button->value, bar));
            continue;
        }
        // The text of the command's menu item, else its hint; either is
        // the button's tooltip. The status bar shows the command's hint.
        const std::string hint = ToolCommandHint(id);
        std::string label = MenuText(menus, id);
        if (label.empty())
            label = hint;
        QAction* a = BindCommand(bar->addAction(ToolButtonIcon(id), ToQ(label)), id, target_);
        a->setToolTip(ToQ(label));
        // Kept on the action because ApplyStyle sets or clears the status tip as the mode changes
        // and needs the text again.
        a->setProperty(kHintProperty, ToQ(hint));
    }
}

// Works from the flags alone, so it can be repeated at will, after a flag has changed or a bar has
// new buttons.
void Toolbars::ApplyStyle()
{
    for (QToolBar* bar : {general_.data(), specific_.data()}) {
        if (!bar)
            continue;
        bar->setMovable(!fixed_);
        for (QAction* a : bar->actions()) {
            a->setStatusTip(hintMode_ == 2 ? a->property(kHintProperty).toString() : QString());
            // Separators and the set-number edit are not QToolButtons; the cast gives null and
            // they are left as they are.
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                b->setAutoRaise(flat_);
                // Blanks the button's tip but leaves the action's, from which it can be brought
                // back.
                b->setToolTip(toolTips_ ? a->toolTip() : QString());
            }
        }
        bar->update();
    }
}

// Mode -2 asks the frame for the window id and gives up below 1, -1 takes the data view, and 1
// does nothing once a context has been shown. With other modes windowId counts as passed in.
void Toolbars::Context(int32_t windowId, intptr_t mode)
{
    if (!specific_)
        return;
    if (mode == -2) {
        windowId = static_cast<int32_t>(SendMessageTo(frame_, UM_GETWINDOWID, 0, 0));
        if (windowId < 1)
            return;
    } else if (mode == -1) {
        windowId = 100;
    } else if (mode == 1 && shownFirstId_ != -1) {
        return;
    }
    const int group = ToolGroupOf(windowId);
    // A window without a group leaves the bar as it was.
    if (group < 0)
        return;
    const ToolGroup& g = ToolGroups()[static_cast<size_t>(group)];
    // Windows of one group share their buttons, so moving between them does not rebuild the bar.
    if (g.firstId != shownFirstId_) {
        Fill(specific_, GroupCommandIds(group));
        specific_->setWindowTitle(ToQ(g.title));
        shownFirstId_ = g.firstId;
        ApplyStyle();
    }
    // Also needed without a refill, as another window of the same group may allow other commands.
    RunEnablers();
}

bool Toolbars::SetUserButtons(const std::vector<std::pair<int, std::string>>& buttons)
{
    if (!general_)
        return false;
    std::vector<int> ids = GroupCommandIds(0);
    // Starts again from the standard buttons, so a second call replaces the user buttons instead
    // of adding to them.
    Fill(general_, ids);
    std::vector<std::pair<int, std::string>> sorted = buttons;
    // Orders by number, then by text. Equal numbers are not merged: both get a button, with the
    // same command id.
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty())
        general_->addSeparator();
    for (const auto& [number, text] : sorted) {
        const int id = kUserButtonFirst + number;
        if (id > kUserButtonLast)
            continue;
        // The caption, and after the first line break the hint.
        const size_t cut = text.find('\n');
        // "Start\nStartet die Messung" gives the caption "Start" and the tooltip after it. Without
        // a line break cut is npos, and substr returns the whole text.
        QAction* a = BindCommand(general_->addAction(ToQ(text.substr(0, cut))), id, target_);
        a->setToolTip(cut == std::string::npos ? QString() : ToQ(text.substr(cut + 1)));
        a->setProperty(kHintProperty, ToQ(ToolCommandHint(id)));
    }
    ApplyStyle();
    return true;
}

// Showing or hiding a bar is complete at once and returns; the style switches go on to ApplyStyle.
// Unknown ids change nothing.
void Toolbars::HandleCommand(int id)
{
    switch (id) {
    case CM_TOOLBARGENERAL:
        if (general_)
            general_->setVisible(!general_->isVisible());
        return;
    case CM_TOOLBARSPECIFIC:
        if (specific_)
            specific_->setVisible(!specific_->isVisible());
        return;
    case CM_TOOLBARFLAT:
        if (general_)
            flat_ = !flat_;
        break;
    case CM_TOOLBARSTATUSHINTS:
        // Switches between 0 and 2; any other value read from the profile becomes 2 at the first
        // switch.
        hintMode_ = hintMode_ == 2 ? 0 : 2;
        break;
    case CM_TOOLBARTOOLTIPS:
        toolTips_ = !toolTips_;
        break;
    case CM_TOOLBARFIXED:
        fixed_ = !fixed_;
        break;
    default:
        return;
    }
    ApplyStyle();
}

// Reports the same states that HandleCommand changes. False tells the caller that the id is not a
// toolbar command.
bool Toolbars::EnableCommand(CommandEnabler& ce) const
{
    switch (ce.id) {
    case CM_TOOLBARGENERAL: ce.SetCheck(general_ && general_->isVisible()); return true;
    case CM_TOOLBARSPECIFIC: ce.SetCheck(specific_ && specific_->isVisible()); return true;
    case CM_TOOLBARFLAT: ce.SetCheck(flat_ && general_); return true;
    case CM_TOOLBARSTATUSHINTS: ce.SetCheck(hintMode_ == 2); return true;
    case CM_TOOLBARTOOLTIPS: ce.SetCheck(toolTips_); return true;
    case CM_TOOLBARFIXED: ce.SetCheck(fixed_); return true;
    default: return false;
    }
}

// Makes a new menu on each call, owned by parent.
QMenu* Toolbars::ContextMenu(QWidget* parent, PWindow* target) const
{
    auto* menu = new QMenu(QStringLiteral("Symbolleisten"), parent);
    AddCommandItem(menu, CM_TOOLBARGENERAL, "&Allgemeine Symbolleiste", target);
    AddCommandItem(menu, CM_TOOLBARSPECIFIC, "&Fenster-spezifische Symbolleiste", target);
    AddCommandItem(menu, CM_TOOLBARFLAT, "&Schaltflächen in flachem Stil", target);
    AddCommandItem(menu, CM_TOOLBARSTATUSHINTS, "&Hinweise zu Symbolen in der Statuszeile", target);
    AddCommandItem(menu, CM_TOOLBARFIXED, "Symbolleisten fi&xieren", target);
    return menu;
}

void Toolbars::LoadLayout()
{
    ProfileSection s(GetProductKey(), "Toolbars");
    // The present value is passed as the default, so a missing entry leaves it as it is.
    hintMode_ = s.ReadInt("HintMode", hintMode_);
    fixed_ = s.ReadInt("Fixed", fixed_ ? 1 : 0) != 0;
    char hex[4096];
    if (frame_ && s.ReadString("Layout", hex, sizeof hex, "") && hex[0])
        frame_->restoreState(QByteArray::fromHex(QByteArray(hex)));
    // The mode and the fixing just read reach the buttons and bars through this call.
    ApplyStyle();
}

void Toolbars::SaveLayout() const
{
    if (!frame_)
        return;
    ProfileSection s(GetProductKey(), "Toolbars");
    s.WriteInt("HintMode", hintMode_);
    s.WriteInt("Fixed", fixed_ ? 1 : 0);
    // saveState returns binary data; as hex digits it fits a text entry, and LoadLayout turns it
    // back with fromHex.
    s.WriteString("Layout", frame_->saveState().toHex().constData());
}
