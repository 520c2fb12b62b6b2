// The window layers of the MDI client (see Quelmo.h): nine named working sets
// of document windows and layer 0 showing them all; switching keeps each
// layer's Z order in the windows' tags.
#include "app/Quelmo.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cstdio>

#include "app/ClientCommands.h"
#include "app/ClientRecentItems.h"
#include "app/DecMDIFrame.h"
#include "app/LayerTexts.h"
#include "app/MainMenu.h"
#include "app/ProductBoxes.h"
#include "platform/Commands.h"
#include "base/TextFuncs.h"
#include "base/Utf8Chars.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"
#include "shell/PrivateMessages.h"

namespace {

// Decides which document windows are visible by a mask in each window, with one bit per layer:
// layer 1 is 1, layer 9 is 256, and layer 0 has no bit. Commands change these masks and then
// either tell the single window to follow or run ApplyLayer over all of them. SelectLayer saves
// the stacking order, changes currentLayer_ and applies the new layer, in that order. Most changes
// end in BuildMenuBar, because the layer items in the menu depend on the masks of all windows
// together.
uint16_t LayerBit(int k)
{
    return k >= 1 && k <= 9 ? static_cast<uint16_t>(1u << (k - 1)) : 0;
}

// Marks the menu-bar actions the client put there for its layers.
constexpr const char* kLayerItemName = "layerItem";

// Asks the target layer and whether only windows of no other layer are
// duplicated; false when cancelled.
bool AskDuplicateOrReduce(QWidget* parent, int32_t& target, bool& onlySingle)
{
    InputDescr descr;
    descr.Set("Aktuelle Ebene duplizieren oder reduzieren",
              "Zielebene:     (Aktuelle Ebene,\n um doppelte Fenster auszublenden)", 0,
              "Nur Fenster duplizieren, die in keiner weiteren Ebenen erscheinen", onlySingle ? IDF_OPTION : 0);
    IntInputDialog dialog(descr, &target, 1, 9, parent);
    if (dialog.Execute() != IDOK)
        return false;
    // The dialog leaves the option in the descriptor's flags; after a cancel onlySingle keeps its
    // old value.
    onlySingle = (descr.flags & IDF_OPTION) != 0;
    return true;
}

// The constant exists for its initialiser, which enters the dialog in the catalogue with sample
// answers; the captured calls use locals, so the remembered answers of DuplicateOrReduceLayer stay
// untouched.
[[maybe_unused]] const bool kListedQuelmoLayers = ListDialog("layer_duplicate_or_reduce", [](QWidget* parent) {
    int32_t target = 2;
    bool onlySingle = true;
    AskDuplicateOrReduce(parent, target, onlySingle);
});

} // namespace

// Gives 0 in layer 0, which DuplicateOrReduce passes on as "no current layer bit".
int64_t Quelmo::CurrentLayerMask() const
{
    return LayerBit(currentLayer_);
}

// The message counts layers from 0, so layer 1 is sent as 0 and layer 0 as -1. Callers change the
// window's mask first, since the request carries the layer but not the mask.
void Quelmo::ApplyMembership(DMDIChild& child, int layer)
{
    SendMessageTo(&child, UM_LAYERREQUEST, 9, layer - 1);
}

// Renumbers the windows' tags from the present stacking order and stores them back in the windows.
// It reads currentLayer_ to tell which windows take part, so it must run while the layer being
// left is still current.
std::vector<LayerTag> Quelmo::SaveLayerOrder()
{
    std::vector<LayerTag> tags;
    CollectWindows(tags);
    NormaliseLayerTags(tags);
    std::vector<const void*> z;
    // The stacking list can hold widgets that are no document windows; these are left out.
    for (QWidget* w : ZOrder())
        if (DMDIChild* child = AsDMDIChild(w))
            z.push_back(child);
    // Runs parallel to tags: entry i says whether window i belongs to the layer, and in layer 0
    // all do.
    std::vector<bool> inLayer;
    for (const LayerTag& t : tags)
        inLayer.push_back(currentLayer_ == 0 || (t.window->LayerMask() & LayerBit(currentLayer_)));
    ReorderLayerTags(z, tags, inLayer);
    for (const LayerTag& t : tags)
        SendMessageTo(t.window, UM_WINDOWTAG, static_cast<uintptr_t>(t.tag & 0xFFFF), 0);
    return tags;
}

