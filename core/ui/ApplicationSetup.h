#pragma once

class QApplication;
class QCoreApplication;

namespace kirn {

// Loads Qt's own Chinese texts, so that the file choosers, print dialogs, the print preview and
// context menus speak Chinese like the rest of the program. False when the translation files
// are not installed (Debian package qt6-translations-l10n).
bool installQtChineseTranslations(QCoreApplication &app);

// What the program sets on its application before the first window: its name, desktop entry and
// icon (the installed theme's, or the built-in one), Qt's
// Chinese texts and the CJK font mapping. No display name is set, since the desktop would append
// it to every window title and message-box caption. False when Qt's Chinese texts are missing.
bool setUpApplication(QApplication &app);

} // namespace kirn
