// The image window's data-set, macro and help commands (see DataSetController.h).
#include "imagewin/DataSetController.h"

#include <map>
#include <memory>

#include "data/DDtIterator.h"
#include "data/MoveRecord.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "ui/DListBox.h"

namespace {

using DataC = DataSetController;

// Connects an image window with the data sets of a registered client and handles its macro and
// help commands. Menu commands, dropped sets and change messages that need the data run through
// WithExchange, which builds a DataSetExchange for one action and then refreshes title and
// picture. Without a client it does nothing, and the enablers switch the data-set commands off.
// DataSetCommandsOf keeps one controller for each view and creates it on first use.
DataSetClient* g_client = nullptr;

struct Macro {
    int id;
    const char* file;
};
// The ids have gaps, 18473 is followed by 18482, so MacroCommandFile searches by id and does not
// compute an index.
const Macro kMacros[] = {
    {18471, "Bild-Lupe.qcm"},       {18472, "Flatkombination.qcm"},   {18473, "Pattern-Noise.qcm"},
    {18482, "Bild-Schnitte.qcm"},   {18483, "CalibRGB.qcm"},          {18484, "Digitize.qcm"},
    {18485, "BadPixel.qcm"},        {18486, "CameraTemp.qcm"},        {18487, "Noise.qcm"},
    {18488, "ColorExport.qcm"},     {18489, "BgndColor.qcm"},         {18490, "Raw-Histo.qcm"},
    {18491, "Raw-Statistik.qcm"},   {18492, "RAW-Gain.qcm"},          {18493, "Oiii-Aufbereitung.qcm"},
    {18495, "Blink.qcm"},           {18496, "Streifenkorrektur.qcm"}, {18497, "Starnet.qcm"},
    {18498, "Raw-Fourier.qcm"},     {18499, "Eckenmosaik.qcm"},
};

// Combines what is exported with the 8-bit flag. Raw 16-bit is the plain case with no flag at all;
// the default stands for the 8-bit flat export, so a new export command needs its own case or it
// is treated as that.
uint32_t ExportFlags(int id)
{
    switch (id) {
    case CM_EXPORTIMAGE16: return kExportComputed;
    case CM_EXPORTIMAGE8: return kExportComputed | kExport8Bit;
    case CM_EXPORTBAYER16: return kExportComputed | kExportMosaic;
    case CM_EXPORTBAYER8: return kExportComputed | kExportMosaic | kExport8Bit;
    case CM_EXPORTRAW16: return 0;
    case CM_EXPORTRAW8: return kExport8Bit;
    case CM_EXPORTDARK16: return kExportDark;
    case CM_EXPORTDARK8: return kExportDark | kExport8Bit;
    case CM_EXPORTFLAT16: return kExportFlat;
    default: return kExportFlat | kExport8Bit;
    }
}

} // namespace

// Only the pointer is kept. The client stays with the caller, who must set another one or null
// before deleting it.
void SetImageDataSetClient(DataSetClient* client)
{
    g_client = client;
}

DataSetClient* ImageDataSetClient()
{
    return g_client;
}

DataSetController& DataSetCommandsOf(BitmapView& view)
{
    static std::map<const BitmapView*, std::unique_ptr<DataSetController>> controllers;
    // A reference to the map's slot: operator[] creates an empty one for a new view, and the
    // assignment below fills it in place.
    std::unique_ptr<DataSetController>& c = controllers[&view];
    if (!c) {
        c = std::make_unique<DataSetController>(view);
        // QObject emits destroyed() from its own destructor, when the BitmapView part is already
        // gone. The pointer therefore serves only as a key, and what runs when the controller is
        // destroyed must not use view_.
        const BitmapView* key = &view;
        QObject::connect(&view, &QObject::destroyed, [key] { controllers.erase(key); });
    }
    return *c;
}

// Null for an id that is not in the table.
const char* MacroCommandFile(int id)
{
    for (const Macro& m : kMacros)
        if (m.id == id)
            return m.file;
    return nullptr;
}

