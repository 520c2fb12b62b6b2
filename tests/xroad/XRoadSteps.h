// Steps the roads through the window system share: files as users have
// them, and the answers a user types into the program's dialogs.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ZipArchive.h"
#include "xroad/XSession.h"

namespace xroad {

// A text file as a user's measurement program writes it: a header line, then
// x and a decay with a little noise, tab-separated.
inline std::string WriteTwoColumns(const std::string& path, int rows = 40)
{
    std::ofstream out(path, std::ios::binary);
    out << "t\tsignal\n";
    for (int i = 0; i < rows; ++i) {
        const double t = i * 0.25;
        const double noise = 0.01 * std::sin(i * 12.9898);
        out << t << "\t" << 0.5 + 3.0 * std::exp(-t / 2.0) + noise << "\n";
    }
    return path;
}

// Whether a program of that name is on the PATH.
inline bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && std::filesystem::exists(dir + "/" + program))
            return true;
    return false;
}

// An xlsx workbook as another program writes it: one sheet "Messung" of a
// header row (t, a, b) and rows of numbers.
inline std::string WriteMeasurementWorkbook(const std::string& path, int rows = 12)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::string sheet = head + "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">";
    const char* names[] = {"t", "a", "b"};
    for (int c = 0; c < 3; ++c)
        sheet += std::string("<c r=\"") + char('A' + c) + "1\" t=\"inlineStr\"><is><t>" + names[c] + "</t></is></c>";
    sheet += "</row>";
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r + 2);
        const double v[] = {r * 0.5, 1.0 + 0.25 * r, 4.0 * std::exp(-0.3 * r)};
        sheet += "<row r=\"" + n + "\">";
        for (int c = 0; c < 3; ++c)
            sheet += std::string("<c r=\"") + char('A' + c) + n + "\"><v>" + std::to_string(v[c]) + "</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    WriteZipArchive(
        path,
        {{"[Content_Types].xml",
          head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
         {"_rels/.rels", head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"Messung\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheet}});
    return path;
}

// Datei > Import > Excel Arbeitsmappe... (Alt+D, I, I, E) in the main
// window and the workbook typed into the file dialog, confirmed with
// Return; false when the file dialog did not come.
inline bool ChooseWorkbookToImport(const XSession& x, const std::string& book)
{
    x.Activate(x.MainWindow().id);
    x.Key("alt+d");
    x.Key("i");
    x.Key("i");
    x.Key("e");
    if (!x.WaitActive("^Excel Arbeitsmappe importieren"))
        return false;
    x.Key("ctrl+a");
    x.Type(book);
    x.Key("Return");
    return true;
}

inline bool WaitDocumentArea(const XSession& x, const std::function<bool(long)>& cond, double seconds = kWaitSeconds)
{
    return WaitUntil([&] { return cond(x.EmptyDocumentArea()); }, seconds);
}

// The program started and its start's image window closed (Strg+F4), so
// that the main window's menus show: the empty document area then, or -1
// when a step failed.
inline long StartWithoutImageWindow(XSession& x)
{
    if (!x.Start() || !x.WaitActive("^Orvanex") || !WaitDocumentArea(x, [](long empty) { return empty >= 0; }))
        return -1;
    const long start = x.EmptyDocumentArea();
    x.Key("ctrl+F4");
    if (!WaitDocumentArea(x, [&](long empty) { return empty > start + 20000; }))
        return -1;
    return x.EmptyDocumentArea();
}

// The dialog whose title matches re ("." any window but the main one) waited
// for, active, answered with Return and gone again.
inline bool AnswerWithReturn(const XSession& x, const std::string& re, double seconds = kWaitSeconds)
{
    const std::regex r(re);
    Window dialog;
    const bool shown = WaitUntil(
        [&] {
            const Window a = x.Active();
            if (a.id.empty() || a.title.rfind("Orvanex", 0) == 0 || !std::regex_search(a.title, r))
                return false;
            dialog = a;
            return true;
        },
        seconds);
    if (!shown)
        return false;
    x.Key("Return");
    return WaitUntil([&] {
        for (const Window& w : x.Windows())
            if (w.id == dialog.id)
                return false;
        return true;
    });
}

// Each dialog whose title matches one of res answered with Return as the
// program asks it, in whatever order, until at least atLeast are answered
// and the main window is active and stays so (2 s). The number of dialogs
// answered.
inline int AnswerWithReturnWhereAsked(const XSession& x, const std::vector<std::string>& res, int atLeast = 0,
                                      double seconds = kWaitSeconds)
{
    int answered = 0;
    auto calm = Clock::now();
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const std::string title = x.ActiveTitle();
        if (title.rfind("Orvanex", 0) == 0) {
            if (answered >= atLeast && Clock::now() - calm > std::chrono::seconds(2))
                break;
        } else {
            calm = Clock::now();
            for (const std::string& re : res)
                if (std::regex_search(title, std::regex(re))) {
                    // Answered when another window is active (a question
                    // it asks, or what was behind it).
                    const std::string id = x.Active().id;
                    x.Key("Return");
                    answered += WaitUntil([&] { return x.Active().id != id; }, 10);
                    calm = Clock::now();
                    break;
                }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return answered;
}

inline void AnswerDialogsWithReturn(const XSession& x, const char* re)
{
    if (re)
        AnswerWithReturn(x, re);
}

// A file named on the command line, imported as the text dialog proposes:
// "Datei im Textformat laden" and, where it is asked, "Datensatzauswahl",
// each with Return.
inline bool AnswerStartImport(const XSession& x)
{
    if (!AnswerWithReturn(x, "^Datei im Textformat laden$", 60))
        return false;
    AnswerWithReturnWhereAsked(x, {"^Datensatzauswahl$"}, 0, 15);
    return true;
}

// The program started with a data file named on its command line, imported
// as the text dialog proposes, and its first set shown in a data view:
// Fenster > Datenansichtsfenster... (Strg+Shift+D), the set marked (Alt+A),
// OK. An empty text when the view is up, else what went wrong.
inline std::string StartWithFileInDataView(XSession& x, const std::string& file)
{
    if (!x.Start({file}))
        return "the program did not start";
    if (!AnswerStartImport(x))
        return "no text import; active: " + x.ActiveTitle();
    if (!x.WaitActive("^Orvanex"))
        return "active after the import: " + x.ActiveTitle();
    x.Key("ctrl+shift+d");
    if (!x.WaitActive("^Daten und Optionen für Datenansicht wählen$"))
        return "no data selection; active: " + x.ActiveTitle();
    x.Key("alt+a");
    x.Key("Return");
    if (!x.WaitActive("^Orvanex"))
        return "active after the data selection: " + x.ActiveTitle();
    return {};
}

// Strg+F4 pressed in the main window until its document area shows no more
// of its background; true when every press closed a window and the area is
// (at least) as empty as emptyArea (-1: as empty as it gets).
inline bool CloseAllByStrgF4(const XSession& x, long emptyArea = -1, int most = 8)
{
    long area = x.EmptyDocumentArea();
    for (int i = 0; i < most; ++i) {
        if (emptyArea >= 0 && area >= emptyArea - 2000)
            return true;
        x.Activate(x.MainWindow().id);
        x.Key("ctrl+F4");
        long now = area;
        const bool grew = WaitUntil([&] { return (now = x.EmptyDocumentArea()) > area + 5000; }, emptyArea >= 0 ? kWaitSeconds : 3);
        if (!grew)
            return emptyArea < 0 && i > 0;
        area = now;
    }
    return false;
}

}  // namespace xroad
