// The icons of the tool buttons: one small pictogram per meaning, the same
// for every command of that meaning (open, save, file information ...).
#pragma once

#include <QIcon>

enum class ToolIcon {
    Open, Save, Info, NewImage, OpenProcessing, SaveProcessing, SelectImages, AddImages, ImageList, Dark,
    Flat, Align, Stack, Settings, Loupe, Cuts, DataTable, DataInput, Plot, CurveFit, CommandLine, Editor,
    Project, Help, ContextHelp, SetManager, ActiveSet, Section, LogScale, Print, Preview, TextStyle, AlignText, Colour,
    Transform, Command,
};

// The meaning drawn for a command's button (Command for one without its own).
ToolIcon ToolIconOf(int command);
// The button's icon, at 24 and 48 pixels.
QIcon ToolButtonIcon(int command);