// Works by repeatedly taking the window with the largest remaining tag: tags 3, 1, 2 are raised as
// 3, 2, 1, which leaves 1 on top. The list is a copy that is used up on the way.
void Quelmo::ApplyLayer(std::vector<LayerTag> tags)
{
    // Guarded pointers, as raising and activating run event code in which a window could be
    // destroyed.
    std::vector<QPointer<DMDIChild>> shown;
    while (!tags.empty()) {
        size_t top = 0;
        for (size_t i = 1; i < tags.size(); ++i)
            if (tags[i].tag > tags[top].tag)
                top = i;
        DMDIChild* w = tags[top].window;
        // An answer above 1 is taken to mean that the window is visible in this layer; others are
        // neither raised nor activated.
        if (SendMessageTo(w, UM_LAYERREQUEST, 9, currentLayer_ - 1) > 1) {
            // Raised from the bottom of the layer upwards: the smallest tag
            // ends on top, as it was when the layer was left.
            w->raise();
            shown.emplace_back(w);
        }
        // The last entry fills the gap. That upsets the order of the list, which does no harm
        // because the largest tag is searched anew each round.
        tags[top] = tags.back();
        tags.pop_back();
    }
    if (!shown.empty() && shown.back()) {
        setActiveSubWindow(shown.back());
        // The activation may move the window it deactivates beneath the
        // next one: the order is set once more, from the bottom up.
        for (const QPointer<DMDIChild>& w : shown)
            if (w)
                w->raise();
    }
    // If the layer shows nothing, the active window is a hidden one or there is none, and the
    // activation is cleared before the menu is built for it.
    ShowPlaceholderIfHidden();
    BuildMenuBar(ActiveChild(), true);
}

// For changes of membership within the same layer: it uses the tags as collected and does not save
// the present stacking order first.
void Quelmo::ApplyLayer()
{
    std::vector<LayerTag> tags;
    CollectWindows(tags);
    ApplyLayer(std::move(tags));
}

void Quelmo::ShowPlaceholderIfHidden()
{
    DMDIChild* active = ActiveChild();
    if (!active || !active->isVisible())
        ActivateChild(nullptr);
}

void Quelmo::SelectLayer(int k)
{
    if (k == currentLayer_) {
        UpdateTitle();
        return;
    }
    // Must precede the change of currentLayer_, otherwise the order would be recorded for the
    // windows of the new layer.
    std::vector<LayerTag> tags = SaveLayerOrder();
    currentLayer_ = k;
    ApplyLayer(std::move(tags));
    UpdateTitle();
}

// Sets the target's bit, then clears the current layer's. A window with mask 1 moved from layer 1
// to layer 3 goes from 1 to 5 to 4. The first command gives k = 0, which has no bit, so it only
// takes the window out of the current layer. In layer 0 nothing is cleared and the window stays
// visible.
void Quelmo::MoveToLayer(int command)
{
    DMDIChild* child = ActiveChild();
    if (!child)
        return;
    const int k = command - CM_LAYERMOVE_FIRST;
    child->SetLayerMask(child->LayerMask() | LayerBit(k));
    if (currentLayer_ != 0) {
        child->SetLayerMask(child->LayerMask() & ~LayerBit(currentLayer_));
        ApplyMembership(*child, currentLayer_);
        // The window has just hidden itself while active, so the activation is dropped.
        if (child == ActiveChild() && !child->isVisible())
            ActivateChild(nullptr);
    }
    BuildMenuBar(ActiveChild(), false);
}

