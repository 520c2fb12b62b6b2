// The window side of a running stack (see StackRun.h): the progress dialog
// that steps the job, the sigma, spread-clipping and mix dialogs, boxes,
// intermediate windows, the finished result and the discard.
#include "imagewin/StackRun.h"

#include <QAbstractButton>
#include <utility>
#include <vector>

#include "imagedoc/StackCommand.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/AutoDialog.h"
#include "ui/BitCheck.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/InputResources.h"
#include "ui/MessageBoxes.h"
#include "ui/SimpleProgressDialog.h"

namespace {

// Dialogs and their answer buttons.
enum : int {
    IDD_MIXLIMITS = 18750,
    IDC_MIX_OK = 18759,
    // The number 18760 also names a dialog resource below. The two never meet: AnswersOf compares
    // resource numbers, while AnswerDialog::HandleCommand compares button ids.
    IDC_MIX_ESTIMATE = 18760,
    IDD_SPREADCLIP = 18760,
    IDD_SPREADCLIP_SKIPPED = 18761,
    IDC_SPREAD_OK = 18769,
    IDC_SPREAD_SHOW = 18770,
};

// Upper bound of both mix limits. It is 256 - 1/256 = 255.99609375, rounded to four places.
constexpr double kStackRunTop8 = 255.9961;

// The function object is built on the first call, so SetStackExporter also works during the static
// initialisation of another source file. Until something is installed it is empty, and callers
// must test it.
StackExporter& Exporter()
{
    static StackExporter exporter;
    return exporter;
}

struct Answer {
    int id;
    const char* text;
};

// The order is part of the contract: AnswerDialog returns the index plus one, so the first button
// gives 1 and the second 2. Any resource other than IDD_MIXLIMITS gets the spread-clipping pair,
// which covers both 18760 and 18761.
std::vector<Answer> AnswersOf(int resource)
{
    if (resource == IDD_MIXLIMITS)
        return {{IDC_MIX_OK, "&Ok"}, {IDC_MIX_ESTIMATE, "<     &Automatisch bestimmen"}};
    return {{IDC_SPREAD_OK, "&Ok"}, {IDC_SPREAD_SHOW, "&Zwischenergebnis in einem neuem Bildfenster anzeigen"}};
}

// The answer buttons, "Abbrechen" and "&Hilfe"; a hidden IDOK keeps the
// automatic dialog from adding its own.
void BuildAnswerResource(HDialog* d, int resource)
{
    for (const Answer& a : AnswersOf(resource))
        d->AddButton(a.id, a.text);
    d->AddButton(IDCANCEL, "Abbrechen");
    d->AddButton(CM_HELPBUTTON, "&Hilfe");
    d->AddButton(IDOK, "")->setVisible(false);
}

// An automatic input dialog whose answer buttons k = 0, 1 close it with
// result k + 1 once the entries are stored.
class AnswerDialog : public AutoInputDialog {
public:
    // rows: pairs of a text's id and the id of the edit beside it.
    AnswerDialog(QWidget* parent, int help, int resource, AutoOptions& o, InputItem* items, const AutoText* texts,
                 std::vector<std::pair<int, int>> rows, bool secondEnabled)
        : AutoInputDialog(parent, DialogDescr{help, Registered(resource)}, o, items, texts),
          answers_(AnswersOf(resource)), rows_(std::move(rows)), secondEnabled_(secondEnabled)
    {
    }

    void SetupWindow() override
    {
        // The edits beside their texts; boxes and buttons follow below.
        DialogForm form{{{}}, {}};
        // The form starts with one empty group, which front() relies on. Each pair becomes a row
        // with its text on the left and one edit on the right.
        for (auto [text, edit] : rows_)
            form.groups.front().rows.push_back({text, {edit}});
        for (const Answer& a : answers_)
            form.buttons.push_back(a.id);
        form.buttons.insert(form.buttons.end(), {IDCANCEL, CM_HELPBUTTON});
        Arrange(form);
        AutoInputDialog::SetupWindow();
        // Indexing entry 1 requires AnswersOf to return at least two buttons for every resource
        // used here.
        EnableCtrl(answers_[1].id, secondEnabled_);
    }

