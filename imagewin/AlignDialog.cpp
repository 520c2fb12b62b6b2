// The manual alignment dialog (see AlignDialog.h).
#include "imagewin/AlignDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "imagedoc/ImageDocument.h"
#include "imagewin/XPictureWindow.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "stack/AlignEntryText.h"
#include "stack/ImageList.h"
#include "stack/ImageListRows.h"
#include "ui/HEdit.h"
#include "ui/MenuButton.h"
#include "ui/NumEdit.h"
#include "ui/NumEditClasses.h"
#include "ui/NumEditModel.h"
#include "ui/RadioGroup.h"

namespace {

// Lets the user align frames by hand against a master, in one or two picture rows beside the list
// of frames. Buttons, keys and edits end up in HandleCommand or MoveByKeys, and mouse drags and
// list actions in HandleMessage; these change the ManualAlignment or its ImageComparison, and
// Refresh copies the new state back into the controls. The alignment must be started before the
// controls are built, since they point into its settings and pictures. While refreshing_ or
// dropping_ is set, a change of the current row is not taken as a pick. Limit runs advance by
// timer.
DialogDescr AlignDescr()
{
    DialogDescr d;
    d.resourceId = AlignDialog::kDialogId;
    d.helpTopic = AlignDialog::kHelpTopic;
    return d;
}

// The edits whose keys stay theirs (arrows and Enter step or validate them).
const uint16_t kStepEdits[] = {19430, 19431, 19432, 19433, 19434, 19435, 19438, 19439, 19440, 19471, 19437, 19473};

// The index is both the bit in the settings' options and the offset from kOptions, so text 7
// belongs to bit 128 and control kOptions + 7. A new order here would have to follow the bits.
constexpr const char* kOptionTexts[9] = {
    ".. immer Sch&werpunktsuche", "&Markierte Bilder sperren", "Auto-&Justage", "&§", "Rotation", "oo",
    ".. ab aktueller &Position", "&Nur markierte Bilder auswählen", "&Skalierung einrasten"};
// Shared by BuildControls and Refresh, which puts it back on the button when a run has ended.
constexpr const char* kLimitRunText = "     ... bis &Limit:";

// The zoom of a window: magnify small sections, divide large ones.
int32_t ChooseZoom(int32_t width, int32_t height, int windows)
{
    // The tighter side decides: one window of 60 x 50 gives min(350 / 50, 250 / 60) = 4, a
    // fourfold magnification. The max calls keep an empty section from dividing by 0.
    int32_t z = std::min((windows == 1 ? 350 : 250) / std::max(1, height), 250 / std::max(1, width));
    if (z > 1)
        return z;
    // The size assumed when there is no primary screen.
    QSize screen(1920, 1080);
    if (QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // One window of 1600 x 1200 on a free area of 1920 x 1080 gives max(1199 / 540, 1599 / 384) =
    // 4, hence -5: a fifth of the size, 320 pixels wide. A negative zoom is a divisor, and -1
    // cannot arise because v = 0 gives 1.
    const int32_t v = std::max((height - 1) / std::max(1, screen.height() / (windows == 1 ? 2 : 3)),
                               (width - 1) / std::max(1, screen.width() / 5));
    return v >= 1 ? -(v + 1) : 1;
}

// Returns the edit under its own type, so that the call can stand inside AddCtrl or before a
// SetValue.
template <class Edit>
Edit* Bound(Edit* edit)
{
    edit->SetEditFlags(static_cast<uint16_t>(NotifyOnStep | NotifyOnEdit | WriteThrough));
    return edit;
}

} // namespace

// Empty until somebody sets it; Beep is silent then.
std::function<void()> AlignDialog::beepHook;

// --- The list box. ---

// The entry position each row stands for.
constexpr int kPositionRole = Qt::UserRole + 1;

void AlignListData::Fill(HDragList& list)
{
    dialog_.FillList(list);
}

// The moves themselves stay in Results, where the dialog fetches them on code 0. A drop that moved
// nothing sends no message.
bool AlignListData::Notify(HDragList*)
{
    if (!Results().empty())
        SendMessageTo(&dialog_, AlignDialog::kList, 0, 0);
    return false;
}

ImageListBox::ImageListBox(QWidget* parent, AlignDialog& dialog, DragListData* model)
    : ChkDragList(parent, AlignDialog::kList, DLF_ONE_SPECIAL | DLF_DRAG, model), dialog_(dialog)
{
}

// Changes no row itself: the dialog gets code 1, and its refill then draws the master's mark from
// the list's own data.
int ImageListBox::ToggleSpecial(int row)
{
    if (row < 0 || row >= count())
        return -1;
    SendMessageTo(&dialog_, AlignDialog::kList, 1, row);
    return row;
}

// The mark is toggled first, so RowData holds the new state: code 3 reports a mark set, code 2 a
// mark removed.
void ImageListBox::ToggleMarkNotified(int row)
{
    ToggleMark(row);
    if (row >= 0 && row < count())
        SendMessageTo(&dialog_, AlignDialog::kList, (RowData(row) & DLR_CHECKED) ? 3 : 2, row);
}

void ImageListBox::Dropped(int row, QPoint point, bool overList)
{
    // Only a drop on the row's own check box toggles its mark; any other
    // drop moves the row.
    const int source = Source();
    const bool onItself = source >= 0 && source < count() && row == source;
    const int before = onItself ? RowData(source) & DLR_CHECKED : -1;
    // The base class can change the current row while it moves rows, and that is no pick of the
    // user; the hold spans just this call.
    dialog_.HoldListSelection(true);
    ChkDragList::Dropped(row, point, overList);
    dialog_.HoldListSelection(false);
    // The base class decides whether the drop hit the check box. Only a comparison with the mark
    // from before tells whether there is something to report.
    if (onItself && (RowData(source) & DLR_CHECKED) != before)
        SendMessageTo(&dialog_, AlignDialog::kList, (RowData(source) & DLR_CHECKED) ? 3 : 2, source);
    dialog_.Refresh();
}

void ImageListBox::mousePressEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    // A press on the check box ends here; passed on to the base class, it would count as an
    // ordinary press on the row too.
    if (IsOnCheckArea(point)) {
        ToggleMarkNotified(RowAt(point));
        return;
    }
    ChkDragList::mousePressEvent(e);
}