void Quelmo::ClearLayer(int command)
{
    int layer = 0;
    uint16_t bits = 0;
    if (command == CM_LAYERCLEARCURRENT) {
        if (currentLayer_ == 0) {
            ShowProductError(this, "Aus Ebene 0 können Fenster nicht entfernt werden, Ebene 0 zeigt immer alle Fenster!");
            return;
        }
        layer = currentLayer_;
        bits = LayerBit(layer);
    } else if (command == CM_LAYERCLEARALL) {
        // 511 is the sum of all nine layer bits; layer stays 0 here, which is why the test further
        // down looks at bits as well.
        bits = 511;
    } else {
        // The clear commands start at layer 1, unlike the move commands, whose first one stands
        // for 0.
        layer = command - CM_LAYERCLEAR_FIRST + 1;
        bits = LayerBit(layer);
    }
    // a4 names the bits to change and a8 their new value, so the visited windows lose these layers
    // and keep the others.
    VisitRequest r;
    r.code = VISIT_SET_LAYERS;
    r.a4 = bits;
    r.a8 = 0;
    VisitChildren(r);
    // Windows need hiding only when the layer on screen was emptied; for another layer, or in
    // layer 0, just the menu items change.
    if ((layer != 0 && layer == currentLayer_) || (bits == 511 && currentLayer_ != 0))
        ApplyLayer();
    else
        BuildMenuBar(ActiveChild(), false);
}

// A target other than the current layer receives the current layer's windows; the current layer as
// target is reduced instead. Reducing needs onlySingle, and without it nothing is done and false
// is returned.
bool Quelmo::DuplicateOrReduce(int target, bool onlySingle)
{
    const int64_t m = LayerBit(target);
    VisitRequest r;
    if (target == currentLayer_) {
        if (!onlySingle)
            return false;
        r.code = VISIT_REMOVE_LAYERS;
        r.a4 = static_cast<int32_t>(m);
        // All bits except the target's: for layer 3, m is 4 and a8 is 0xFFFB, which stands for
        // "any other layer".
        r.a8 = ~m & 0xFFFF;
    } else {
        r.code = onlySingle ? VISIT_ADD_LAYERS_ONLY : VISIT_ADD_LAYERS;
        r.a4 = static_cast<int32_t>(m);
        // In layer 0 this is 0, as no bit belongs to that layer.
        r.a8 = CurrentLayerMask();
    }
    VisitChildren(r);
    if (target == currentLayer_)
        ApplyLayer();
    else
        BuildMenuBar(ActiveChild(), false);
    return true;
}

void Quelmo::DuplicateToLayer()
{
    DMDIChild* child = ActiveChild();
    if (!child)
        return;
    // The last answer is kept for the next use. If it equals the current layer, the following one
    // is proposed: 4 becomes 5, and 9 wraps to 1.
    static int target = 1;
    if (target == currentLayer_)
        target = target % 9 + 1;
    QPointer<DMDIChild> asked = child;
    for (;;) {
        int32_t t = target;
        IntInputDialog dialog("Aktives Fenster in eine andere Ebene duplizieren",
                              "In welcher Ebene soll das aktive Fenster zusätzlich angezeigt werden?", &t, 1, 9, 0,
                              this);
        if (dialog.Execute() != IDOK)
            return;
        target = t;
        if (target != currentLayer_)
            break;
        ShowProductError(this, "Bitte eine andere als die aktive Ebene auswählen!");
    }
    // The dialog lets events run, so the window may be gone or no longer active; then nothing is
    // changed.
    if (asked && asked == ActiveChild()) {
        // The target is not the current layer, so what is on screen stays as it is and no layer
        // request is needed.
        asked->SetLayerMask(asked->LayerMask() | LayerBit(target));
        BuildMenuBar(asked, false);
    }
}

void Quelmo::DuplicateOrReduceLayer()
{
    // Both answers persist from one use to the next.
    static int32_t target = 0;
    static bool onlySingle = true;
    // Only the first use derives a proposal: the layer after the current one, 1 from layer 0 and
    // again 1 from layer 9.
    if (target == 0)
        target = currentLayer_ % 9 + 1;
    if (!AskDuplicateOrReduce(this, target, onlySingle))
        return;
    DuplicateOrReduce(target, onlySingle);
}

