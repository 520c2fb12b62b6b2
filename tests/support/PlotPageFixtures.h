// A page of plot fixtures: a 2D diagram whose curve has extra arrays and data
// labels, a 3D grid, and a contour diagram with contour parameters and a
// template curve, shown by a window with its own paper, font and name; and
// the page written into a memory stream of the kind asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "data/CurveLayout.h"
#include "data/XtdMemFile.h"
#include "diagram/ArryValues.h"
#include "diagram/ContourParams.h"
#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "support/DiagramFixtures.h"

namespace plot_fixture {

constexpr uint32_t kPlotKind = 0;
constexpr uint32_t kProject = 0x50726A01;

inline std::unique_ptr<Diagram> TwoD()
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    Curve* c = d->AddCurve(ValuesArry({0, 1, 2, 3}).release(), ValuesArry({1, 4, 9, 16}).release(), nullptr, 1,
                           true, false);
    c->PutExtraArray(2, ValuesArry({0.1, 0.2, 0.3, 0.4}), true);
    c->PutExtraArray(3, ValuesArry({0.5, 0.6, 0.7, 0.8}), true);
    DataLabelParams labels;
    labels.interval = 2;
    labels.SetFormat("%.2f Grad");
    c->SetDataLabelParams(labels);
    c->SetLegendText("Quadrate \xC3\xA4", 0);
    d->SetTitle("Messung 1");
    return d;
}

inline std::unique_ptr<Diagram> Grid3D()
{
    auto d = std::make_unique<Diagram>(DT_3D);
    AddPlainAxes(*d, 3);
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 3, 2);
    d->AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true, false);
    return d;
}

inline std::unique_ptr<Diagram> Contour()
{
    auto d = std::make_unique<Diagram>(DT_Contour);
    AddPlainAxes(*d, 3);
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {1, 2, 3, 4}, 2, 2);
    Curve* c = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true, false);
    ContourParams p;
    p.levelCount = 7;
    p.labelAngle = 45;
    c->SetContourParams(p);
    auto t = std::make_unique<Curve>(DT_Contour);
    t->CopySettings(*c);
    t->style.colorNumber = 5;
    d->SetTemplateCurve(std::move(t));
    return d;
}

// The window's page settings made different from every default.
inline void SetPage(DiagWindow& w)
{
    w.Page().Settings().SetName("Seite mit drei Diagrammen");
    w.Page().Settings().paperWidth = 210;
    w.Page().Settings().paperHeight = 297;
    w.Page().Settings().paperColor = 0x00F0E0D0;
    w.Page().Settings().fnamePrnPos = 3;
    w.Page().Settings().decimalChar = 1;
    w.Page().Settings().multiplChar = 1;
    PageFont f = w.Page().Settings().GetPageFontRaw();
    f.height = 140;
    f.weight = 700;
    f.italic = 1;
    f.face = "Liberation Sans";
    w.Page().SetPageFont(f, 2);
    w.Page().Settings().SetPaletteEntry(3, 0x123456);
}

inline void FillPage(DiagWindow& w, DiagList& list)
{
    SetPage(w);
    list.Insert(TwoD().release(), true, "Erstes", -1);
    list.Insert(Grid3D().release(), true, "Gitter", -1);
    list.Insert(Contour().release(), true, "H\xC3\xB6henlinien", -1);
}

// The stream's bytes once it is finished.
inline std::vector<uint8_t> Finished(XtdMemFile& f)
{
    (void)f.Close(true);
    return std::vector<uint8_t>(f.Bytes(), f.Bytes() + f.DataLength());
}

inline std::vector<uint8_t> PageBytes(const DiagWindow& w, const DiagList& list, uint32_t kind = kPlotKind)
{
    XtdMemFile f;
    f.InitForWriting(kind, "");
    if (WritePlot(f, w, list) != nullptr)
        return {};
    return Finished(f);
}

// The fixture page as a plot file's bytes.
inline std::vector<uint8_t> FixturePageBytes()
{
    DiagWindow w;
    DiagList list;
    FillPage(w, list);
    return PageBytes(w, list);
}

}  // namespace plot_fixture