// --- The dialog. ---

AlignDialog::AlignDialog(QWidget* parent, ImageDocument& doc, ImageQuestions& questions, ManualAlignHost& host)
    : HDialog(parent, AlignDescr()), host_(host), ma_(std::make_unique<ManualAlignment>(doc, questions, *this))
{
    setWindowTitle(ToQ("Ausrichten"));
    ImageComparison& cmp = ma_->Comparison();
    ma_->Start();
    // The zoom needs the section sizes, so it follows Start, and it precedes BuildControls, which
    // derives the size of the picture windows from it.
    for (int a = 0; a < cmp.WindowCount(); ++a) {
        AlignWindow& w = cmp.Window(a);
        w.zoom = ChooseZoom(w.width, w.height, cmp.WindowCount());
    }
    BuildControls();
}

AlignDialog::~AlignDialog() = default;

// The buddy makes the letter after the & in the text move the focus to the edit.
QLabel* AlignDialog::Labelled(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(ToQ(text), this);
    label->setBuddy(buddy);
    return label;
}

void AlignDialog::BuildControls()
{
    // The edits and radio groups below keep pointers to these fields, so the settings must stay at
    // their address while the dialog is in use.
    ManualAlignSettings& s = ma_->settings;
    ImageComparison& cmp = ma_->Comparison();
    auto* outer = new QHBoxLayout(this);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);

    // The picture rows with their displacement texts and arrows.
    for (int a = 0; a < cmp.WindowCount(); ++a) {
        AlignWindow& w = cmp.Window(a);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        const QSize shown(std::max(1, w.ToScreen(w.width)), std::max(1, w.ToScreen(w.height)));
        for (int k = 0; k < 3; ++k) {
            // The code names window and picture: the third picture of the second window gets 256 +
            // 32 = 288. PlaceInWholeView takes it apart again.
            auto* picture = new XPictureWindow(this, a * 256 + k * 16, shown);
            picture->SetDib(w.pictures[k].get());
            // The order is three pictures per window, and both Refresh and PlaceInWholeView count
            // on it for their index.
            pictures_.push_back(picture);
            row->addWidget(picture);
        }
        auto* side = new QGridLayout;
        texts_[a] = new QLabel(this);
        AddCtrl(texts_[a], a == 0 ? kText1 : kText2);
        side->addWidget(texts_[a], 0, 0, 1, 3);
        const int up = a == 0 ? kUp : kUp2, down = a == 0 ? kDown : kDown2;
        const int left = a == 0 ? kLeft : kLeft2, right = a == 0 ? kRight : kRight2;
        side->addWidget(AddButton(up, "^"), 1, 1);
        side->addWidget(AddButton(left, "<"), 2, 0);
        // Only the first row's button has the mnemonic; the same letter on both would make the
        // shortcut ambiguous.
        side->addWidget(AddButton(a == 0 ? kSearch : kSearch2, a == 0 ? "&o" : "o"), 2, 1);
        side->addWidget(AddButton(right, ">"), 2, 2);
        side->addWidget(AddButton(down, "v"), 3, 1);
        if (a == 0) {
            side->addWidget(AddButton(kCentroid, "&c"), 3, 0);
            side->addWidget(AddButton(kUndo, "&u"), 3, 2);
        }
        row->addLayout(side);
        row->addStretch(1);
        main->addLayout(row);
    }

    // Levels, backgrounds, search settings.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQ("Pegel"), this), 0, 0);
    grid->addWidget(new QLabel(ToQ("Untergrund"), this), 1, 0);
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(AddCtrl(Bound(new U16Edit(this, kLevel + c, &s.levels[c], 0, 255)), kLevel + c), 0, 1 + c);
        grid->addWidget(AddCtrl(Bound(new S16Edit(this, kBackground + c, &s.backgrounds[c], -255, 255)),
                                kBackground + c),
                        1, 1 + c);
    }
    grid->addWidget(Labelled("An&zahl Suchen", AddCtrl(Bound(new U16Edit(this, kCount, &s.searchCount, 1, 10)), kCount)),
                    2, 0);
    // The edit was created inside the label's call above and is found again by its ID.
    grid->addWidget(Item(kCount), 2, 1);
    grid->addWidget(Labelled("Suchra&dius", AddCtrl(Bound(new U16Edit(this, kRadius, &s.searchRadius, 1, 30)), kRadius)),
                    2, 2);
    grid->addWidget(Item(kRadius), 2, 3);
    grid->addWidget(new QLabel(ToQ("Interpol-Radius für Sub-Pixel "), this), 3, 0, 1, 3);
    grid->addWidget(AddCtrl(Bound(new U16Edit(this, kInterp, &s.interpRadius, 0, 10)), kInterp), 3, 3);
    grid->addWidget(new QLabel(ToQ("Gain"), this), 4, 0);
    // No target variable: the gain belongs to the alignment, so it is read with Gain here and
    // written by HandleCommand with SetGain.
    auto* gain = Bound(new DblEdit(this, kGain, nullptr, 0.00391015625, 1000));
    gain->SetValue(ma_->Gain());
    grid->addWidget(AddCtrl(gain, kGain), 4, 1);
    main->addLayout(grid);

    // The group writes through an int16_t pointer, so method has to be a field of 16 bits; the
    // same holds for resolution below.
    methods_ = new RadioGroup(this, kMethod, 5, true, reinterpret_cast<int16_t*>(&s.method));
    methods_->setTitle(ToQ("Vergleichsmethode"));
    const char* methodTexts[5] = {"&Kreuzkorrelation", "Differenz linear", "quadr.", "multipl.", "Gradient"};
    for (int i = 0; i < 5; ++i)
        methods_->Button(i)->setText(ToQ(methodTexts[i]));
    methods_->ArrangeInColumns(5);
    AddCtrl(methods_, kMethod);
    resolutions_ = new RadioGroup(this, kResolution, 4, true, reinterpret_cast<int16_t*>(&s.resolution));
    resolutions_->setTitle(ToQ("Auflös."));
    const char* resolutionTexts[4] = {"Pi&xel", "1/&2", "1/&4", "1/&8"};
    for (int i = 0; i < 4; ++i)
        resolutions_->Button(i)->setText(ToQ(resolutionTexts[i]));
    resolutions_->ArrangeInColumns(4);
    AddCtrl(resolutions_, kResolution);
    auto* groups = new QHBoxLayout;
    groups->addWidget(methods_);
    groups->addWidget(resolutions_);
    main->addLayout(groups);

    auto* options = new QGridLayout;
    for (int n = 0; n < 9; ++n) {
        auto* box = new QCheckBox(ToQ(kOptionTexts[n]), this);
        box->setChecked(s.options & (1u << n));
        AddCtrl(box, kOptions + n);
        options->addWidget(box, n / 3, n % 3);
    }
    main->addLayout(options);

    // The bottom group.
    auto* bottom = new QGridLayout;
    bottom->addWidget(AddButton(kTakeOver, "&Übernehmen"), 0, 0);
    bottom->addWidget(AddButton(kReject, "&Verwerfen"), 0, 1);
    auto* keepButton = new MenuButton(this, kKeep);
    keepButton->setText(ToQ(">"));
    auto* keepMenu = new QMenu(keepButton);
    // Takes the same way as the reject button; only the second entry reaches KeepUnchanged.
    keepMenu->addAction(ToQ(".., Ausrichtungsdaten übernehmen"), this, [this] { HandleCommand(kReject, 0, nullptr); });
    keepMenu->addAction(ToQ(".., Ausrichtungsdaten unverändert lassen"), this,
                        [this] { HandleCommand(kKeep, 0, nullptr); });
    keepButton->SetMenu(keepMenu);
    AddCtrl(keepButton, kKeep);
    bottom->addWidget(keepButton, 0, 2);
    bottom->addWidget(AddButton(kAutoLimit, "&Auto-Limit"), 1, 0);
    bottom->addWidget(AddButton(kLimitRun, kLimitRunText), 1, 1);
    bottom->addWidget(AddCtrl(Bound(new DblEdit(this, kLimit, &s.limit, 0, 1e33)), kLimit), 1, 2);
    bottom->addWidget(Labelled("..., S&top wenn über:", AddCtrl(Bound(new U16Edit(this, kStop, &s.stopAbove, 0, 999)), kStop)),
                      2, 1);
    bottom->addWidget(Item(kStop), 2, 2);
    bottom->addWidget(AddButton(kMatch, "Stern&feld-Match"), 3, 0);
    auto* matchButton = new MenuButton(this, kMatchMenu);
    matchButton->setText(ToQ(">"));
    auto* matchMenu = new QMenu(matchButton);
    matchMenu->addAction(ToQ("Ausrichten wie eingestellt"), this, [this] { HandleCommand(kMatch, 0, nullptr); });
    matchMenu->addAction(ToQ("Ausrichten mit neuen Einstellungen"), this,
                         [this] { HandleCommand(kMatchNew, 0, nullptr); });
    matchButton->SetMenu(matchMenu);
    AddCtrl(matchButton, kMatchMenu);
    bottom->addWidget(matchButton, 3, 1);
    auto* preview = new QCheckBox(ToQ("Vo&rschau"), this);
    AddCtrl(preview, kPreview);
    bottom->addWidget(preview, 4, 0);
    auto* whole = new QCheckBox(ToQ("... ganz&es Bild"), this);
    AddCtrl(whole, kPreviewWhole);
    bottom->addWidget(whole, 4, 1);
    bottom->addWidget(AddButton(kHelp, "&?  "), 5, 0);
    bottom->addWidget(AddButton(kAdd, "Bilder add&ieren"), 5, 1);
    bottom->addWidget(AddButton(kClose, "Schließen"), 5, 2);
    main->addLayout(bottom);

    list_ = new ImageListBox(this, *this, &listData_);
    AddCtrl(list_, kList);
    list_->setMinimumWidth(320);
    outer->addWidget(list_, 1);
    // Filled before the signal is connected, so the first rows do not count as a selection by the
    // user.
    list_->Refill();
    // Code 4 asks for the picked frame. A row whose frame is already shown sends nothing, which
    // also keeps Refresh and this handler from calling each other in turn.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && !dropping_ && row >= 0 && PositionOfRow(row) != ma_->ShownEntry())
            SendMessageTo(this, kList, 4, row);
    });
}

