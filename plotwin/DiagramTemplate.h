// Diagrams loaded from plot files for the new-diagram dialog and the plot
// window: the file chosen in the open dialog (unless the file-name object
// names one), one diagram of it chosen when it holds several.
#pragma once

#include <cstdint>

class Diagram;
class QWidget;
class XFileData;

// The parts a template takes: axes, settings and the template curve.
constexpr uint32_t kTemplateParts = 133;

// One diagram of the plot file; null when none was chosen or it could not
// be read (the reason shown). The caller owns the diagram.
Diagram* LoadDiagramFromFile(QWidget* owner, XFileData& file, const char* title, uint32_t parts, int32_t index);
// A template diagram from the file name (empty: chosen in the dialog,
// which starts in the folder of "Diag2D", where the chosen file's folder
// is written back).
Diagram* LoadDiagramTemplate(QWidget* owner, const char* name, int32_t index);
// Gives the new-diagram dialog its "&Vorlage laden" button.
void InstallDiagramTemplateLoader();
