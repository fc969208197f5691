#pragma once
// What the main window shows around an extraction: the mode question, why an extraction cannot
// start, the extraction button held off while a request waits, and the two busy cursors.

#include "extractionplan.h"

#include <QString>

class QWidget;

namespace ui {

// Asks which extraction to run (Tfrm_message, after a beep).
conditions::ModeChoice AskExtractionMode(QWidget* parent);

// The live-count line's "추출 불가: …" for a member who cannot extract now (the level, or no
// package to extract from).
QString NoExtractionText(int level, int fileId, bool packageLoaded);

// Holds a control off while any of several waits lasts; when the last ends, it gets back the
// state it had when the first began.
class EnableHold {
public:
    explicit EnableHold(QWidget* control = nullptr) : m_control(control) {}
    void hold(bool on);

private:
    QWidget* m_control;
    int m_holds = 0;
    bool m_wasEnabled = true;
};

// The hour-glass while the inputs are off; the normal arrow (no override left) when they are on.
void ShowBusyCursor(bool busy);
// The busy cursor while the window waits for a service request (it keeps taking input).
void ShowTransferCursor(bool on);

} // namespace ui
