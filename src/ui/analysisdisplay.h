#pragma once
// The condition analysis as the main window shows it: its page "조건 분석" on the result panel and,
// once the workbench has been opened, the workbench's page, both showing the same outcome.

#include "analysis.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class Tfrm_workbench;

namespace ui {

class AnalysisView;
class TabPanel;

class AnalysisDisplay : public QObject {
    Q_OBJECT
public:
    // Adds the page (tab_analysis_page holding view_analysis) as the next tab of `panel`.
    // `workbench` gives the workbench window (null until it is made); `sourceText` the draws' source.
    AnalysisDisplay(TabPanel* panel, std::function<Tfrm_workbench*()> workbench, std::function<QString()> sourceText,
                    QObject* parent);

    QWidget* page = nullptr;
    AnalysisView* view = nullptr;

    // Counting has begun: "계산하는 중" unless an analysis is shown already.
    void showPending();
    void setStale();
    void show(const analysis::ConditionAnalysis& analysis);
    void showMessage(const QString& text);

private:
    std::function<Tfrm_workbench*()> m_workbench;
    std::function<QString()> m_sourceText;
};

} // namespace ui