void AlignDialog::SetupWindow()
{
    HDialog::SetupWindow();
    if (ma_->Comparison().WindowCount() == 1) {
        // The controls that have no use with a single window. The count passed below must match
        // the length of this array.
        const uint16_t ids[] = {19468, 19467, 19464, 19465, 19466, 19463, 19451, 19452, 19453, 19456};
        ShowCtrls(ids, 10, false);
    }
    UpdateEnabling();
    Refresh();
}

void AlignDialog::UpdateEnabling()
{
    const ManualAlignSettings& s = ma_->settings;
    const ImageComparison& cmp = ma_->Comparison();
    const bool two = cmp.WindowCount() == 2;
    const bool rotation = s.Has(ManualAlignSettings::kRotation);
    // A finer resolution is offered only while a pixel measures 256 units; for larger ones
    // HandleCommand puts the choice back to 0.
    EnableCtrl(kResolution, cmp.PixelSize() == 256);
    // Interpolation matters only when the step is not a whole pixel.
    EnableCtrl(kInterp, cmp.Step() != cmp.PixelSize());
    EnableCtrl(kPreviewWhole, ma_->Master().IsEmpty() ? false : true);
    for (int id : {kUp2, kDown2, kLeft2, kRight2})
        EnableCtrl(id, two && (rotation || s.Has(ManualAlignSettings::kCoupled)));
    EnableCtrl(kOptions + 3, two && rotation);
    // Locking marked frames and choosing only marked ones exclude each other, so each option
    // disables the other's box.
    EnableCtrl(kOptions + 1, !s.Has(ManualAlignSettings::kMarkedOnly));
    EnableCtrl(kOptions + 7, !s.Has(ManualAlignSettings::kLockMarked));
}

