// The printout of a plot page: one page, the plot window draws it through
// its page drawing. Before the job starts the printer's sheet is checked
// against the plot's paper; cancelling that question ends the job unprinted.
#pragma once

#include "plot/DiagWindow.h"
#include "shell/AppPrinter.h"

class PlotWindow;

class PlotPrintout : public Printout {
public:
    PlotPrintout(PlotWindow& window, AppPrinter& printer);

    int PageCount() const override { return 1; }
    // The printer's sheet against the plot's paper; false when the question
    // was cancelled.
    bool Prepare() override;
    void PrintPage(QPainter& painter, int page, const QRect& area) override;
    void EndPrinting() override;

    // The part of the printer page the plot takes (device units).
    const DevRect& PrintRect() const { return print_; }
    bool Cancelled() const { return cancelled_; }

private:
    PlotWindow& window_;
    AppPrinter& printer_;
    DevRect print_;
    bool cancelled_ = false;
};
