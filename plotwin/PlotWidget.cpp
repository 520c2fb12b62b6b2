// The plot widget: paints the page, captions its frame and answers the
// page's questions with the program's message boxes and file dialog.
#include "plotwin/PlotWidget.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "plotwin/DiagWindowWidget.h"
#include "plotwin/PlotCurveHost.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"

namespace {

// Joins the plot window's page logic to a Qt widget, which passes on messages, paints the page and
// answers its questions with message boxes. Settings live in two profile sections: the window's
// own, read by the constructor and written by SaveSettings, and the page defaults, read by
// LoadPageSettings and written by SavePageDefaults. Each reader and its writer must agree on value
// names and units. Profile exceptions are swallowed, except that a failure to save diagram
// defaults is shown to the user.
constexpr const char* kPlotWidgetSection = "PlotWin";
constexpr const char* kPlotSection = "Plot";

// The page font's integer fields with their value names.
struct FontField {
    const char* name;
    // Exactly one of the two member pointers is set in each row. Readers and writers test wide and
    // otherwise use narrow without a further test.
    int32_t PageFont::*wide;
    uint8_t PageFont::*narrow;
};
// The position in this array also selects the default in kFontDefaults, so a new field needs a
// default at the same index. For example, fWeight at index 3 gets 400 and fQuality at index 10
// gets 2.
constexpr FontField kFontFields[] = {
    {"fWidth", &PageFont::width, nullptr},
    {"fEscapement", &PageFont::escapement, nullptr},
    {"fOrientation", &PageFont::orientation, nullptr},
    {"fWeight", &PageFont::weight, nullptr},
    {"fItalic", nullptr, &PageFont::italic},
    {"fUnderline", nullptr, &PageFont::underline},
    {"fStrikeOut", nullptr, &PageFont::strikeOut},
    {"fCharSet", nullptr, &PageFont::charset},
    {"fOutPrecision", nullptr, &PageFont::outPrecision},
    {"fClipPrecision", nullptr, &PageFont::clipPrecision},
    {"fQuality", nullptr, &PageFont::quality},
    {"fPitchAndFamily", nullptr, &PageFont::pitchAndFamily},
};
// The defaults of the fields above when a value is missing.
constexpr int32_t kFontDefaults[] = {0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 2, 34};

// A diagram's defaults into an open section.
class SectionWriter : public DiagProfileWriter {
public:
    // Only a reference is kept, so the section must outlive the writer.
    explicit SectionWriter(ProfileSection& section) : section_(section) {}
    void WriteDoubles(const char* name, const double* values, int n) override
    {
        section_.WriteDoubleList(name, values, n);
    }
    void WriteInt(const char* name, int32_t value) override { section_.WriteInt(name, value); }
    void WriteText(const char* name, const std::string& text) override { section_.WriteString(name, text.c_str()); }

private:
    ProfileSection& section_;
};

}  // namespace

PlotWidget::PlotWidget(QWidget* parent, const char* title)
    : QWidget(parent), PWindow(this), PlotWindow(title), view_(*this, *this)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    EnsureCaptureSettings();
    ReadSettings();
}

// The window's own messages come first, then those the curve host serves, and the rest go to
// PWindow. The host is fetched only for a message it serves.
intptr_t PlotWidget::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_SELECTDIAGRAM:
        OnSelectDiagram(static_cast<int32_t>(wParam));
        return 1;
    case UM_SAVESETTINGS:
        SaveSettings();
        return 1;
    case UM_OPENRECENT:
        OpenRecent(wParam);
        return 1;
    case UM_LOADFILE: {
        // Without a payload the load request is answered with 0 and nothing is loaded.
        const LoadFileRequest* request = MessagePayload<const LoadFileRequest>(lParam);
        return request ? OnLoadFile(static_cast<int>(wParam), *request) : 0;
    }
    default:
        if (PlotCurveHost::Serves(msg))
            return PlotCurveHost::Of(*this).ViewMessage(msg, wParam, lParam);
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

// Each current value of s doubles as the fallback for a missing entry. If the profile throws
// midway, the values read so far are kept, and ApplySettings still runs with a complete set.
void PlotWidget::ReadSettings()
{
    PlotWinSettings s;
    try {
        ProfileSection section(GetProductKey(), kPlotWidgetSection);
        s.aspectMode = static_cast<int16_t>(section.ReadInt("AspectMode", s.aspectMode));
        s.indexing = static_cast<int16_t>(section.ReadInt("Indexing", s.indexing));
        s.showPrintable = static_cast<int16_t>(section.ReadInt("ShowPrintable", s.showPrintable));
        s.templateRules = static_cast<uint16_t>(section.ReadInt("TemplateRules", s.templateRules));
        s.maxUndoLevels = section.ReadInt("MaxUndoLevels", s.maxUndoLevels);
        std::string dir;
        // The stored directory is looked up only while the plot file has no name, so an open
        // file's own location is not overridden.
        if (!*PlotFile().GetName() && section.ReadWorkDir(dir))
            PlotFile().SetInitialDirectory(dir.c_str());
    } catch (const std::exception&) {
    }
    ApplySettings(s);
}