// Brings every display in line with the alignment. The flag is set throughout because
// setCurrentRow emits the same signal as a click.
void AlignDialog::Refresh()
{
    refreshing_ = true;
    ImageComparison& cmp = ma_->Comparison();
    size_t k = 0;
    for (int a = 0; a < cmp.WindowCount(); ++a) {
        AlignWindow& w = cmp.Window(a);
        // k runs on across the windows, in the order in which BuildControls stored the pictures.
        // The third picture of a window can show the whole frame instead of its section.
        for (int n = 0; n < 3 && k < pictures_.size(); ++n, ++k)
            pictures_[k]->SetDib(n == 2 && w.wholeView ? WholeFrame() : w.pictures[n].get());
        if (texts_[a]) {
            texts_[a]->setText(ToQ(cmp.DisplacementText(a)));
            texts_[a]->setStyleSheet(w.rangeFlags ? QStringLiteral("color: red") : QStringLiteral("color: black"));
        }
    }
    if (auto* b = dynamic_cast<QAbstractButton*>(Item(kAutoLimit)))
        b->setText(ToQ(cmp.AutoLimitText()));
    if (auto* b = dynamic_cast<QAbstractButton*>(Item(kLimitRun)))
        b->setText(ToQ(ma_->RunState() != ManualAlignment::RunOff ? "&Stop" : kLimitRunText));
    if (!ma_->Title().empty())
        setWindowTitle(ToQ(ma_->Title()));
    if (auto* gain = dynamic_cast<DblEdit*>(Item(kGain)))
        gain->SetValue(ma_->Gain());
    if (list_) {
        // A list position of -2 stands for the master. If the frame has no row, the current
        // selection is left alone.
        const int row =
            RowOfPosition(ma_->ListPosition() == -2 ? ma_->List().Master_Index : ma_->ShownEntry());
        if (row >= 0)
            list_->setCurrentRow(row);
    }
    refreshing_ = false;
}