    void HandleCommand(int id, int code, QObject* sender) override
    {
        int k = -1;
        for (size_t i = 0; i < answers_.size(); ++i)
            if (answers_[i].id == id)
                k = static_cast<int>(i);
        // Commands that are not an answer, and an answer id that arrives without a sending
        // control, go to the automatic dialog, Cancel and Help among them.
        if (k < 0 || !sender) {
            AutoInputDialog::HandleCommand(id, code, sender);
            return;
        }
        // For the mix dialog, button 18759 has k = 0 and gives 1, and 18760 has k = 1 and gives 2.
        // IDOK is passed for both, so the result alone tells them apart.
        CloseWithAnswer(k + 1, IDOK);
    }

private:
    // Called while the base class arguments are evaluated, so the builder is registered before the
    // base constructor receives the resource number.
    static int Registered(int resource)
    {
        RegisterDialogResource(resource, BuildAnswerResource);
        return resource;
    }

    std::vector<Answer> answers_;
    std::vector<std::pair<int, int>> rows_;
    bool secondEnabled_;
};

// A visible image window with the image, its text and the job's frame list.
void NewImageWindowFor(BitmapView& owner, const std::string& text, Arry&& image, const ImageList& frames)
{
    // Without a window or its view the function returns quietly, and the image is dropped with the
    // caller's object.
    BitmapFrame* frame = owner.NewImageWindow(-1, nullptr, false);
    if (!frame || !frame->ImageView())
        return;
    BitmapView* view = frame->ImageView();
    ImageDocument& doc = view->Document();
    // The new view starts with the owner's own view parameters, set before the image goes in.
    doc.View().ownParams.Assign(owner.Document().View().ownParams);
    doc.SetLocalImage(std::move(image), true);
    doc.SetDescription(text);
    // While the owner has a running job the list comes from that job and the frames argument is
    // ignored; it serves only when no job is running.
    if (StackJob* job = owner.RunningJob())
        view->AdoptStackList(*job);
    else
        view->TakeImageList(frames);
    view->Redraw(true);
}

} // namespace

// Replaces the exporter installed before. An empty function switches the export off again, since
// ExportStack tests it.
void SetStackExporter(StackExporter exporter)
{
    Exporter() = std::move(exporter);
}

// decisions_ is the last member declared, so the references and the source pointer are already set
// when it receives *this, and it is destroyed before them. The result view and jobEnds are held by
// reference and must outlive this object.
StackRun::StackRun(BitmapView& result, BitmapView* source, StackPassEnds& jobEnds)
    : view_(result), source_(source), jobEnds_(jobEnds), decisions_(*this, result.Document())
{
}

StackRun::~StackRun() = default;

int StackRun::PassDone(StackJob& job, int what)
{
    if (what == -5)
        return decisions_.PassDone(job);
    if (what == -6)
        return decisions_.PassSkipped(job);
    // Every other code goes on unchanged, so Finish itself tells the normal close, 1, from a code
    // that discards the stack.
    return decisions_.Finish(job, what);
}

void StackRun::ErrorBox(const std::string& caption, const std::string& text)
{
    // The box function takes the text before the caption, the reverse of this method's parameters.
    ErrorBoxCaption(&view_, text.c_str(), caption.c_str());
}

