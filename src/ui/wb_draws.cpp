#include "wb_draws.h"

#include "analysis.h"
#include "desktop.h"
#include "dialogs.h"
#include "u_workbench.h"
#include "wb_common.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {
namespace {

QSpinBox* NumberBox(const QString& name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 45);
    box->setSpecialValueText(QStringLiteral(" ")); // 0: not entered yet
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(52);
    return box;
}

QString Numbers(const draws::Draw& d)
{
    return QString::fromStdString(draws::NumbersText(d));
}

} // namespace

WbDrawsPage::WbDrawsPage(const WorkbenchHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("page_draws"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    lbl_draws_source = new QLabel(this);
    lbl_draws_source->setObjectName(QStringLiteral("lbl_draws_source"));
    lbl_draws_source->setWordWrap(true);
    lbl_draws_source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(lbl_draws_source);

    auto* body = new QHBoxLayout();
    grid_draw_table =
        MakeTable(QStringLiteral("grid_draw_table"),
                  {QStringLiteral("회차"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("보너스")},
                  this);
    grid_draw_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    body->addWidget(grid_draw_table, 1);

    auto* side = new QVBoxLayout();
    auto* addBox = new QGroupBox(QStringLiteral("회차 추가"), this);
    auto* form = new QGridLayout(addBox);
    lbl_next_round = new QLabel(addBox);
    lbl_next_round->setObjectName(QStringLiteral("lbl_next_round"));
    form->addWidget(lbl_next_round, 0, 0, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("당첨번호 6개"), addBox), 1, 0, 1, 4);
    for (int i = 0; i < 6; ++i) {
        edit_draw_no[i] = NumberBox(QStringLiteral("edit_draw_no%1").arg(i + 1), addBox);
        edit_draw_no[i]->setAccessibleName(QStringLiteral("당첨번호 %1").arg(i + 1));
        form->addWidget(edit_draw_no[i], 2 + i / 3, i % 3);
    }
    auto* bonusLabel = new QLabel(QStringLiteral("보너스 번호"), addBox);
    edit_draw_bonus = NumberBox(QStringLiteral("edit_draw_bonus"), addBox);
    edit_draw_bonus->setAccessibleName(QStringLiteral("보너스 번호"));
    bonusLabel->setBuddy(edit_draw_bonus);
    form->addWidget(bonusLabel, 4, 0, 1, 2);
    form->addWidget(edit_draw_bonus, 4, 2);
    btn_draw_add = new QPushButton(QStringLiteral("회차 추가"), addBox);
    btn_draw_add->setObjectName(QStringLiteral("btn_draw_add"));
    form->addWidget(btn_draw_add, 5, 0, 1, 3);
    side->addWidget(addBox);

    btn_draw_delete = new QPushButton(QStringLiteral("마지막 회차 삭제"), this);
    btn_draw_delete->setObjectName(QStringLiteral("btn_draw_delete"));
    btn_draw_import = new QPushButton(QStringLiteral("파일에서 가져오기…"), this);
    btn_draw_import->setObjectName(QStringLiteral("btn_draw_import"));
    btn_draw_import->setToolTip(
        QStringLiteral("draw,n1,n2,n3,n4,n5,n6,bonus 형식의 CSV 파일로 당첨번호 전체를 바꿉니다.\n"
                       "파일 전체를 먼저 검사하고, 잘못된 줄이 있으면 아무것도 바꾸지 않습니다."));
    side->addWidget(btn_draw_delete);
    side->addWidget(btn_draw_import);
    lbl_draws_status = new QLabel(this);
    lbl_draws_status->setObjectName(QStringLiteral("lbl_draws_status"));
    lbl_draws_status->setWordWrap(true);
    lbl_draws_status->setMinimumWidth(220);
    lbl_draws_status->setMaximumWidth(300);
    side->addWidget(lbl_draws_status);
    side->addStretch(1);
    body->addLayout(side);
    outer->addLayout(body, 1);

    connect(btn_draw_add, &QPushButton::clicked, this, &WbDrawsPage::addDraw);
    connect(btn_draw_delete, &QPushButton::clicked, this, &WbDrawsPage::deleteLast);
    connect(btn_draw_import, &QPushButton::clicked, this, &WbDrawsPage::importFile);
    // Enter in a number box adds the draw, as the button does.
    for (QSpinBox* box : findChildren<QSpinBox*>())
        box->installEventFilter(this);
    PressButtonsOnEnter(this);
    QWidget::setTabOrder(grid_draw_table, edit_draw_no[0]);
    for (int i = 0; i < 5; ++i)
        QWidget::setTabOrder(edit_draw_no[i], edit_draw_no[i + 1]);
    QWidget::setTabOrder(edit_draw_no[5], edit_draw_bonus);
    QWidget::setTabOrder(edit_draw_bonus, btn_draw_add);
    QWidget::setTabOrder(btn_draw_add, btn_draw_delete);
    QWidget::setTabOrder(btn_draw_delete, btn_draw_import);
    refresh();
}

void WbDrawsPage::refresh()
{
    const std::shared_ptr<const std::vector<draws::Draw>> table = m_host.draws ? m_host.draws() : nullptr;
    const std::vector<draws::Draw> empty;
    const std::vector<draws::Draw>& list = table ? *table : empty;
    const bool member = m_host.drawsFromMemberFile && m_host.drawsFromMemberFile();
    const QString path = m_host.memberDrawsPath ? m_host.memberDrawsPath() : QString();
    const QString source = m_host.drawsSourceText ? m_host.drawsSourceText() : QString();
    lbl_draws_source->setText(
        member ? QStringLiteral("%1\n회원 파일: %2").arg(source, path)
               : QStringLiteral("%1\n프로그램에 내장된 당첨번호입니다. 바꾸면 회원 파일 %2에 저장됩니다.")
                     .arg(source, path));

    grid_draw_table->setSortingEnabled(false);
    grid_draw_table->setRowCount(static_cast<int>(list.size()));
    int row = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++row) {
        grid_draw_table->setItem(row, 0, NumberItem(it->round, QStringLiteral("%1회").arg(it->round)));
        for (int i = 0; i < 6; ++i)
            grid_draw_table->setItem(row, 1 + i, NumberItem(it->numbers[static_cast<size_t>(i)]));
        grid_draw_table->setItem(row, 7, NumberItem(it->bonus));
        for (int c = 0; c < 8; ++c)
            grid_draw_table->item(row, c)->setTextAlignment(Qt::AlignCenter);
    }
    grid_draw_table->sortItems(0, Qt::DescendingOrder);
    grid_draw_table->setSortingEnabled(true);
    grid_draw_table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);

    m_nextRound = list.empty() ? 1 : list.back().round + 1;
    lbl_next_round->setText(QStringLiteral("추가할 회차: <b>%1회</b>").arg(analysis::CountText(m_nextRound)));
    btn_draw_delete->setEnabled(list.size() > 1);
    btn_draw_delete->setToolTip(
        list.empty() ? QString()
                     : QStringLiteral("%1회 (%2)를 지웁니다.").arg(list.back().round).arg(Numbers(list.back())));
}