// Used by FillList and RowChanged alike, so that a row remade later has the same text and marks as
// after a refill. The return value combines the check mark with the special mark of the master.
int AlignDialog::RowOf(int32_t p, std::string& text) const
{
    const ImageList& images = ma_->List();
    const ImageListEntry e = images.GetEntry(p);
    const uint32_t flags = ma_->settings.Has(ManualAlignSettings::kSnapScale) ? uint32_t(AlignTextNoUnitScale) : 0u;
    FormatAlignEntry(e, images.Name(p), text, flags);
    int data = e.IsMarked() ? DLR_CHECKED : 0;
    if (images.HasMaster() && p == images.Master_Index)
        data |= DLR_SPECIAL;
    return data;
}

// The bitmap is kept between calls and created anew only when the frame's size changes, but its
// pixels are copied on each call. The pointer belongs to wholeFrame_; an empty frame gives null.
const Dib* AlignDialog::WholeFrame()
{
    const AlignPreview& frame = ma_->Comparison().Frame();
    if (frame.width <= 0 || frame.height <= 0)
        return nullptr;
    if (!wholeFrame_ || wholeFrame_->Width() != frame.width || wholeFrame_->Height() != frame.height)
        wholeFrame_ = Dib::Create(frame.width, frame.height, 24);
    if (wholeFrame_)
        PreviewToDib(frame, *wholeFrame_);
    return wholeFrame_.get();
}

// Rows follow the frame numbers, while entries are addressed by position. Each row therefore
// stores its position, and without it PositionOfRow would answer -1.
void AlignDialog::FillList(HDragList& list)
{
    auto* box = dynamic_cast<ChkDragList*>(&list);
    if (!box)
        return;
    const ImageList& images = ma_->List();
    for (int32_t n = 0; n < images.Count(); ++n) {
        const int32_t p = images.FindByNumber(n);
        if (p < 0)
            continue; // a gap in the numbers of a damaged list
        std::string text;
        const int data = RowOf(p, text);
        const int row = box->AddStringData(text, data);
        if (QListWidgetItem* item = box->item(row))
            item->setData(kPositionRole, p);
    }
}

bool AlignDialog::PlaceInWholeView(int code, int32_t* displacement)
{
    ImageComparison& cmp = ma_->Comparison();
    // Code 288 gives window 1 and picture 2. Only this third picture can show the whole frame; for
    // anything else the false sends the event to the comparison's own mouse handling.
    const int a = (code >> 8) & 1, picture = (code >> 4) & 15;
    if (!displacement || (code & 15) != 0 || picture != 2 || a >= cmp.WindowCount() || !cmp.Window(a).wholeView)
        return false;
    const size_t k = static_cast<size_t>(a * 3 + picture);
    const AlignPreview& frame = cmp.Frame();
    if (k >= pictures_.size() || frame.width <= 0 || frame.height <= 0)
        return false;
    // The whole frame is stretched over the picture: the mouse point there
    // is the frame point that becomes the section's centre.
    const XPictureWindow& shown = *pictures_[k];
    const QPoint at = shown.MousePoint();
    // The half aims at the middle of the screen pixel: for a frame 3000 wide in a picture of 300,
    // mouse position 149 gives 1495.
    const double x = (at.x() + 0.5) * frame.width / std::max(1, shown.width());
    const double y = (at.y() + 0.5) * frame.height / std::max(1, shown.height());
    cmp.PlaceCentre(a, x, y, (code & 0x1000) != 0);
    // The centre was placed directly, so the message goes back without a displacement.
    displacement[0] = displacement[1] = 0;
    return true;
}

// Gives -1 for a row outside the list, for one without a stored position and before the list
// exists, so callers can pass the current row unchecked.
int32_t AlignDialog::PositionOfRow(int row) const
{
    const QListWidgetItem* item = list_ ? list_->item(row) : nullptr;
    const QVariant p = item ? item->data(kPositionRole) : QVariant();
    return p.isValid() ? p.toInt() : -1;
}

