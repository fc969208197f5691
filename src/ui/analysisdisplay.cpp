#include "analysisdisplay.h"

#include "u_workbench.h"
#include "w_analysis.h"
#include "w_tabpanel.h"

#include <QVBoxLayout>

namespace ui {

AnalysisDisplay::AnalysisDisplay(TabPanel* panel, std::function<Tfrm_workbench*()> workbench,
                                 std::function<QString()> sourceText, QObject* parent)
    : QObject(parent), m_workbench(std::move(workbench)), m_sourceText(std::move(sourceText))
{
    const int tab = panel->addTab(QStringLiteral("조건 분석"));
    page = new QWidget(panel);
    page->setObjectName(QStringLiteral("tab_analysis_page"));
    view = new AnalysisView(QStringLiteral("view_analysis"), page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setPage(tab, page);
    view->showMessage(QStringLiteral("조건 분석은 조건을 설정할 수 있는 회원에게 제공됩니다."));
}

void AnalysisDisplay::showPending()
{
    if (!view->messageText().isEmpty()) // nothing analysed yet
        view->showMessage(QStringLiteral("조건 분석을 계산하는 중입니다…"));
}

void AnalysisDisplay::setStale()
{
    view->setStale(true);
    if (Tfrm_workbench* w = m_workbench())
        w->setAnalysisStale(true);
}

void AnalysisDisplay::show(const analysis::ConditionAnalysis& analysis)
{
    const QString source = m_sourceText();
    view->showAnalysis(analysis, source);
    if (Tfrm_workbench* w = m_workbench())
        w->showAnalysis(analysis, source);
}

void AnalysisDisplay::showMessage(const QString& text)
{
    view->showMessage(text);
    if (Tfrm_workbench* w = m_workbench())
        w->showAnalysisMessage(text);
}

} // namespace ui