// Returns true only if the membership changed; layer 0 shows everything and has no bit to set.
bool Quelmo::AddToCurrentLayer(DMDIChild& child)
{
    if (currentLayer_ == 0 || (child.LayerMask() & LayerBit(currentLayer_)))
        return false;
    child.SetLayerMask(child.LayerMask() | LayerBit(currentLayer_));
    ApplyMembership(child, currentLayer_);
    return true;
}

// The counterpart of AddToCurrentLayer. The window removed may be the active one, so the
// activation is checked afterwards.
bool Quelmo::RemoveFromCurrentLayer(DMDIChild& child)
{
    if (currentLayer_ == 0 || !(child.LayerMask() & LayerBit(currentLayer_)))
        return false;
    child.SetLayerMask(child.LayerMask() & ~LayerBit(currentLayer_));
    ApplyMembership(child, currentLayer_);
    ShowPlaceholderIfHidden();
    return true;
}

// The window titles the layer pick lists, in characters.
constexpr size_t kPickTitleMax = 254;

// False means that there was nothing to choose from: layer 0 is current or no window fits. A
// cancelled dialog still returns true.
bool Quelmo::PickLayerWindows(bool add)
{
    const int k = currentLayer_;
    if (k == 0) {
        ShowProductError(this, "Bitte zuerst eine Ebene auswählen!");
        return false;
    }
    // Adding offers the windows this layer hides, removing the ones it shows.
    std::vector<QPointer<DMDIChild>> listed;
    std::vector<std::string> titles;
    int active = -1;
    for (DMDIChild* child : Children()) {
        // One comparison serves both directions: adding keeps the hidden windows, removing the
        // others. Disabled windows are never offered.
        if (!child->isEnabled() || child->isHidden() != add)
            continue;
        // The size before the append is the row this window is about to get.
        if (child == ActiveChild())
            active = static_cast<int>(listed.size());
        std::string title = FromQ(child->windowTitle());
        title.resize(Utf8CharsLength(title, kPickTitleMax));
        titles.push_back(std::move(title));
        listed.emplace_back(child);
    }
    if (listed.empty())
        return false;
    char caption[80];
    std::snprintf(caption, sizeof caption,
                  add ? "Ein oder mehrere Fenster für Ebene %d auswählen" : "Ein oder mehrere Fenster aus Ebene %d entfernen",
                  k);
    IndexList chosen;
    StringListGenerator generator(std::move(titles), active);
    ListSelDialog dialog(this, chosen, generator, caption, caption, 0, 0);
    if (dialog.Execute() != IDOK)
        return true;
    for (int32_t row : chosen.Items()) {
        // Rows index listed, which was filled in step with titles. A window closed during the
        // dialog leaves a null pointer and is skipped.
        if (row < 0 || row >= static_cast<int32_t>(listed.size()) || !listed[static_cast<size_t>(row)])
            continue;
        DMDIChild& child = *listed[static_cast<size_t>(row)];
        if (add)
            AddToCurrentLayer(child);
        else
            RemoveFromCurrentLayer(child);
    }
    BuildMenuBar(ActiveChild(), false);
    return true;
}

void Quelmo::RenameLayer()
{
    if (currentLayer_ == 0)
        return;
    std::string& name = layerNames_[static_cast<size_t>(currentLayer_ - 1)];
    // The prompt edits a copy, so a cancel leaves the stored name alone.
    std::string text = name;
    if (!AppPrompts().InputValue(this, "Aktive Ebene umbennen:",
                                 "Ebenenname (max. 31 Zeichen, '&&' für Kürzel):", text))
        return;
    // The limit counts bytes; the prefix function moves the cut so that no UTF-8 character is
    // split.
    name = text.substr(0, Utf8PrefixLength(text.c_str(), std::min(text.size(), kLayerNameMax)));
    BuildMenuBar(ActiveChild(), false);
}

void Quelmo::SetLayerName(int k, const std::string& name)
{
    if (k >= 1 && k <= 9)
        layerNames_[static_cast<size_t>(k - 1)] =
            name.substr(0, Utf8PrefixLength(name.c_str(), std::min(name.size(), kLayerNameMax)));
}

