// Texts with CR LF line ends (as models and functions store them) in the
// multi-line edits of the fit dialogs, which break lines with LF.
#pragma once

#include <QString>
#include <string>

#include "platform/Controls.h"

inline QString FitEditShown(const std::string& text)
{
    return ToQ(text).replace("\r\n", "\n");
}

inline std::string FitEditStored(const QString& text)
{
    return FromQ(QString(text).replace("\n", "\r\n"));
}
