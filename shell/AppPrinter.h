// The one printer of the program: every window that prints or sets up pages
// uses it, so the printer chosen once is the printer of the whole program.
// It keeps the printable-offset fractions of its page and tells the client
// (UM_PRINTERCHANGED) when a set-up, page set-up or print changed them.
#pragma once

#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;

// Margins as the page set-up exchanges them; units -1: none given, else
// 8 = hundredths of millimetres, 4 = thousandths of inches.
struct MarginRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t units = -1;
};

// Left and top exchanged, right and bottom exchanged; units kept.
MarginRecord TransposeMargins(const MarginRecord& m);

// What a window prints: its pages, each drawn onto the painter's page.
class Printout {
public:
    virtual ~Printout() = default;
    virtual int PageCount() const = 0;
    // page counts from 1; area is the printable rectangle in device pixels.
    virtual void PrintPage(QPainter& painter, int page, const QRect& area) = 0;
    // Before the job starts (after the print dialog): false refuses the job,
    // which then prints nothing.
    virtual bool Prepare() { return true; }
    // Around the pages of a print job that has started (End also after an
    // abort or a failure).
    virtual void BeginPrinting() {}
    virtual void EndPrinting() {}
};

class AppPrinter {
public:
    AppPrinter();

    QPrinter& Printer() { return printer_; }
    // A window's title as the printer's document name, which the print
    // dialog proposes as the PDF's file name: without the characters a file
    // name cannot hold or that stand for folders and drives (':' '/' '\\'
    // '*' '?' '"' '<' '>' '|', control characters), blanks run together.
    // The dialog takes what follows the name's last dot as an extension and
    // drops it; a title with a dot in it therefore ends in ".pdf", which the
    // dialog takes as that extension, so that the whole title is proposed.
    static QString DocNameOfTitle(const std::string& title);
    // Where a change of the page metrics is reported (the MDI client).
    void SetClient(QWidget* client) { client_ = client; }

    // The printer dialog in set-up mode; on OK the metrics are refreshed for
    // the window. False when cancelled.
    bool Setup(QWidget* window);
    // Prints the printout (with the print dialog when prompt); false when
    // cancelled, aborted or when printing failed.
    bool Print(QWidget* parent, Printout& printout, bool prompt);
    // Aborts the job that is printing: no further page is printed.
    void SetUserAbort() { aborted_ = true; }
    bool Printing() const { return printing_; }
    // The page set-up with the margins given (units -1: none); on OK the
    // record takes the chosen margins in the units asked for (4 without
    // units) and true.
    bool PageSetup(QWidget* window, MarginRecord& margins);
    // Landscape above an aspect (width over height) of 1, else portrait.
    bool SetOrientationForAspect(double aspect);
    bool MatchesAspect(double aspect) const;

    // The printable offset over the page size, across and down; 0 for a
    // device that is not a raster printer (such as PDF output).
    double HorizontalMetric() const { return hMetric_; }
    double VerticalMetric() const { return vMetric_; }
    // Recomputes the metrics; with a window, a change is posted to the client.
    void RefreshMetrics(QWidget* window);

private:
    QPrinter printer_;
    QPointer<QWidget> client_;
    double hMetric_ = 0;
    double vMetric_ = 0;
    bool printing_ = false;
    bool aborted_ = false;
};

// The program's printer, asked of the main window (UM_GETAPPPRINTER 0); null
// without main window or printer.
AppPrinter* GetAppPrinter();