void PlotWidget::LoadPageSettings()
{
    const std::string key = std::string(GetProductKey()) + "\\" + kPlotSection;
    // Without this test a missing section would still reset fields that have fixed fallbacks
    // below, for instance fnamePrnPos to 1.
    if (!RegistryStore::Shared(RegistryStore::Root::CurrentUser).KeyExists(key))
        return;
    try {
        ProfileSection section(GetProductKey(), kPlotSection);
        double v = 0;
        // The paper size changes only if a value was actually read, unlike the integers below,
        // which take their fallback.
        if (section.ReadDoubleList("PaperWidth", &v, 1) == 1)
            Page().Settings().paperWidth = v;
        if (section.ReadDoubleList("PaperHeight", &v, 1) == 1)
            Page().Settings().paperHeight = v;
        Page().Settings().fnamePrnPos = static_cast<int16_t>(section.ReadInt("FNamePrnPos", 1));
        Page().Settings().decimalChar = static_cast<int16_t>(section.ReadInt("DecimalChar", 0));
        Page().Settings().multiplChar = static_cast<int16_t>(section.ReadInt("MultiplChar", 0));
        // The fields are collected in a copy and handed over together by SetPageFont, so an
        // exception in between leaves the page font as it was.
        PageFont font = Page().Settings().GetPageFontRaw();
        double points = 12;
        section.ReadDoubleList("FontHeight", &points, 1);
        // The profile holds points, the font tenths of a point, rounded to the nearest: 12 becomes
        // 120 and 9.75 becomes 98. SavePageDefaults divides by 10 again.
        font.height = static_cast<int32_t>(std::floor(points * 10 + 0.5));
        for (size_t i = 0; i < std::size(kFontFields); ++i) {
            const int32_t value = section.ReadInt(kFontFields[i].name, kFontDefaults[i]);
            if (kFontFields[i].wide)
                font.*kFontFields[i].wide = value;
            else
                font.*kFontFields[i].narrow = static_cast<uint8_t>(value);
        }
        char face[32];
        section.ReadString("fFaceName", face, sizeof face, "Arial");
        font.face = face;
        Page().SetPageFont(font, 2);
        // Value names count from 1 and palette entries from 0, so "RGB1" is entry 0. An entry
        // without three readable numbers keeps its colour.
        for (int i = 1; i <= ColorPalette::kSize; ++i) {
            double rgb[3];
            if (section.ReadDoubleListIndexed("RGB%d", i, rgb, 3) == 3)
                Page().Settings().SetPaletteEntry(i - 1, ClampRGB(int(rgb[0]), int(rgb[1]), int(rgb[2])));
        }
        // 0 cannot mark a missing value, because it is a valid colour, black. When the marker
        // comes back, the "PaperColor" number is passed to GetColor instead.
        const int32_t missing = static_cast<int32_t>(0x80000000u);
        const int32_t paper = section.ReadInt("PaperColorVal", missing);
        Page().Settings().paperColor = paper != missing ? static_cast<uint32_t>(paper) : Page().Settings().GetColor(section.ReadInt("PaperColor", 0));
    } catch (const std::exception&) {
    }
}

void PlotWidget::SavePageDefaults()
{
    const PageSettings& paper = Page().Settings();
    try {
        ProfileSection section(GetProductKey(), kPlotSection);
        section.WriteInt("PaperColorVal", static_cast<int32_t>(paper.paperColor));
        section.WriteDoubleList("PaperWidth", &paper.paperWidth, 1);
        section.WriteDoubleList("PaperHeight", &paper.paperHeight, 1);
        section.WriteInt("DecimalChar", paper.decimalChar);
        section.WriteInt("MultiplChar", paper.multiplChar);
        section.WriteInt("FNamePrnPos", paper.fnamePrnPos);
        const PageFont& font = paper.GetPageFontRaw();
        const double points = font.height / 10.0;
        section.WriteDoubleList("FontHeight", &points, 1);
        for (const FontField& f : kFontFields)
            section.WriteInt(f.name, f.wide ? font.*f.wide : font.*f.narrow);
        section.WriteString("fFaceName", font.face.c_str());
        for (int i = 1; i <= ColorPalette::kSize; ++i) {
            const uint32_t c = paper.Palette().GetColor(i - 1);
            // Red is in the low byte: 0x00C08040 is written as 64, 128, 192, the order in which
            // LoadPageSettings hands the numbers to ClampRGB.
            const int32_t rgb[3] = {int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF)};
            section.WriteLongListIndexed("RGB%d", i, rgb, 3);
        }
    } catch (const std::exception&) {
    }
}

