#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of the text
// fields) in Russian, like the rest of the window.

class QCoreApplication;

// False when the system has no Russian translation of Qt; the texts then stay English.
bool installQtTranslations(QCoreApplication &app);