void StackRun::InfoBox(const std::string& caption, const std::string& text)
{
    MessageBoxPadded(&view_, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

bool StackRun::AskYesNo(const std::string& caption, const std::string& text)
{
    // Only an explicit yes counts; any other return value of the box is a no.
    return MessageBoxPadded(&view_, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void StackRun::ShowIntermediate(const std::string& text, Arry&& image, const ImageList& frames)
{
    NewImageWindowFor(view_, text, std::move(image), frames);
}

namespace {

bool SigmaExportDialog(QWidget* parent, SigmaExportSettings& s)
{
    // No count goes to the dialog with this array. Seven entries are set and the eighth stays as
    // constructed; keep such a spare entry when adding an item.
    InputItem items[8];
    items[0].SetInt(InputItem::Int, 0, &s.showSigma, 0, 1);
    items[1].SetDouble(0, &s.scale, -1e300, 1e300);
    items[2].SetInt(InputItem::Int, 0, &s.relativeExport, 0, 1);
    items[3].SetInt(InputItem::Int, 0, &s.interpolate, 0, 1);
    items[4].SetDouble(0, &s.threshold, 0, 100000);
    items[5].SetInt(InputItem::Int, 0, &s.relativeCriterion, 0, 1);
    items[6].SetDouble(0, &s.brightLimit, 0.1, 256);
    // The first seven texts stand in the order of the items, which carry no control ids here. The
    // number is 1 beside the four on/off values and 0 beside the three decimal ones. The eighth
    // text has no item, and the null text ends the list.
    const AutoText texts[] = {{"Sigma als Bild in neuem Bildfenster &anzeigen?", 1},
                              {"        &Exportiertes Sigma skalieren mit", 0},
                              {"  Sigma/Mittel statt Sigma e&xportieren", 1},
                              {"&Pixel mit großem Sigma durch Interpolation entfernen?", 1},
                              {"       &Grenzwert: Interpolieren wenn Sigma größer als", 0},
                              {"  &Sigma/Mittel statt Sigma als Kriterium verwenden", 1},
                              {"       Helle Pixel nicht &interpolieren, wenn Intensität über", 0},
                              {"Sigma-Export und Interpolation - Abschließen durch <Abbrechen>", 0},
                              {nullptr, 0}};
    AutoNEditDialog dlg(parent, DialogDescr{6395, 0}, items, texts);
    dlg.Execute();
    // The outcome is asked for without naming the dialog, so it has to be read straight after
    // Execute, before another dialog of this kind runs.
    return AutoNEditOk();
}

int SpreadClipDialog(QWidget* parent, bool skipped, SpreadClipValues& v)
{
    AutoOptions o;
    // The boxes are numbered upwards from checkId: 18765, another iteration, is bit 0 and 18766,
    // showing intermediate results, is bit 1. The mask 3 covers both.
    o.checkId = 18765;
    o.checkMask = 3;
    o.bits = v.flags;
    o.checkEnable = 3;
    InputItem items[3];
    // Both limits are percentages. The lower one always stays below zero, at most -0.01, while the
    // upper one may be negative too, down to -99.
    items[0].SetDouble(18763, &v.upper, -99, 500);
    items[1].SetDouble(18762, &v.lower, -100, -0.01);
    const AutoText texts[] = {{"Streuungs-Clipping:", 0},
                              {"Obergrenze in %:", 18771},
                              {"Untergrenze in %:", 18772},
                              {"Weitere &Iteration", 18765},
                              {"Zwischenergebnisse automatisch &anzeigen", 18766},
                              {nullptr, 0}};
    // After a skipped pass the dialog uses its other resource number and the button that shows the
    // intermediate result is disabled, which leaves 1 as the only answer button's result.
    AnswerDialog dlg(parent, 6395, skipped ? IDD_SPREADCLIP_SKIPPED : IDD_SPREADCLIP, o, items, texts,
                     {{18771, 18763}, {18772, 18762}}, !skipped);
    dlg.Execute();
    // The flags are written back whatever the answer was, so a caller has to look at the result
    // before using them. Bits outside StackJobSpreadAnswers are dropped.
    v.flags = o.bits & StackJobSpreadAnswers;
    return o.result;
}

int MixLimitsDialog(QWidget* parent, MixDialogValues& v)
{
    AutoOptions o;
    o.checkId = 18755;
    o.checkMask = 1;
    o.bits = v.testImage ? 1 : 0;
    o.checkEnable = 1;
    InputItem items[4];
    // The smallest upper limit, 1/128, is twice the smallest lower limit, 1/256, so the two ranges
    // start one step of 1/256 apart.
    items[0].SetDouble(18752, &v.low, 1.0 / 256, kStackRunTop8, 6);
    items[1].SetDouble(18753, &v.high, 1.0 / 128, kStackRunTop8, 6);
    items[2].SetDouble(18754, &v.weight, 1e-6, 1e6);
    const AutoText texts[] = {{"Bilder kombinieren:", 0},
                              {"&Testbild erzeugen: Mischbereich grün anzeigen", 18755},
                              {"Untergrenze:", 18756},
                              {"Obergrenze:", 18757},
                              {"Gewichtung (Helligkeitsverhältnis):", 18758},
                              {nullptr, 0}};
    // Each pair joins a text to its edit, for example text 18756 to edit 18752. Both answers are
    // enabled here, so 2 can come back to ask for automatic limits.
    AnswerDialog dlg(parent, 7656, IDD_MIXLIMITS, o, items, texts, {{18756, 18752}, {18757, 18753}, {18758, 18754}},
                     true);
    dlg.Execute();
    // Taken from the box after any kind of close, as with the flags of the spread-clipping dialog.
    v.testImage = (o.bits & 1) != 0;
    return o.result;
}


// The initialiser runs during static initialisation and enters the three dialogs in the catalog.
// The && chain registers the next one only if the call before it returned true. Each entry works
// on local default values, so what is typed there is discarded.
[[maybe_unused]] const bool kListedStackRun = ListDialog("stack_sigma_export", [](QWidget* p) {
    SigmaExportSettings s;
    SigmaExportDialog(p, s);
}) && ListDialog("stack_spread_clipping_18760", [](QWidget* p) {
    SpreadClipValues v;
    SpreadClipDialog(p, false, v);
}) && ListDialog("stack_mix_limits_18750", [](QWidget* p) {
    MixDialogValues v;
    MixLimitsDialog(p, v);
});

} // namespace

bool StackRun::AskSigmaExport(SigmaExportSettings& s)
{
    return SigmaExportDialog(&view_, s);
}

// The caller owns the returned dialog and ends it by releasing the pointer.
std::unique_ptr<ProgressInfo> StackRun::OpenProgress(const char* caption)
{
    return std::make_unique<SimpleProgressDialog>(&view_, 0, caption);
}

int StackRun::AskSpreadClipping(bool skipped, SpreadClipValues& v)
{
    return SpreadClipDialog(&view_, skipped, v);
}

int StackRun::AskMixLimits(MixDialogValues& v)
{
    return MixLimitsDialog(&view_, v);
}

void StackRun::KeepMixValues(const ImageList& list)
{
    // source_ is a QPointer and turns null when the source window is destroyed while the stack
    // runs; the values are then not sent.
    if (source_)
        SendPayloadTo(source_, UM_STACKPASSDONE, 0, list);
}

void StackRun::ExportStack(const StackAccumulator& stack, int32_t offset, double level, const std::string& text)
{
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (Exporter())
        Exporter()(view_, stack, offset, level, text);
}

// Only the text and the image reach the window; the frame list is ignored. The image is handed on
// as an rvalue, so the caller must not count on its contents afterwards.
void StackRun::InstallResult(const std::string& text, Arry&& image, const ImageList&)
{
    view_.TakeStackResult(text, std::move(image));
}

void StackRun::Discard()
{
    view_.DiscardStack();
}

void StackRun::FileError(const std::string& fileName, const std::string& text)
{
    // File errors and the weight question take the way through jobEnds_ instead of a box over
    // view_, so the object behind it chooses the window they appear over.
    jobEnds_.FileError(fileName, text);
}

bool StackRun::AskConstantWeight(const std::string& fileName, int32_t& weight)
{
    return jobEnds_.AskConstantWeight(fileName, weight);
}

void StackRun::FrameAligned(const ImageListEntry& entry, const std::string& fileName)
{
    jobEnds_.FrameAligned(entry, fileName);
}