int AlignDialog::RowOfPosition(int32_t p) const
{
    if (!list_ || p < 0)
        return -1;
    // A search through all rows, since a move or a refill can give a position another row.
    for (int row = 0; row < list_->count(); ++row)
        if (PositionOfRow(row) == p)
            return row;
    return -1;
}

void AlignDialog::RowChanged(int32_t p)
{
    const int row = RowOfPosition(p);
    if (row < 0)
        return;
    std::string text;
    const int data = RowOf(p, text);
    // The row is made again: its selection is no pick of the user.
    const bool held = refreshing_;
    refreshing_ = true;
    list_->SetItem(text.c_str(), row, data);
    if (QListWidgetItem* item = list_->item(row))
        item->setData(kPositionRole, p);
    // Restored, not cleared: a caller may have set the flag already and still rely on it.
    refreshing_ = held;
}

// Turns a command ID into a shift in units of 1/256 pixel and applies it. Flag 1 addresses the
// second window.
void AlignDialog::MoveByKeys(int id)
{
    ImageComparison& cmp = ma_->Comparison();
    const int32_t s = cmp.Step();
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    const AlignWindow& w = cmp.Window(0);
    // Preview edges in frame pixels, rounded to whole pixels.
    const int32_t width = w.FromScreen(w.ToScreen(w.width)) * 256, height = w.FromScreen(w.ToScreen(w.height)) * 256;
    // Ten steps, cut down to whole pixels: a step of 128 gives 1280, which is 5 pixels, and a step
    // of 32 gives 320, cut to 256.
    const int32_t ten = (10 * s) & ~255;
    // Flag 8 survives only for the four plain arrows, so it needs a click on an arrow button with
    // Ctrl held; the keys with Ctrl arrive as commands of their own, which clear it.
    int flags = ctrl ? 8 : 0;
    int32_t dx = 0, dy = 0;
    switch (id) {
    case kLeft: dx = -s; break;
    case kRight: dx = s; break;
    case kUp: dy = -s; break;
    case kDown: dy = s; break;
    case kHome: dx = -width, flags = 0; break;
    case kEnd: dx = width, flags = 0; break;
    case kPageUp: dy = -height, flags = 0; break;
    case kPageDown: dy = height, flags = 0; break;
    // Half the view in whole pixels: a width of 101 pixels is 25856, divided by 512 gives 50, and
    // the shift is 50 pixels.
    case kCtrlHome: dx = -(width / 512) * 256, flags = 0; break;
    case kCtrlEnd: dx = (width / 512) * 256, flags = 0; break;
    case kCtrlPageUp: dy = -(height / 512) * 256, flags = 0; break;
    case kCtrlPageDown: dy = (height / 512) * 256, flags = 0; break;
    case kCtrlLeft: dx = -ten, flags = 0; break;
    case kCtrlRight: dx = ten, flags = 0; break;
    case kCtrlUp: dy = -ten, flags = 0; break;
    case kCtrlDown: dy = ten, flags = 0; break;
    case kLeft2: dx = -s, flags = 1; break;
    case kRight2: dx = s, flags = 1; break;
    case kUp2: dy = -s, flags = 1; break;
    case kDown2: dy = s, flags = 1; break;
    default: return;
    }
    cmp.MoveBy(flags, dx, dy, 0, true);
    // Moves by a page or half a page. With rotation and coupling on, the second window follows by
    // the same amount. The range tests need the IDs from Home to PageDown to be consecutive in
    // both groups.
    const bool big = id >= kHome && id <= kPageDown ? true : (id >= kCtrlHome && id <= kCtrlPageDown);
    if (big && cmp.RotationMode() && ma_->settings.Has(ManualAlignSettings::kCoupled))
        cmp.MoveBy(1, dx, dy, 0, true);
    Refresh();
}

void AlignDialog::StepListRow(int delta)
{
    if (!list_ || list_->count() == 0)
        return;
    // Stops at both ends of the list. Setting the row emits the selection signal, and through it
    // the frame is shown just as after a click.
    const int row = std::clamp(list_->currentRow() + delta, 0, list_->count() - 1);
    list_->setCurrentRow(row);
}

