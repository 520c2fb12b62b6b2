// Qt's own texts in German: the file dialogs, the standard buttons and the
// context menus of edits speak the program's language.
#pragma once

class QTranslator;

// Loads Qt's German translation (qtbase_de) from Qt's translations folder and
// installs it in the application; null when the file is missing. The
// translator belongs to the application object.
QTranslator* InstallQtGerman();
