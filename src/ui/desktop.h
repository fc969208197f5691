#pragma once
// What every window shares as a Korean desktop program: Qt's own texts (message box buttons, the
// save dialog) in Korean whatever the system's locale, the font families the windows are designed
// with mapped onto fonts that are installed, one style and palette on every desktop, and Enter
// pressing the focused button.

#include <QFont>
#include <QStringList>

class QApplication;
class QCoreApplication;
class QWidget;

namespace ui {

// The design's fonts. A family that is not installed is replaced by the first installed family of
// FallbackFamilies (the real fonts come first, so a desktop that has them uses them).
QString GulimCheFamily(); // "굴림체": the windows' font
QString GulimFamily();    // "굴림": the application's default (message boxes, the save dialog)
QString TahomaFamily();   // "Tahoma": the result grid's cells

QFont GulimCheFont(int pixelSize, bool bold = false);
QFont TahomaFont(int pixelSize);

// The families tried, in this order, for a design family that is not installed; empty for others.
QStringList FallbackFamilies(const QString& family);

// Where a Tahoma-metric font is looked for when no "Tahoma" is installed (Debian's fonts-wine).
QStringList TahomaFontFiles();

// Installs Qt's Korean translation ("qtbase_ko" from QLibraryInfo::TranslationsPath) into `app`.
// Returns false when it is not there (Qt's texts then stay English).
bool InstallKoreanQtTranslation(QCoreApplication& app);

// Application-wide set-up before any window exists: the Korean translation and locale, the Fusion
// style with its standard palette, the font fallbacks (loading Tahoma from fonts-wine when needed)
// and the default font. The program, the demonstration and the window tests all start with it.
void PrepareApplication(QApplication& app);

// From now on Enter (or Return) on a focused push or tool button inside `root` clicks it, as Space
// does. Buttons created later are not covered.
void PressButtonsOnEnter(QWidget* root);

} // namespace ui
