#pragma once
// The workbench ("분석 도구"): a second, resizable top-level window beside the main window for the
// tools that need room: the condition analysis at full size, number statistics, the table of past
// draws, the winning check and coverage wheels. Each page is a widget of its own file (wb_*.cpp)
// that reads what it shows from the host (the main window, through WorkbenchHost) and the logic
// libraries; a new page is a new file and one line in Tfrm_workbench's constructor.
//
// The window remembers its place, size and current page in config.ini, section "workbench".
// Escape closes it, Ctrl+Tab / Ctrl+Shift+Tab step through the pages, F1 opens the help.

#include "analysis.h"
#include "clock.h"
#include "drawsource.h"
#include "draws.h"
#include "settings.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QLabel;

namespace ui {

class WbAnalysisPage;
class WbStatsPage;
class WbDrawsPage;
class WbCheckPage;
class WbWheelsPage;

// A change of the past draws, as the store reports it: done, or the reason in Korean.
struct DrawsChange {
    bool ok = false;
    QString text; // Korean: what was done, or why nothing was changed
};

// What the pages need of the main window. Every member is set by the main window; tests set their own.
struct WorkbenchHost {
    // The member's level as the program treats it (2, 3, 4 or 5).
    std::function<int()> level;
    // The past draws in use and where they come from ("당첨번호 1~1,230회 (내장)").
    std::function<std::shared_ptr<const std::vector<draws::Draw>>()> draws;
    std::function<QString()> drawsSourceText;
    std::function<bool()> drawsFromMemberFile;
    std::function<QString()> memberDrawsPath;
    // Changes to the past draws (written to the member's draws.csv; the main window follows).
    std::function<DrawsChange(const draws::Draw&)> addDraw;
    std::function<DrawsChange()> deleteLastDraw;
    std::function<DrawsChange(const QString& csvPath)> importDraws;
    // The pool of the main window, and making a set of numbers its pool (after asking the member).
    std::function<std::array<bool, 45>()> pool;
    std::function<bool(const std::vector<int>& numbers)> applyPool;
    // The combination texts shown in the main window's grid ("03,08,09,22,28,42").
    std::function<QStringList()> shownLines;
    // The main window's conditions, and a one-line Korean summary of them.
    std::function<conditions::ConditionSettings()> settings;
    std::function<QString()> settingsSummary;
    // The analysis page became visible (the main window then analyses the current conditions).
    std::function<void()> analysisWanted;
    // The time of exports and printouts and the wheels' seed (ProgramSetup::clock; empty: the system's).
    Clock clock;
};

} // namespace ui

class Tfrm_workbench : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnalysisPage = 0;
    static constexpr int kStatsPage = 1;
    static constexpr int kDrawsPage = 2;
    static constexpr int kCheckPage = 3;
    static constexpr int kWheelsPage = 4;

    // `parent` is the main window: the workbench is a window of its own that closes with it.
    Tfrm_workbench(ui::WorkbenchHost host, QWidget* parent);
    ~Tfrm_workbench() override;

    QTabWidget* tab_workbench = nullptr;
    ui::WbAnalysisPage* page_analysis = nullptr;
    ui::WbStatsPage* page_stats = nullptr;
    ui::WbDrawsPage* page_draws = nullptr;
    ui::WbCheckPage* page_check = nullptr;
    ui::WbWheelsPage* page_wheels = nullptr;

    // The analysis page shows what the main window's count worked out.
    bool analysisShown() const;
    void showAnalysis(const analysis::ConditionAnalysis& result, const QString& source);
    void showAnalysisMessage(const QString& text);
    void setAnalysisStale(bool stale);
    // The past draws or the level changed: every page shows them anew.
    void refreshDraws();
    void refreshLevel();

    // Place, size and page from config.ini (before the first show) and back into it.
    void restoreState(const QString& configPath);
    void saveState(const QString& configPath) const;
    // Shows the window (restored from config.ini the first time), raised and active.
    void open(const QString& configPath);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ui::WorkbenchHost m_host;
    QString m_configPath; // where open() restored the state from; closing keeps it there
    bool m_restored = false;
};
