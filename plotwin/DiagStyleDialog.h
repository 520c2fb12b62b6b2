// The dialog "Diagramm erzeugen" (1400): the type and the form of a new
// diagram, made from the user's defaults when the dialog closes with OK,
// or a diagram loaded from a plot file as a template.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/HDialog.h"

class Diagram;
class QCheckBox;
class RadioGroup;

class DiagStyleDialog : public HDialog {
public:
    static constexpr int kResource = 1400;
    static constexpr int kHelpTopic = 4525;
    static constexpr int kTemplateButton = 1401;
    static constexpr int kContourCheck = 1402;
    static constexpr int kTypeGroup = 1405;   // buttons 1406 2D, 1407 3D, 1408 top view
    static constexpr int kFormGroup = 1409;   // buttons 1410 standard, 1411 simple

    // Loads a diagram from a plot file as a template for the dialog (null:
    // none chosen). Reading plot files comes with their own part of the
    // program, which installs the loader; until then the button is disabled.
    using TemplateLoader = std::function<Diagram*(DiagStyleDialog& dialog)>;
    static void SetTemplateLoader(TemplateLoader loader);

    // *out is null until the dialog closes with a diagram, which the caller
    // then owns. contour: the flag of the check box "mit &Konturlinien"
    // (none without it). Unless allowAnyType a proposed 2D diagram offers
    // only 2D, any other proposal only the 3D types.
    DiagStyleDialog(QWidget* parent, Diagram** out, int proposedType, int16_t* contour, bool allowAnyType);

    // The chosen type once the dialog closed with OK.
    int Type() const { return type_; }

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    void Build();
    void LoadTemplate();

    Diagram** out_;
    int type_;
    int16_t* contour_;
    bool allowAnyType_;
    int16_t typeChoice_ = 0;
    int16_t form_ = 0;
    RadioGroup* types_ = nullptr;
    RadioGroup* forms_ = nullptr;
    QCheckBox* contourCheck_ = nullptr;
};
