#pragma once
// The workbench's page "보장 조합": the member's pool, key numbers and guarantee ("당첨번호 m개가 풀에
// 있으면 t개 이상 일치하는 줄 보장"), a time budget and optional limits; "생성" runs the wheel generator
// off the GUI thread with progress and "중지", then shows the lines, their cost, the exhaustive
// verification's verdict and a back-test over the draws in use. The lines can be saved, exported
// and printed. The generator and the verifier are the wheels library's.

#include "lineexport.h"
#include "wheel.h"

#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ui {

class JobQueue;
struct WorkbenchHost;

// "1,2,3", "1 2 3" and ranges "5-9", in any mix; numbers outside 1..45, repeats or other text give
// an error in Korean and no numbers.
struct NumberList {
    std::vector<int> numbers;
    QString error;
};
NumberList ParseNumberList(const QString& text);

class WbWheelsPage : public QWidget {
    Q_OBJECT
public:
    WbWheelsPage(const WorkbenchHost& host, QWidget* parent);
    ~WbWheelsPage() override;

    // The level changed: "현재 조건을 만족하는 줄만" is for the levels that set conditions.
    void refreshLevel();
    // Starts a generation (what "생성" does); false when the input is refused (said in a box).
    bool generate();
    void stop();
    bool running() const { return m_running; }
    const wheels::WheelResult& result() const { return m_result; }
    LineTable linesTable() const;

    QLineEdit* edit_wheel_pool = nullptr;
    QPushButton* btn_wheel_take_pool = nullptr;
    QLabel* lbl_wheel_pool_count = nullptr;
    QLineEdit* edit_wheel_keys = nullptr;
    QSpinBox* edit_wheel_m = nullptr; // winning numbers in the pool
    QSpinBox* edit_wheel_t = nullptr; // numbers a line matches
    QLabel* lbl_wheel_guarantee = nullptr;
    QSpinBox* edit_wheel_seconds = nullptr;
    QCheckBox* chk_wheel_max_lines = nullptr;
    QSpinBox* edit_wheel_max_lines = nullptr;
    QCheckBox* chk_wheel_conditions = nullptr;
    QPushButton* btn_wheel_generate = nullptr;
    QPushButton* btn_wheel_stop = nullptr;
    QProgressBar* bar_wheel_progress = nullptr;
    QLabel* lbl_wheel_progress = nullptr;
    QLabel* lbl_wheel_verdict = nullptr;
    QLabel* lbl_wheel_backtest = nullptr;
    QTableWidget* grid_wheel = nullptr;
    QPushButton* btn_wheel_save = nullptr;
    QPushButton* btn_wheel_export = nullptr;
    QPushButton* btn_wheel_print = nullptr;
    QPushButton* btn_wheel_pdf = nullptr;

private:
    QWidget* buildRequestForm();
    QVBoxLayout* buildWheelView();
    void updateGuaranteeText();
    void showResult();
    void setRunning(bool running);
    void saveText();

    const WorkbenchHost& m_host;
    wheels::WheelResult m_result;
    wheels::WheelRequest m_request; // of the result shown
    std::vector<int> m_pool, m_keys;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::unique_ptr<JobQueue> m_jobs; // last: stopped first
};

} // namespace ui
