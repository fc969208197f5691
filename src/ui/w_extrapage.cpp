#include "w_extrapage.h"

#include "conditiontable.h"
#include "desktop.h"
#include "w_spinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace {

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ui::GulimCheFont(12));
    return label;
}

// The explanation under a condition, in the panel's quieter grey.
QLabel* Explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ui::GulimCheFont(11));
    label->setStyleSheet(QStringLiteral("color: #606060;"));
    return label;
}

} // namespace

namespace ui {

ExtraPage::ExtraPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tab_extra_page"));

    // Each input's limits and design value are those of its saved key.
    const auto savedSpin = [this](const char* name, search::ConditionId id, int key) {
        const conditions::SavedKey& k = conditions::EntryOf(id).keys.at(static_cast<size_t>(key));
        return new ui::SpinEdit(QString::fromLatin1(name), k.lowest, k.highest, k.initial, this);
    };
    edit_sum_s = savedSpin("edit_sum_s", search::ConditionId::SumRange, 0);
    edit_sum_e = savedSpin("edit_sum_e", search::ConditionId::SumRange, 1);
    edit_ac_s = savedSpin("edit_ac_s", search::ConditionId::AcRange, 0);
    edit_ac_e = savedSpin("edit_ac_e", search::ConditionId::AcRange, 1);
    chk_winners = new QCheckBox(QStringLiteral("역대 1등 번호 제외"), this);
    chk_winners->setObjectName(QStringLiteral("chk_winners"));
    chk_winners->setFont(ui::GulimCheFont(12));
    edit_shared = savedSpin("edit_shared", search::ConditionId::Closeness, 0);
    for (ui::SpinEdit* spin : {edit_sum_s, edit_sum_e, edit_ac_s, edit_ac_e, edit_shared})
        spin->setFixedWidth(52);
    // An end never lies below its start, as in the condition panels.
    connect(edit_sum_s, &QSpinBox::valueChanged, edit_sum_e, &QSpinBox::setMinimum);
    connect(edit_ac_s, &QSpinBox::valueChanged, edit_ac_e, &QSpinBox::setMinimum);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    int row = 0;
    auto range = [&](const QString& caption, ui::SpinEdit* from, ui::SpinEdit* to, const QString& explanation) {
        grid->addWidget(Caption(caption, this), row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(Caption(QStringLiteral("~"), this), row, 2, Qt::AlignCenter);
        grid->addWidget(to, row, 3);
        grid->addWidget(Explanation(explanation, this), ++row, 0, 1, 5);
        ++row;
    };
    range(
        QStringLiteral("합계 범위"), edit_sum_s, edit_sum_e,
        QStringLiteral("여섯 번호의 합 (%1~%2이면 사용 안 함)").arg(edit_sum_s->minimum()).arg(edit_sum_s->maximum()));
    range(QStringLiteral("AC값 범위"), edit_ac_s, edit_ac_e,
          QStringLiteral("두 번호 차이값의 종류 수 - 5 (%1~%2이면 사용 안 함)")
              .arg(edit_ac_s->minimum())
              .arg(edit_ac_s->maximum()));
    grid->addWidget(chk_winners, row++, 0, 1, 5);
    grid->addWidget(Explanation(QStringLiteral("지난 회차 1등 번호와 똑같은 조합을 뺍니다"), this), row++, 0, 1, 5);
    grid->addWidget(Caption(QStringLiteral("당첨번호 근접"), this), row, 0);
    grid->addWidget(edit_shared, row, 1);
    grid->addWidget(Caption(QStringLiteral("개까지 일치 허용"), this), row++, 2, 1, 3);
    grid->addWidget(
        Explanation(QStringLiteral("어느 회차와 더 많이 겹치면 뺍니다 (%1이면 사용 안 함)").arg(edit_shared->maximum()),
                    this),
        row++, 0, 1, 5);
    lbl_extra_count = new QLabel(this);
    lbl_extra_count->setObjectName(QStringLiteral("lbl_extra_count"));
    lbl_extra_count->setFont(ui::GulimCheFont(11));
    lbl_extra_count->setAlignment(Qt::AlignCenter);
    lbl_extra_count->setStyleSheet(QStringLiteral("color: #303030; border-top: 1px solid #c0c0c0;"));
    lbl_extra_count->setMinimumHeight(20);
    grid->setRowStretch(row++, 1);
    grid->addWidget(lbl_extra_count, row, 0, 1, 5);
    grid->setColumnStretch(4, 1);

    const QString sumTip = QStringLiteral("예: 100~170이면 합이 100 이상 170 이하인 조합만 남깁니다.");
    edit_sum_s->setToolTip(sumTip);
    edit_sum_e->setToolTip(sumTip);
    const QString acTip = QStringLiteral("예: 01,02,03,04,05,06의 AC값은 0, 01,02,04,08,16,32의 AC값은 10입니다.");
    edit_ac_s->setToolTip(acTip);
    edit_ac_e->setToolTip(acTip);
    chk_winners->setToolTip(QStringLiteral("당첨번호 파일의 모든 회차와 비교합니다 (보너스 번호 제외)."));
    edit_shared->setToolTip(QStringLiteral("예: 3이면 어느 회차와도 4개 이상 같은 조합을 뺍니다."));
}

conditions::ExtraSettings ExtraPage::value() const
{
    conditions::ExtraSettings x;
    x.sumMin = edit_sum_s->value();
    x.sumMax = edit_sum_e->value();
    x.acMin = edit_ac_s->value();
    x.acMax = edit_ac_e->value();
    x.excludeWinners = chk_winners->isChecked();
    x.maxShared = edit_shared->value();
    return x;
}

void ExtraPage::setValue(const conditions::ExtraSettings& x)
{
    // Starts first: an end's minimum follows its start.
    edit_sum_e->setMinimum(edit_sum_s->minimum());
    edit_ac_e->setMinimum(edit_ac_s->minimum());
    edit_sum_s->setValue(x.sumMin);
    edit_sum_e->setValue(x.sumMax);
    edit_ac_s->setValue(x.acMin);
    edit_ac_e->setValue(x.acMax);
    chk_winners->setChecked(x.excludeWinners);
    edit_shared->setValue(x.maxShared);
}

void ExtraPage::setCountText(const QString& text)
{
    lbl_extra_count->setText(text);
}

QList<QWidget*> ExtraPage::inputs() const
{
    return {edit_sum_s, edit_sum_e, edit_ac_s, edit_ac_e, chk_winners, edit_shared};
}

} // namespace ui