// Cases that end in break run the Refresh at the bottom. Those that return have closed the dialog,
// have refreshed in the function they called or have changed nothing it would show.
void AlignDialog::HandleCommand(int id, int code, QObject* sender)
{
    ManualAlignSettings& s = ma_->settings;
    ImageComparison& cmp = ma_->Comparison();
    const bool running = ma_->RunState() != ManualAlignment::RunOff;
    switch (id) {
    // During a limit run this button and the reject button only stop the run; the frame is neither
    // taken over nor rejected.
    case kTakeOver:
        running ? ma_->StopRun() : (void)ma_->TakeOver(true);
        break;
    case kReject:
        running ? ma_->StopRun() : (void)ma_->TakeOver(false);
        break;
    case kKeep:
        ma_->KeepUnchanged();
        break;
    case kAutoLimit:
        ma_->StartAutoLimit();
        break;
    case kLimitRun:
        // The limit is checked only when a run is about to start. While one is running the same
        // button stops it, and an invalid number must not prevent that.
        if (auto* limit = dynamic_cast<DblEdit*>(Item(kLimit)); limit && !running && !limit->Validate(false))
            return;
        ma_->StartLimitRun();
        break;
    case kMatch:
        ma_->StarFieldMatch();
        break;
    case kMatchNew:
        // Needs a shown frame, and the match starts only if the settings dialog was confirmed.
        if (ma_->ShownEntry() >= 0 && host_.AutoMatchSetup(true, 1))
            ma_->StarFieldMatch();
        break;
    case kPreview:
    case kPreviewWhole:
        // Both boxes are read whichever was clicked, so the two flags always match what is on the
        // screen.
        ma_->preview = dynamic_cast<QCheckBox*>(Item(kPreview))->isChecked();
        ma_->previewWhole = dynamic_cast<QCheckBox*>(Item(kPreviewWhole))->isChecked();
        ma_->ShowEntry(ManualAlignment::ShowRefresh, true);
        break;
    case kMethod:
        // The method has to reach the settings first, since the master's preview and the
        // comparison are then computed anew.
        methods_->TransferOut();
        cmp.UpdateMasterPreview();
        cmp.MoveTo(-1, 0, 0, 0, true, false);
        break;
    case kResolution:
        if (cmp.PixelSize() > 256)
            resolutions_->SetValue(0, false);
        else
            resolutions_->TransferOut();
        UpdateEnabling();
        break;
    case kHelp:
        ShowDialogHelp();
        return;
    case kCentroid:
        // At least one pass, even if the search count were 0.
        cmp.MoveBy(0, 0, 0, std::max<int>(1, s.searchCount), true);
        break;
    case kSearch: {
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        const int n = s.Has(ManualAlignSettings::kAlwaysCentroid) ? s.searchCount : -1;
        cmp.MoveBy(ctrl ? 8 : 0, 0, 0, n, true);
        break;
    }
    case kSearch2:
        cmp.MoveBy(1, 0, 0, s.Has(ManualAlignSettings::kAlwaysCentroid) ? s.searchCount : -1, true);
        break;
    case kUndo:
        cmp.SwapPositions(true);
        break;
    case kNextRow:
    case kPrevRow:
        StepListRow(id == kNextRow ? 1 : -1);
        return;
    case kClose:
        CloseWindow(2);
        return;
    case kAdd:
        CloseWindow(1);
        return;
    default:
        if (id >= kOptions && id < kOptions + 9) {
            auto* box = dynamic_cast<QCheckBox*>(Item(id));
            const uint16_t bit = static_cast<uint16_t>(1u << (id - kOptions));
            s.options = static_cast<uint16_t>(box && box->isChecked() ? s.options | bit : s.options & ~bit);
            // Choosing only marked frames wins over locking them: the lock is cleared in the
            // settings and in its box, which UpdateEnabling then disables.
            if (bit == ManualAlignSettings::kMarkedOnly && box->isChecked()) {
                s.options &= static_cast<uint16_t>(~ManualAlignSettings::kLockMarked);
                dynamic_cast<QCheckBox*>(Item(kOptions + 1))->setChecked(false);
            }
            UpdateEnabling();
            return;
        }
        if (code == EN_VALUECHANGED) {
            if (id == kGain) {
                if (auto* gain = dynamic_cast<DblEdit*>(Item(kGain)))
                    ma_->SetGain(gain->GetValue());
            } else if (id >= kBackground && id < kBackground + 6) {
                ma_->Refresh();
            }
            break;
        }
        // These tests need consecutive IDs within each group. MoveByKeys refreshes by itself, so
        // nothing more follows.
        if ((id >= kHome && id <= kDown) || (id >= kCtrlHome && id <= kCtrlDown) || (id >= kLeft2 && id <= kDown2)) {
            MoveByKeys(id);
            return;
        }
        HDialog::HandleCommand(id, code, sender);
        return;
    }
    Refresh();
}

void AlignDialog::HandleTimer(int id)
{
    if (id != 1)
        return;
    // Stopped before the step, not after it: a StartTimer called from within LimitStep would
    // otherwise be undone, and the run would stand still.
    KillTimer(1);
    ma_->LimitStep();
    Refresh();
}

