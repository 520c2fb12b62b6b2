// The command-line window and the editor: the WHILE loop of the language
// benchmark run in the window (against the same run without window), text
// output through UM_CMDTEXT, and a 1 MB RTF document loaded into an editor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/BenchPrograms.h"
#include "platform/MessagePayload.h"
#include "script/CmdDocument.h"
#include "script/CmdSymbolTable.h"
#include "script/RtfDocument.h"
#include "script/win/CmdFrame.h"
#include "script/win/RtfTextMapping.h"
#include "shell/PrivateMessages.h"

#include <QMdiArea>

namespace {

// Measures script runs with and without a window, text sent to the window, and the reading of RTF.
// Both loop benchmarks write the same WHILE program to a file, run it repeatedly and then remove
// the file and call CmdClearAll(), so their difference shows the cost of the window. Benchmarks
// that use Qt call EnsureApplication() first, which creates one QApplication and keeps it until
// the process ends.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "cmd_window_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        // Has to precede the QApplication constructor, which picks the platform plugin. The final
        // 0 keeps a value already set in the environment, so the run can still be sent to a real
        // display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

// Drops all output and answers questions with no at once, so the headless run neither draws nor
// waits for a user.
class NullWindow : public CmdWindowPort {
public:
    void WriteText(const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void FileError(const std::string&, const std::string&) override {}
};

void BM_LoopHeadless(benchmark::State& state)
{
    const std::filesystem::path file = WriteWhileLoopFile("orv_bench_cmdwin_");
    NullWindow window;
    CmdDocument document(window);
    for (auto _ : state) {
        int32_t result = 0;
        document.RunFile(file.string(), true, nullptr, &result);
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove(file);
    CmdClearAll();
}
BENCHMARK(BM_LoopHeadless)->Unit(benchmark::kMillisecond);

void BM_LoopInTheWindow(benchmark::State& state)
{
    EnsureApplication();
    const std::filesystem::path file = WriteWhileLoopFile("orv_bench_cmdwin_");
    QMdiArea area;
    area.show();
    CmdFrame* frame = CmdFrame::Create(&area, CmdFrame::kTitle);
    for (auto _ : state) {
        const int32_t result = frame->Run(file.string(), true, true);
        benchmark::DoNotOptimize(result);
    }
    // Deleted while the area still exists, as area is a local that goes at the end of the
    // function.
    delete frame;
    std::filesystem::remove(file);
    CmdClearAll();
}
BENCHMARK(BM_LoopInTheWindow)->Unit(benchmark::kMillisecond);

void BM_TextOutput(benchmark::State& state)
{
    EnsureApplication();
    QMdiArea area;
    area.show();
    CmdFrame* frame = CmdFrame::Create(&area, CmdFrame::kTitle);
    // 79 characters and the newline make 80; sent 12500 times they give the 1,000,000 bytes
    // reported per iteration, so these three numbers must change together.
    std::string line(79, 'x');
    line += '\n';
    for (auto _ : state) {
        // 10^6 characters in lines of 80.
        for (int i = 0; i < 12500; ++i)
            SendTextMessageTo(frame, UM_CMDTEXT, 0, line.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1000000);
    delete frame;
}
BENCHMARK(BM_TextOutput)->Unit(benchmark::kMillisecond);

void BM_LoadRtfMegabyte(benchmark::State& state)
{
    EnsureApplication();
    RtfDocument doc;
    RtfCharFormat plain;
    plain.font = "Courier New";
    RtfCharFormat bold = plain;
    bold.bold = true;
    // Each pass adds one paragraph, which ends the loop at 12000. A paragraph has 54 characters,
    // 648,000 in all, and the RTF markup comes on top. The switch to bold and back and the
    // non-ASCII letters make the reader handle format changes and encoded characters too.
    while (doc.paragraphs.size() < 12000) {
        doc.paragraphs.emplace_back();
        doc.Append("Eine Zeile mit Umlauten äöü und ", plain);
        doc.Append("fettem Text €", bold);
        doc.Append(" am Ende.", plain);
    }
    // Written once before timing; the loop measures parsing and the conversion to a QTextDocument,
    // each time into new objects.
    const std::string rtf = WriteRtf(doc);
    for (auto _ : state) {
        RtfDocument read;
        ReadRtf(rtf, read);
        QTextDocument text;
        RtfToTextDocument(read, text);
        benchmark::DoNotOptimize(text.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_LoadRtfMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
