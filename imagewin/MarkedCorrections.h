// The corrections that act on a rectangle marked with a mouse tool: the
// reflex or scatter light of one bright star (tools 17 .. 99: 17 and 27
// after the commands 17854 and 17859, then 18 and 28 for each further
// star) and a single blooming source (tool 100 after command 17856, then
// 101 for each further source). The mouse controller starts the tool a
// command or a run names and hands each released rectangle to its run;
// -1 ends the work.
#pragma once

class BitmapView;
struct ImageSection;

// The prompt of tools 17 .. 99 and 100 .. 101 in the status bar.
inline constexpr const char* kPeakToolPrompt = "Einen Peak oder einen Bereich um einen Peak markieren";
inline constexpr const char* kBloomingToolPrompt = "Eine Blooming-Quelle markieren";

// What the commands 17854, 17859 and 17856 do before their tool: the
// raw-dark question and the settings of the marked-star variant; the tool
// to start, or -1.
int PrepareMarkedCorrection(BitmapView& view, int commandId);

// Tools 17 .. 99 on a released rectangle: the settings again for a further
// star, the fit under its progress, the report, the dark; the next tool or -1.
int RunPeakReflexTool(BitmapView& view, const ImageSection& band, int tool);

// Tools 100 and 101: the settings (not for 101, the flat box disabled), the
// correction of the marked source and its questions; the next tool or -1.
int RunBloomingSourceTool(BitmapView& view, const ImageSection& band, int tool);