// The visit collects the masks of all windows in r.a4: masks 1 and 4 give 5, so layers 1 and 3 are
// known to be in use.
std::vector<std::pair<int, std::string>> Quelmo::LayerItems()
{
    VisitRequest r;
    r.code = VISIT_OR_LAYERS;
    VisitChildren(r);
    return LayerMenuItems(static_cast<uint32_t>(r.a4), currentLayer_, layerNames_);
}

void Quelmo::BuildMenuBar(DMDIChild* child, bool notifyToolbar)
{
    auto* main = qobject_cast<QMainWindow*>(window());
    const std::vector<std::pair<int, std::string>> items = LayerItems();
    if (main && main->menuBar()) {
        QMenuBar* bar = main->menuBar();
        // With a DecMDIFrame the whole bar is cleared and rebuilt; in any other main window only
        // the layer items are exchanged and its own menus stay.
        auto* frame = dynamic_cast<DecMDIFrame*>(main);
        for (QAction* a : bar->actions()) {
            if (a->objectName() == kLayerItemName) {
                bar->removeAction(a);
                // Deleted later, because this very action may be the one whose command is still
                // running.
                a->deleteLater();
            } else if (frame) {
                bar->removeAction(a);
            }
        }
        // The main menu's groups with the active window's groups merged in.
        if (frame)
            for (QMenu* popup : MergeMenus(frame->MainMenu(), child ? child->MenuDescriptor() : nullptr))
                bar->addMenu(popup);
        for (const auto& [id, text] : items)
            BindCommand(bar->addAction(ToQ(text)), id, AsPWindow(main))->setObjectName(kLayerItemName);
    }
    // Without a window the message carries 0 and -1 in place of the window's id and 0.
    if (notifyToolbar && main)
        PostMessageTo(main, UM_TOOLBARCONTEXT, child ? static_cast<uintptr_t>(child->WindowId()) : 0,
                      child ? 0 : -1);
}

// The window with the id gone can still be reported as active while it closes, so it is treated
// like no window, as is a hidden one.
void Quelmo::FollowActiveChild(int32_t gone)
{
    if (closing_)
        return;
    DMDIChild* active = ActiveChild();
    if (active && (active->WindowId() == gone || !active->isVisible()))
        active = nullptr;
    BuildMenuBar(active, true);
}

void Quelmo::InsertProjectMenu(MenuDescr* menu, bool asItems)
{
    if (!menu || menu->popups.empty() || !menu->popups.front())
        return;
    QMenu* first = menu->popups.front();
    QWidget* main = window();
    PWindow* target = AsPWindow(main);
    QMenu* project = BuildProjectMenu(first, target);
    // Null for an empty popup; Qt then appends instead of inserting.
    QAction* before = first->actions().value(0);
    if (asItems) {
        // The items of menu 7102 (popups as popups, empty texts left out), a separator.
        for (QAction* a : project->actions()) {
            if (a->text().isEmpty())
                continue;
            // actions() returned a copy of the list, so taking items out does not disturb the
            // loop. Each goes before the same action, which keeps their order.
            project->removeAction(a);
            first->insertAction(before, a);
        }
        first->insertSeparator(before);
    } else {
        first->insertMenu(before, project);
    }
    // The popup runs the main window's enablers and shows the recent
    // projects as the main menu's project popup does; moved items are
    // enabled by the window, which hands the client's commands on.
    QPointer<QWidget> owner = main;
    if (!asItems)
        connect(project, &QMenu::aboutToShow, project, [this, project, owner] {
            if (PWindow* pw = AsPWindow(owner)) {
                ClientRecentItems::RefreshRecentMenus(project, pw);
                RunMenuEnablers(project, pw);
            }
        });
}

// Answers 1 and fills in the layer counted from 0, so layer 0 is reported as -1. Any other wParam
// or a missing payload gives 0 and writes nothing.
intptr_t Quelmo::CurrentLayerRequest(uintptr_t wParam, intptr_t lParam)
{
    int32_t* layer = MessagePayload<int32_t>(lParam);
    if (wParam != 0 || !layer)
        return 0;
    *layer = currentLayer_ - 1;
    return 1;
}
