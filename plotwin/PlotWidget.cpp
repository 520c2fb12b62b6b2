// The plot widget: paints the page, captions its frame and answers the
// page's questions with the program's message boxes and file dialog.
#include "plotwin/PlotWidget.h"

#include <QImage>
#include <QPainter>

#include <exception>

#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagWindowWidget.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"

namespace {

constexpr const char* kPlotWinSection = "PlotWin";
constexpr const char* kSaveFilter = "Diagrammdateien (*.dgm)|*.dgm|Datensätze (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";

}  // namespace

PlotWidget::PlotWidget(QWidget* parent, const char* title) : QWidget(parent), PlotWindow(title)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    EnsureCaptureSettings();
    ReadSettings();
}

void PlotWidget::ReadSettings()
{
    PlotWinSettings s;
    try {
        ProfileSection section(GetProductKey(), kPlotWinSection);
        s.aspectMode = static_cast<int16_t>(section.ReadInt("AspectMode", s.aspectMode));
        s.indexing = static_cast<int16_t>(section.ReadInt("Indexing", s.indexing));
        s.showPrintable = static_cast<int16_t>(section.ReadInt("ShowPrintable", s.showPrintable));
        s.templateRules = static_cast<uint16_t>(section.ReadInt("TemplateRules", s.templateRules));
        s.maxUndoLevels = section.ReadInt("MaxUndoLevels", s.maxUndoLevels);
        std::string dir;
        if (!*PlotFile().GetName() && section.ReadWorkDir(dir))
            PlotFile().SetInitialDirectory(dir.c_str());
    } catch (const std::exception&) {
    }
    ApplySettings(s);
}

void PlotWidget::SaveSettings()
{
    const PlotWinSettings s = CollectSettings();
    try {
        ProfileSection section(GetProductKey(), kPlotWinSection);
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

void PlotWidget::Invalidate(bool /*erase*/)
{
    update();
}

std::string PlotWidget::ParentCaption() const
{
    return parentWidget() ? parentWidget()->windowTitle().toStdString() : std::string();
}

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

bool PlotWidget::ChooseSaveName(std::string& path)
{
    FileQuestion q;
    q.caption = "Plot speichern (*.dgm)";
    q.filter = kSaveFilter;
    q.fileName = PlotFile().GetFileNamePart();
    const std::string name = PlotFile().GetName();
    q.folder = name.empty() ? PlotFile().InitialDirectory() : name.substr(0, name.size() - q.fileName.size());
    q.defaultExt = "dgm";
    q.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const FileAnswer a = AppPrompts().SaveFile(this, q);
    if (a.files.empty())
        return false;
    path = a.files.front();
    return true;
}

bool PlotWidget::SetFrameCaption(const std::string& caption)
{
    if (!parentWidget())
        return false;
    parentWidget()->setWindowTitle(QString::fromStdString(caption));
    return true;
}

void PlotWidget::Paint(QPainter& painter, const QRect& area)
{
    PaintDiagPage(*this, painter, area, [this] { DrawDiagrams(); });
}

void PlotWidget::RenderTo(QImage& image)
{
    QPainter painter(&image);
    Paint(painter, image.rect());
}

void PlotWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    Paint(painter, rect());
}