bool WbDrawsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QSpinBox*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addDraw();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WbDrawsPage::report(bool ok, const QString& text)
{
    lbl_draws_status->setStyleSheet(ok ? QStringLiteral("color: #1B7A2E;") : QStringLiteral("color: #B22222;"));
    lbl_draws_status->setText(text);
    if (!ok)
        ShowMessage(this, text, QStringLiteral("오류"), Icon::Error);
}

void WbDrawsPage::addDraw()
{
    draws::Draw draw;
    draw.round = m_nextRound;
    for (int i = 0; i < 6; ++i) {
        if (edit_draw_no[i]->value() == 0) {
            report(false, QStringLiteral("당첨번호 6개와 보너스 번호를 모두 입력하세요."));
            edit_draw_no[i]->setFocus();
            return;
        }
        draw.numbers[static_cast<size_t>(i)] = static_cast<std::uint8_t>(edit_draw_no[i]->value());
    }
    if (edit_draw_bonus->value() == 0) {
        report(false, QStringLiteral("당첨번호 6개와 보너스 번호를 모두 입력하세요."));
        edit_draw_bonus->setFocus();
        return;
    }
    draw.bonus = static_cast<std::uint8_t>(edit_draw_bonus->value());
    const DrawsChange change = m_host.addDraw(draw);
    if (!change.ok) {
        report(false, change.text);
        return;
    }
    for (QSpinBox* box : edit_draw_no)
        box->setValue(0);
    edit_draw_bonus->setValue(0);
    std::sort(draw.numbers.begin(), draw.numbers.end());
    report(true, QStringLiteral("%1회 (%2 + 보너스 %3)를 추가했습니다. 조건 분석과 통계에 바로 반영됩니다.")
                     .arg(analysis::CountText(draw.round), Numbers(draw))
                     .arg(draw.bonus));
    edit_draw_no[0]->setFocus();
}

void WbDrawsPage::deleteLast()
{
    const std::shared_ptr<const std::vector<draws::Draw>> table = m_host.draws ? m_host.draws() : nullptr;
    if (!table || table->size() < 2)
        return;
    const draws::Draw last = table->back();
    if (ShowMessage(this,
                    QStringLiteral("%1회 (%2 + 보너스 %3)를 삭제하시겠습니까?")
                        .arg(analysis::CountText(last.round), Numbers(last))
                        .arg(last.bonus),
                    QStringLiteral("문의"), Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    const DrawsChange change = m_host.deleteLastDraw();
    if (change.ok)
        report(true, QStringLiteral("%1회를 삭제했습니다.").arg(analysis::CountText(last.round)));
    else
        report(false, change.text);
}

void WbDrawsPage::importFile()
{
    OpenFileRequest request;
    request.parent = this;
    request.title = QStringLiteral("당첨번호 파일 가져오기");
    request.filter = QStringLiteral("CSV 파일 (*.csv);;모든 파일 (*)");
    const QString path = AskOpenFileName(request);
    if (path.isEmpty())
        return;
    if (ShowMessage(this,
                    QStringLiteral("사용 중인 당첨번호를 모두 이 파일의 당첨번호로 바꾸시겠습니까?\n%1").arg(path),
                    QStringLiteral("문의"), Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    const DrawsChange change = m_host.importDraws(path);
    if (!change.ok) {
        report(false, QStringLiteral("%1\n%2").arg(QFileInfo(path).fileName(), change.text));
        return;
    }
    const std::shared_ptr<const std::vector<draws::Draw>> table = m_host.draws();
    report(true, QStringLiteral("%1에서 당첨번호 %2회를 가져왔습니다.")
                     .arg(QFileInfo(path).fileName(), analysis::CountText(static_cast<std::int64_t>(table->size()))));
}

} // namespace ui
