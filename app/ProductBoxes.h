// Message boxes of the edition: every text and caption that may name the
// parent product is shown with the product's own name, and the answers the
// edition gives where the parent product would offer its optics functions.
#pragma once

class QWidget;

// The error box ("Fehler:") with the rewritten text.
void ShowProductError(QWidget* owner, const char* text);
// The error box with a caption; both rewritten. Returns the answer.
int ShowProductErrorCaption(QWidget* owner, const char* text, const char* caption);
// The padded message box with both rewritten; returns the button pressed.
int AskProduct(QWidget* owner, const char* text, const char* caption, unsigned style);
// Command 7498: "In Orvanex sind keine Optik-Funktionen verfügbar!".
void ShowOpticsUnavailable(QWidget* owner);
// A failure while creating data sets: the caption "Fehler bei der Erzeugung
// eines Datensatzes:" with text, or the out-of-memory text when text is null.
void ReportSetCreationError(QWidget* owner, const char* text);