int PlotWidget::AskDefaultsKind()
{
    // The last answer is kept for the whole run.
    static ButtonDescr descr = [] {
        ButtonDescr d;
        d.caption = "Ploteinstellungen speichern";
        d.text = "\nWelche Einstellungen sollen gespeichert werden?";
        d.labels[0] = "Grundeinstellungen";
        d.labels[1] = "Diagrammvorgaben";
        d.labels[2] = "Alle speichern";
        return d;
    }();
    // Cleared before each question, since the static descriptor would otherwise still hold the
    // previous result. Any result outside 1 to 3 counts as 1.
    descr.result = 0;
    ButtonDialog dialog(this, descr);
    dialog.Execute();
    return descr.result >= 1 && descr.result <= 3 ? descr.result : 1;
}

void PlotWidget::SaveDefaults()
{
    // Without diagrams there are no diagram defaults to choose, so the question is skipped and the
    // page settings are saved.
    const int answer = diagrams.Count() > 0 ? AskDefaultsKind() : 1;
    if (answer == 1 || answer == 3)
        SavePageDefaults();
    const Diagram* d = GetCurrentDiagram();
    // Answer 3 saves both kinds. Without a current diagram this part is skipped, even for answer
    // 2.
    if ((answer == 2 || answer == 3) && d) {
        try {
            // The section depends on the diagram's type, so saving replaces the defaults of that
            // type.
            ProfileSection section(GetProductKey(), DiagDefaultsSection(d->Type()));
            SectionWriter writer(section);
            WriteDiagramDefaults(*d, writer);
        } catch (const std::exception&) {
            ShowError("Zugriff auf INI-Datei verweigert!", BuildTitle("Fehler in ", false));
        }
    }
}

void PlotWidget::SaveSettings()
{
    const PlotWinSettings s = CollectSettings();
    try {
        ProfileSection section(GetProductKey(), kPlotWidgetSection);
        section.WriteInt("AspectMode", s.aspectMode);
        section.WriteInt("Indexing", s.indexing);
        section.WriteInt("ShowPrintable", s.showPrintable);
        section.WriteInt("TemplateRules", s.templateRules);
        section.WriteInt("MaxUndoLevels", s.maxUndoLevels);
        section.WriteRecentDir(PlotFile().GetName());
    } catch (const std::exception&) {
    }
}

PlotWidget::~PlotWidget() = default;

// The view is told first, then Qt schedules the repaint; update() only queues it, so several calls
// may end in one paintEvent.
void PlotWidget::Invalidate(bool /*erase*/)
{
    view_.Invalidate();
    update();
}

std::string PlotWidget::ParentCaption() const
{
    return parentWidget() ? parentWidget()->windowTitle().toStdString() : std::string();
}

// Any result other than yes or no, such as a closed box, becomes Cancel if that was offered and No
// otherwise, so callers that offer no Cancel never receive it.
PlotAnswer PlotWidget::Ask(const std::string& text, const std::string& caption, bool withCancel)
{
    const unsigned style = (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION;
    switch (AppPrompts().MessageBox(this, text, caption, style)) {
    case IDYES:
        return PlotAnswer::Yes;
    case IDNO:
        return PlotAnswer::No;
    default:
        return withCancel ? PlotAnswer::Cancel : PlotAnswer::No;
    }
}

void PlotWidget::ShowError(const std::string& text, const std::string& caption)
{
    AppPrompts().MessageBox(this, text, caption, MB_OK | MB_ICONERROR);
}

// False tells the caller that there is no parent to carry the caption.
bool PlotWidget::SetFrameCaption(const std::string& caption)
{
    if (!parentWidget())
        return false;
    parentWidget()->setWindowTitle(QString::fromStdString(caption));
    return true;
}

// Paints straight into the image, bypassing view_, through which paintEvent goes.
void PlotWidget::RenderTo(QImage& image)
{
    QPainter painter(&image);
    Paint(painter, image.rect());
}

void PlotWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The view receives the page drawing as a callback and so decides when Paint is called and
    // with which painter.
    view_.Paint(painter, rect(), [this](QPainter& p, const QRect& r) { Paint(p, r); });
}