// A row with two ids covers the run from the first to the last with one handler, which looks at
// the id itself. The numbering of the commands matters here: an id placed inside a run gets that
// run's handler.
const CommandRow<DataSetController> DataSetController::kRows[] = {
    Commands<DataC>(CM_EXPORTIMAGE16, CM_EXPORTRAW8, &DataC::CmExport, &DataC::CeImageExport),
    Command<DataC>(CM_USEDATASET, &DataC::CmUseDataSet, &DataC::CeClient),
    Command<DataC>(CM_IMPORTCURVE, &DataC::CmCurve, &DataC::CeClient),
    Command<DataC>(CM_EXPORTCURVE, &DataC::CmCurve, &DataC::CeCurveExport),
    Commands<DataC>(CM_EXPORTDARK16, CM_EXPORTDARK8, &DataC::CmExport, &DataC::CeMasterExport),
    Command<DataC>(CM_IMPORTDARK, &DataC::CmImportMaster, &DataC::CeClient),
    Commands<DataC>(CM_EXPORTFLAT16, CM_EXPORTFLAT8, &DataC::CmExport, &DataC::CeMasterExport),
    Command<DataC>(CM_IMPORTFLAT, &DataC::CmImportMaster, &DataC::CeClient),
    Commands<DataC>(CM_MACRO_LOUPE, CM_MACRO_PATTERNNOISE, &DataC::CmMacro),
    Commands<DataC>(CM_MACRO_CUTS, CM_MACRO_CORNERMOSAIC, &DataC::CmMacro),
    Command<DataC>(CM_IMAGECONTEXTHELP, &DataC::CmHelp),
};

const CommandTable<DataSetController> DataSetController::kTable{DataSetController::kRows};

DataSetController::DataSetController(BitmapView& view) : view_(view), questions_(&view) {}

void DataSetController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

namespace {

// Runs f on an exchange that lives only for this call. Without a client f is not called, so
// results that callers capture must start out as failure, as shown and done do. Title and picture
// are refreshed whether or not f succeeded.
template <class F>
void WithExchange(BitmapView& view, ImageQuestions& questions, F f)
{
    DataSetClient* client = ImageDataSetClient();
    if (!client)
        return;
    DataSetExchange exchange(view.Document(), *client, questions);
    if (view.Frame())
        exchange.windowTitle = FromQ(view.Frame()->windowTitle());
    f(exchange);
    view.UpdateTitle();
    view.viewport()->update();
}

} // namespace

bool DataSetController::ChooseDataSetToShow(int32_t n)
{
    bool shown = false;
    WithExchange(view_, questions_, [&](DataSetExchange& e) { shown = e.ChooseDataSetToShow(n); });
    return shown;
}

intptr_t DataSetController::OnDataNotify(uintptr_t code, intptr_t lParam)
{
    // A reference into the document, so the assignments below change the stored index. A value
    // from 0 up is the shown set, -1 means none, and below -1 it is the set shown last, stored as
    // -(set + 2): set 0 is -2 and set 3 is -5.
    int32_t& n = view_.Document().Source().dataSetIndex;
    // The code tells what lParam carries, a move record with 17 and a query with 22, so the
    // pointer may be used only after the code has been compared.
    if (const MoveRecord* moved = MessagePayload<const MoveRecord>(lParam); code == 17 && moved) {
        // The shown set (or the one shown last) keeps its place under its new number.
        const MoveRecord& move = *moved;
        if (n >= 0) {
            // A negative result means the set has no new place; the index then falls back to -1.
            n = MovedIndex(n, move) >= 0 ? MovedIndex(n, move) : -1;
            view_.UpdateTitle();
        } else if (n < -1) {
            // Decoded, moved and encoded again: -5 stands for set 3; if that moves to 6, the new
            // value is -(6 + 2) = -8. The value -1 reaches neither branch and stays.
            const int32_t moved = MovedIndex(-(n + 2), move);
            n = moved >= 0 ? -(moved + 2) : -1;
        }
    } else if (DDtQuery* query = MessagePayload<DDtQuery>(lParam); code == 22 && query && n >= 0) {
        // The shown set changed: its image array is taken again; a set that
        // has none now leaves the picture as it was.
        if (query->Matches(n)) {
            const int32_t shown = n;
            WithExchange(view_, questions_, [&](DataSetExchange& e) { e.ShowDataSet(shown); });
        }
    }
    return 0;
}

