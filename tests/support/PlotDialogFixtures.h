// Fixtures of the diagram dialog tests: a shown plot window of n 2D
// diagrams (one curve each) with undo on, the settings block of a diagram
// as bytes, and the typing of a value into a control of a modal dialog.
#pragma once

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>

#include "base/RecordIO.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "plotwin/PlotWidget.h"
#include "support/DiagramFixtures.h"
#include "support/UndoDepthScope.h"

namespace plot_dialogs {

inline Diagram* SampleDiagram(int type = DT_2D)
{
    auto d = std::make_unique<Diagram>(type);
    AddPlainAxes(*d, type == DT_2D ? 2 : 3);
    d->AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true, false);
    return d.release();
}

struct Page {
    explicit Page(int diagrams, int type = DT_2D) : undo(5), view(nullptr, "Plot 3")
    {
        for (int i = 0; i < diagrams; ++i)
            view.AddDiagram(SampleDiagram(type), true, "D", -1);
        view.SelectDiagram(0, true);
        view.resize(600, 420);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view, 30000);
    }
    Diagram& Current() { return *view.GetCurrentDiagram(); }
    undo_fixture::DepthScope undo;
    PlotWidget view;
    bool exposed = false;
};

inline std::string SettingsBytes(const Diagram& d)
{
    std::string out(DiagSettings::kSize, '\0');
    WriteRecord(d.s, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Types text into the edit of that id as a user would (replacing it).
inline void TypeInto(QWidget* dialog, int id, const std::string& text)
{
    if (auto* e = FindCtrlAs<QLineEdit>(dialog, id)) {
        e->selectAll();
        QTest::keyClicks(e, QString::fromStdString(text));
    }
}

inline std::string TextOf(QWidget* dialog, int id)
{
    auto* e = FindCtrlAs<QLineEdit>(dialog, id);
    return e ? e->text().toStdString() : std::string("<none>");
}

}  // namespace plot_dialogs