intptr_t AlignDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_ALIGNDRAG) {
        int32_t(*drag)[2] = MessagePayload<int32_t[2]>(lParam);
        int32_t* displacement = drag ? *drag : nullptr;
        // The whole-frame view has the first say; the comparison handles the drag only when that
        // declines.
        if (!PlaceInWholeView(static_cast<int>(wParam), displacement))
            ma_->Comparison().OnPictureMouse(static_cast<int>(wParam), displacement);
        Refresh();
        return 1000;
    }
    if (msg == static_cast<unsigned>(kList)) {
        if (wParam == 0) {
            std::vector<ListRowChange> moves;
            for (const DragResult& r : listData_.Results())
                moves.push_back({r.from, r.to});
            // The moves were copied first. Left in place, they would be applied once more with the
            // next drop.
            listData_.ClearResults();
            ma_->ReorderRows(moves);
            // Refilling changes the current row, and without the flag that would load a frame
            // nobody picked.
            refreshing_ = true;
            if (list_)
                list_->Refill();
            refreshing_ = false;
            Refresh();
            return 1000;
        }
        // The message carries a row, but the alignment works with entry positions, so the row is
        // translated here.
        ma_->ListNotify(static_cast<int>(wParam), PositionOfRow(static_cast<int>(lParam)));
        if (ma_->closeRequested) {
            CloseWindow(2);
            return 1000;
        }
        // Code 1 chose another master. Its special mark moves from one row to another, so the list
        // is filled again.
        if (wParam == 1 && list_) {
            refreshing_ = true;
            list_->Refill();
            refreshing_ = false;
        }
        Refresh();
        return 1000;
    }
    return HDialog::HandleMessage(msg, wParam, lParam);
}

// Runs ahead of the normal key handling: true means the key is used up, false leaves it to the
// control with the focus.
bool AlignDialog::PreProcessKey(QKeyEvent& e)
{
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    QWidget* editFocus = FocusedCtrlIn(kStepEdits, static_cast<int>(std::size(kStepEdits)));
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter in one of the step edits only validates the number, so a typed value does not take
        // the frame over by accident.
        if (auto* edit = dynamic_cast<NumEditBase*>(editFocus)) {
            edit->ValidateOnLeave();
            return true;
        }
        if (QWidget* b = Item(kTakeOver))
            b->setFocus();
        HandleCommand(kTakeOver, 0, nullptr);
        return true;
    }
    if (alt && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        HandleCommand(key == Qt::Key_Plus ? kNextRow : kPrevRow, 0, nullptr);
        return true;
    }
    struct KeyCommand {
        int key, plain, withCtrl;
    };
    // Each key has two commands, the second for Ctrl. Combinations with Alt match no row and go on
    // to the base class.
    static const KeyCommand keys[] = {
        {Qt::Key_Left, kLeft, kCtrlLeft},       {Qt::Key_Right, kRight, kCtrlRight},
        {Qt::Key_Up, kUp, kCtrlUp},             {Qt::Key_Down, kDown, kCtrlDown},
        {Qt::Key_Home, kHome, kCtrlHome},       {Qt::Key_End, kEnd, kCtrlEnd},
        {Qt::Key_PageUp, kPageUp, kCtrlPageUp}, {Qt::Key_PageDown, kPageDown, kCtrlPageDown},
    };
    for (const KeyCommand& k : keys) {
        if (k.key != key || alt)
            continue;
        // The arrows step a numeric edit that has the focus.
        if (editFocus && !ctrl && (key == Qt::Key_Up || key == Qt::Key_Down))
            return false;
        // These keys stay with the edit even with Ctrl, whereas Ctrl with up or down still moves
        // the picture. The page keys are never left to an edit.
        if (editFocus && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End))
            return false;
        if (list_ && list_->hasFocus() && !ctrl && (key == Qt::Key_Up || key == Qt::Key_Down))
            return false;
        MoveByKeys(ctrl ? k.withCtrl : k.plain);
        return true;
    }
    return HDialog::PreProcessKey(e);
}

void AlignDialog::reject()
{
    // Escape during a run first stops it, and the dialog stays open unless the result code is
    // already 2.
    if (ma_->RunState() != ManualAlignment::RunOff) {
        ma_->StopRun();
        if (ma_->ResultCode() != 2)
            return;
    }
    // The current shift is given up, so it no longer counts as a change when the window closes.
    ma_->Comparison().moved = false;
    CloseWindow(2);
}

bool AlignDialog::CanClose()
{
    // Result code 2 closes the dialog even when the alignment itself would refuse.
    return ma_->CanClose() || ma_->ResultCode() == 2;
}

// --- ManualAlignHost, mostly the window's. ---

bool AlignDialog::LoadFrame(int32_t p, Arry& image, std::string& error)
{
    return host_.LoadFrame(p, image, error);
}

bool AlignDialog::AutoMatchSetup(bool force, int mode)
{
    return host_.AutoMatchSetup(force, mode);
}

void AlignDialog::Beep()
{
    if (beepHook)
        beepHook();
}

void AlignDialog::StartTimer()
{
    // The ID has to be the 1 that HandleTimer tests for; other timers are ignored there.
    SetTimer(1, 1);
}

void AlignDialog::ShowListFrame(int32_t p, uint32_t flags)
{
    host_.ShowListFrame(p, flags);
}

void AlignDialog::EndListFrame()
{
    host_.EndListFrame();
}
