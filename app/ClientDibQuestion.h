// The question the bitmap conversion asks before it turns a bitmap of grey
// pixels into grey values, asked in a box over the client's window: the
// client's clipboard paste and its paste service convert bitmaps with it.
#pragma once

#include <QPointer>

#include "image/DibConvert.h"

class QWidget;

class ClientDibQuestion : public DibImportQuestion {
public:
    explicit ClientDibQuestion(QWidget* window) : window_(window) {}
    // A Yes/No question box with the help topic; true for Yes.
    bool AskYesNo(const char* text, const char* caption, int helpTopic) override;

private:
    QPointer<QWidget> window_;
};