// Answers 1 when the drop is taken or there is nothing in it, and 8 when it is refused or fails.
// With what 0 the answer is 1 before the payload is looked at.
intptr_t DataSetController::OnDropSets(uintptr_t what, intptr_t lParam)
{
    if (what == 0)
        return 1;
    if (what != 1)
        return 8;
    const SetDragRecord* record = MessagePayload<const SetDragRecord>(lParam);
    if (!record || record->keys.Count() == 0)
        return 1;
    // Tested before bit 4, so a code of 12, with both bits set, is refused and not imported as a
    // dark.
    if (record->code & 8) {
        questions_.Error("Datensätze können nicht mit anderen Bildern verrechnet werden!", "Fehler:");
        return 8;
    }
    const int32_t first = record->keys.At(0);
    // Stays false when there is no client, and the drop is then answered with 8.
    bool done = false;
    WithExchange(view_, questions_, [&](DataSetExchange& e) {
        done = (record->code & 4) ? e.ImportMasterFromSet(kExportDark, first) : e.ShowDataSet(first);
    });
    if (!done)
        return 8;
    // The note about the unused sets comes only after the first one was taken, and the drop still
    // counts as done.
    if (record->keys.Count() > 1)
        questions_.Error("Nur der erste Datensatz wurde verwendet: Bildbearbeitungen können nur einen Datensatz "
                         "aufnehmen!",
                         "Fehler:");
    return 1;
}

void DataSetController::CmExport(int id, int, QObject*)
{
    WithExchange(view_, questions_, [&](DataSetExchange& e) { e.ExportToDataSet(ExportFlags(id)); });
}

void DataSetController::CmImportMaster(int id, int, QObject*)
{
    // Only two commands lead here, so any id other than the dark import means the flat.
    const uint32_t kind = id == CM_IMPORTDARK ? kExportDark : kExportFlat;
    WithExchange(view_, questions_, [&](DataSetExchange& e) {
        // The frame is marked as modified only when a master was really imported. A menu command
        // has no set number to give and passes -1, unlike OnDropSets.
        if (e.ImportMasterFromSet(kind, -1))
            view_.MarkFrameModified();
    });
}

void DataSetController::CmUseDataSet(int, int, QObject*)
{
    // Each step depends on the one before: the format is detected only once a set is shown, and
    // the redraw follows only if the detection succeeds.
    if (ChooseDataSetToShow(-1) && view_.DetectImageFormat())
        view_.Redraw(true);
}

void DataSetController::CmCurve(int id, int, QObject*)
{
    WithExchange(view_, questions_, [&](DataSetExchange& e) {
        if (id == CM_EXPORTCURVE)
            e.ExportGradationToSet();
        else
            e.ImportGradationFromSet();
    });
    // Outside the exchange, so the settings dialog is told after an export as well as after an
    // import.
    view_.TellSettingsDialog();
}

void DataSetController::CmMacro(int id, int, QObject*)
{
    // The message carries its own copy of the name; none asks for the file.
    PostTextMessageTo(view_.Client(), UM_RUNCMDFILE, 0, MacroCommandFile(id));
}

void DataSetController::CmHelp(int, int, QObject*)
{
    ShowHelpTopic(&view_, kImageWindowHelp);
}

void DataSetController::CeClient(CommandEnabler& ce)
{
    // The same condition under which WithExchange does any work.
    ce.Enable(ImageDataSetClient() != nullptr);
}

void DataSetController::CeImageExport(CommandEnabler& ce)
{
    // The Bayer exports need a Bayer image, the others any image.
    const bool bayer = ce.id == CM_EXPORTBAYER16 || ce.id == CM_EXPORTBAYER8;
    view_.ApplyItemRule(bayer ? ItemRule::Bayer : ItemRule::Image, ce);
    // Comes after the item rule and only ever disables. In the reverse order the rule could switch
    // an item back on although no client is there.
    if (!ImageDataSetClient())
        ce.Enable(false);
}

void DataSetController::CeMasterExport(CommandEnabler& ce)
{
    // Relies on the flat exports having higher ids than the dark ones: dark gives master 0, flat
    // master 1. The export is enabled only if that master has an image.
    const int kind = ce.id >= CM_EXPORTFLAT16 ? 1 : 0;
    ce.Enable(ImageDataSetClient() && view_.Document().Masters().GetMaster(kind).HasImage());
}

void DataSetController::CeCurveExport(CommandEnabler& ce)
{
    // Looks at the curve in the view's own parameters, so an image without one has nothing to
    // export.
    ce.Enable(ImageDataSetClient() && view_.Document().View().ownParams.HasCurve());
}
