// The rich-text model of the RTF reader and writer as a QTextDocument, and
// back: fonts, sizes, the four effects, colours, highlight, alignment and
// bullets.
#pragma once

#include "script/RtfDocument.h"

class QTextDocument;

void RtfToTextDocument(const RtfDocument& rtf, QTextDocument& document);
RtfDocument RtfFromTextDocument(const QTextDocument& document);
