#include "wb_wheels.h"

#include "analysis.h"
#include "conditionlines.h"
#include "desktop.h"
#include "dialogs.h"
#include "jobqueue.h"
#include "linesbacktest.h"
#include "wincheck.h"
#include "sample.h"
#include "savefile.h"
#include "u_workbench.h"
#include "wb_common.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace ui {
namespace {

constexpr int kWonPerLine = 1000;

QString U8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString LineText(const wheels::Line& line)
{
    return QString::fromStdString(results::CombinationText(line.data()));
}

// What the job hands back: the wheel, or why none was made.
struct WheelJob {
    wheels::WheelOutcome outcome;
    QString refusal;     // the conditions' search would not run
    int candidates = -1; // lines that met the conditions inside the pool; -1 when not asked for
    results::BookBackTest backTest;
};

// The newest progress of a running generation, written by the generator's thread.
struct SharedProgress {
    std::mutex lock;
    wheels::WheelProgress latest;
};

} // namespace

NumberList ParseNumberList(const QString& text)
{
    NumberList list;
    const QStringList pieces = text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    static const QRegularExpression range(QStringLiteral("^(\\d{1,2})(?:-(\\d{1,2}))?$"));
    for (const QString& piece : pieces) {
        const QRegularExpressionMatch m = range.match(piece);
        if (!m.hasMatch()) {
            list.error =
                QStringLiteral("'%1'은(는) 번호가 아닙니다. 번호는 쉼표나 빈칸으로 구분하고, 범위는 5-9처럼 씁니다.")
                    .arg(piece.left(20));
            list.numbers.clear();
            return list;
        }
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to > 45 || from > to) {
            list.error = QStringLiteral("'%1': 번호는 1부터 45까지입니다.").arg(piece);
            list.numbers.clear();
            return list;
        }
        for (int n = from; n <= to; ++n) {
            if (std::find(list.numbers.begin(), list.numbers.end(), n) != list.numbers.end()) {
                list.error = QStringLiteral("번호 %1이(가) 두 번 있습니다.").arg(n);
                list.numbers.clear();
                return list;
            }
            list.numbers.push_back(n);
        }
    }
    std::sort(list.numbers.begin(), list.numbers.end());
    return list;
}

// Left: what to generate (pool, keys, guarantee, limits, the run and its progress).
QWidget* WbWheelsPage::buildRequestForm()
{
    auto* form = new QVBoxLayout();
    auto* poolBox = new QGroupBox(QStringLiteral("번호 풀"), this);
    auto* poolLayout = new QGridLayout(poolBox);
    edit_wheel_pool = new QLineEdit(poolBox);
    edit_wheel_pool->setObjectName(QStringLiteral("edit_wheel_pool"));
    edit_wheel_pool->setPlaceholderText(QStringLiteral("예) 1,5,7,12-18,33,41"));
    edit_wheel_pool->setToolTip(QStringLiteral("7개부터 45개까지. 쉼표나 빈칸으로 구분하고, 범위는 12-18처럼 씁니다."));
    btn_wheel_take_pool = new QPushButton(QStringLiteral("주 창의 풀 가져오기"), poolBox);
    btn_wheel_take_pool->setObjectName(QStringLiteral("btn_wheel_take_pool"));
    lbl_wheel_pool_count = new QLabel(poolBox);
    lbl_wheel_pool_count->setObjectName(QStringLiteral("lbl_wheel_pool_count"));
    auto* keysLabel = new QLabel(QStringLiteral("고정수(&K)"), poolBox);
    edit_wheel_keys = new QLineEdit(poolBox);
    edit_wheel_keys->setObjectName(QStringLiteral("edit_wheel_keys"));
    edit_wheel_keys->setPlaceholderText(QStringLiteral("없음 (모든 줄에 넣을 번호 1~5개)"));
    keysLabel->setBuddy(edit_wheel_keys);
    poolLayout->addWidget(edit_wheel_pool, 0, 0, 1, 2);
    poolLayout->addWidget(btn_wheel_take_pool, 1, 0);
    poolLayout->addWidget(lbl_wheel_pool_count, 1, 1);
    poolLayout->addWidget(keysLabel, 2, 0);
    poolLayout->addWidget(edit_wheel_keys, 2, 1);
    form->addWidget(poolBox);

    auto* guaranteeBox = new QGroupBox(QStringLiteral("보장"), this);
    auto* guaranteeLayout = new QGridLayout(guaranteeBox);
    edit_wheel_m = new QSpinBox(guaranteeBox);
    edit_wheel_m->setObjectName(QStringLiteral("edit_wheel_m"));
    edit_wheel_m->setRange(2, 6);
    edit_wheel_m->setValue(3);
    edit_wheel_t = new QSpinBox(guaranteeBox);
    edit_wheel_t->setObjectName(QStringLiteral("edit_wheel_t"));
    edit_wheel_t->setRange(2, 5);
    edit_wheel_t->setValue(3);
    auto* mLabel = new QLabel(QStringLiteral("풀에 든 당첨번호(&M)"), guaranteeBox);
    mLabel->setBuddy(edit_wheel_m);
    auto* tLabel = new QLabel(QStringLiteral("한 줄이 맞힐 번호(&T)"), guaranteeBox);
    tLabel->setBuddy(edit_wheel_t);
    lbl_wheel_guarantee = new QLabel(guaranteeBox);
    lbl_wheel_guarantee->setObjectName(QStringLiteral("lbl_wheel_guarantee"));
    lbl_wheel_guarantee->setWordWrap(true);
    lbl_wheel_guarantee->setStyleSheet(QStringLiteral("font-weight: bold;"));
    guaranteeLayout->addWidget(mLabel, 0, 0);
    guaranteeLayout->addWidget(edit_wheel_m, 0, 1);
    guaranteeLayout->addWidget(tLabel, 1, 0);
    guaranteeLayout->addWidget(edit_wheel_t, 1, 1);
    guaranteeLayout->addWidget(lbl_wheel_guarantee, 2, 0, 1, 2);
    form->addWidget(guaranteeBox);

    auto* limitsBox = new QGroupBox(QStringLiteral("생성"), this);
    auto* limitsLayout = new QGridLayout(limitsBox);
    auto* secondsLabel = new QLabel(QStringLiteral("최대 계산 시간(&S)"), limitsBox);
    edit_wheel_seconds = new QSpinBox(limitsBox);
    edit_wheel_seconds->setObjectName(QStringLiteral("edit_wheel_seconds"));
    edit_wheel_seconds->setRange(1, 600);
    edit_wheel_seconds->setValue(10);
    edit_wheel_seconds->setSuffix(QStringLiteral("초"));
    secondsLabel->setBuddy(edit_wheel_seconds);
    chk_wheel_max_lines = new QCheckBox(QStringLiteral("최대 줄 수"), limitsBox);
    chk_wheel_max_lines->setObjectName(QStringLiteral("chk_wheel_max_lines"));
    chk_wheel_max_lines->setToolTip(
        QStringLiteral("줄 수를 정하면 그 안에서 가장 많은 경우를 보장하는 조합을 찾습니다."));
    edit_wheel_max_lines = new QSpinBox(limitsBox);
    edit_wheel_max_lines->setObjectName(QStringLiteral("edit_wheel_max_lines"));
    edit_wheel_max_lines->setRange(1, 5000);
    edit_wheel_max_lines->setValue(10);
    edit_wheel_max_lines->setSuffix(QStringLiteral("줄"));
    edit_wheel_max_lines->setEnabled(false);
    chk_wheel_conditions = new QCheckBox(QStringLiteral("현재 조건을 만족하는 줄만"), limitsBox);
    chk_wheel_conditions->setObjectName(QStringLiteral("chk_wheel_conditions"));
    limitsLayout->addWidget(secondsLabel, 0, 0);
    limitsLayout->addWidget(edit_wheel_seconds, 0, 1);
    limitsLayout->addWidget(chk_wheel_max_lines, 1, 0);
    limitsLayout->addWidget(edit_wheel_max_lines, 1, 1);
    limitsLayout->addWidget(chk_wheel_conditions, 2, 0, 1, 2);
    form->addWidget(limitsBox);

    auto* run = new QHBoxLayout();
    btn_wheel_generate = new QPushButton(QStringLiteral("생성"), this);
    btn_wheel_generate->setObjectName(QStringLiteral("btn_wheel_generate"));
    btn_wheel_stop = new QPushButton(QStringLiteral("중지"), this);
    btn_wheel_stop->setObjectName(QStringLiteral("btn_wheel_stop"));
    btn_wheel_stop->setEnabled(false);
    run->addWidget(btn_wheel_generate, 1);
    run->addWidget(btn_wheel_stop);
    form->addLayout(run);
    bar_wheel_progress = new QProgressBar(this);
    bar_wheel_progress->setObjectName(QStringLiteral("bar_wheel_progress"));
    bar_wheel_progress->setRange(0, 1000);
    bar_wheel_progress->setTextVisible(false);
    lbl_wheel_progress = new QLabel(this);
    lbl_wheel_progress->setObjectName(QStringLiteral("lbl_wheel_progress"));
    lbl_wheel_progress->setWordWrap(true);
    form->addWidget(bar_wheel_progress);
    form->addWidget(lbl_wheel_progress);
    form->addStretch(1);
    auto* formBox = new QWidget(this);
    formBox->setLayout(form);
    formBox->setMaximumWidth(380);
    return formBox;
}

// Right: the wheel, its verdict and back-test, and what can be done with it.
QVBoxLayout* WbWheelsPage::buildWheelView()
{
    auto* right = new QVBoxLayout();
    lbl_wheel_verdict = new QLabel(QStringLiteral("풀과 보장을 정하고 [생성]을 누르세요."), this);
    lbl_wheel_verdict->setObjectName(QStringLiteral("lbl_wheel_verdict"));
    lbl_wheel_verdict->setWordWrap(true);
    lbl_wheel_backtest = new QLabel(this);
    lbl_wheel_backtest->setObjectName(QStringLiteral("lbl_wheel_backtest"));
    lbl_wheel_backtest->setWordWrap(true);
    grid_wheel = MakeTable(QStringLiteral("grid_wheel"),
                           {QStringLiteral("줄"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                           this);
    grid_wheel->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* actions = new QHBoxLayout();
    btn_wheel_save = new QPushButton(QStringLiteral("텍스트로 저장…"), this);
    btn_wheel_save->setObjectName(QStringLiteral("btn_wheel_save"));
    btn_wheel_export = new QPushButton(QStringLiteral("CSV로 내보내기…"), this);
    btn_wheel_export->setObjectName(QStringLiteral("btn_wheel_export"));
    btn_wheel_print = new QPushButton(QStringLiteral("인쇄…"), this);
    btn_wheel_print->setObjectName(QStringLiteral("btn_wheel_print"));
    btn_wheel_pdf = new QPushButton(QStringLiteral("PDF로 저장…"), this);
    btn_wheel_pdf->setObjectName(QStringLiteral("btn_wheel_pdf"));
    actions->addStretch(1);
    for (QPushButton* b : {btn_wheel_save, btn_wheel_export, btn_wheel_print, btn_wheel_pdf})
        actions->addWidget(b);
    right->addWidget(lbl_wheel_verdict);
    right->addWidget(lbl_wheel_backtest);
    right->addWidget(grid_wheel, 1);
    right->addLayout(actions);
    return right;
}

WbWheelsPage::WbWheelsPage(const WorkbenchHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_jobs(std::make_unique<JobQueue>())
{
    setObjectName(QStringLiteral("page_wheels"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    outer->addWidget(buildRequestForm());
    outer->addLayout(buildWheelView(), 1);

    connect(edit_wheel_m, &QSpinBox::valueChanged, this, &WbWheelsPage::updateGuaranteeText);
    connect(edit_wheel_t, &QSpinBox::valueChanged, this, &WbWheelsPage::updateGuaranteeText);
    connect(edit_wheel_pool, &QLineEdit::textChanged, this, &WbWheelsPage::updateGuaranteeText);
    connect(edit_wheel_keys, &QLineEdit::textChanged, this, &WbWheelsPage::updateGuaranteeText);
    connect(chk_wheel_max_lines, &QCheckBox::toggled, edit_wheel_max_lines, &QWidget::setEnabled);
    connect(btn_wheel_take_pool, &QPushButton::clicked, this, [this] {
        const std::array<bool, 45> pool = m_host.pool ? m_host.pool() : std::array<bool, 45>{};
        QStringList numbers;
        for (int i = 0; i < 45; ++i)
            if (pool[static_cast<size_t>(i)])
                numbers << QString::number(i + 1);
        edit_wheel_pool->setText(numbers.join(QLatin1Char(',')));
    });
    connect(btn_wheel_generate, &QPushButton::clicked, this, &WbWheelsPage::generate);
    connect(btn_wheel_stop, &QPushButton::clicked, this, &WbWheelsPage::stop);
    connect(edit_wheel_pool, &QLineEdit::returnPressed, this, &WbWheelsPage::generate);
    connect(btn_wheel_save, &QPushButton::clicked, this, &WbWheelsPage::saveText);
    connect(btn_wheel_export, &QPushButton::clicked, this, [this] { ExportCsvFile(this, linesTable()); });
    connect(btn_wheel_print, &QPushButton::clicked, this, [this] { PrintWithPreview(this, linesTable()); });
    connect(btn_wheel_pdf, &QPushButton::clicked, this, [this] { SavePdfFile(this, linesTable()); });
    PressButtonsOnEnter(this);
    updateGuaranteeText();
    refreshLevel();
}

WbWheelsPage::~WbWheelsPage()
{
    m_jobs->cancelAll();
}

void WbWheelsPage::refreshLevel()
{
    const int level = m_host.level ? m_host.level() : 2;
    const bool may = level == 3 || level == 5;
    if (!may)
        chk_wheel_conditions->setChecked(false);
    chk_wheel_conditions->setEnabled(may && !m_running);
    chk_wheel_conditions->setToolTip(
        may ? QStringLiteral("주 창의 조건을 모두 만족하는 조합 중에서만 줄을 고릅니다. 보장이 안 될 수 있으며, 그때는 "
                             "보장되는 비율을 알려 줍니다.")
            : QStringLiteral("조건은 조건을 설정할 수 있는 회원(3·5등급)만 쓸 수 있습니다."));
}

void WbWheelsPage::updateGuaranteeText()
{
    const NumberList pool = ParseNumberList(edit_wheel_pool->text());
    lbl_wheel_pool_count->setText(pool.error.isEmpty() ? QStringLiteral("풀 %1개").arg(pool.numbers.size())
                                                       : QStringLiteral("풀: 입력 확인"));
    const int m = edit_wheel_m->value();
    const int t = edit_wheel_t->value();
    lbl_wheel_guarantee->setText(
        t > m ? QStringLiteral("맞힐 번호(t)는 풀에 든 당첨번호(m)보다 많을 수 없습니다.")
              : QStringLiteral("당첨번호 %1개가 풀에 있으면 %2개 이상 일치하는 줄 보장").arg(m).arg(t));
}

void WbWheelsPage::setRunning(bool running)
{
    m_running = running;
    btn_wheel_generate->setEnabled(!running);
    btn_wheel_stop->setEnabled(running);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edit_wheel_pool, btn_wheel_take_pool, edit_wheel_keys, edit_wheel_m,
                                         edit_wheel_t, edit_wheel_seconds, chk_wheel_max_lines})
        w->setEnabled(!running);
    edit_wheel_max_lines->setEnabled(!running && chk_wheel_max_lines->isChecked());
    refreshLevel();
    if (!running)
        bar_wheel_progress->setValue(0);
}

bool WbWheelsPage::generate()
{
    if (m_running)
        return false;
    const NumberList pool = ParseNumberList(edit_wheel_pool->text());
    const NumberList keys = ParseNumberList(edit_wheel_keys->text());
    const QString inputError = !pool.error.isEmpty()   ? QStringLiteral("번호 풀: ") + pool.error
                               : !keys.error.isEmpty() ? QStringLiteral("고정수: ") + keys.error
                                                       : QString();
    wheels::WheelRequest request;
    request.pool = pool.numbers;
    request.keys = keys.numbers;
    request.matches = edit_wheel_t->value();
    request.ofDrawn = edit_wheel_m->value();
    request.maxLines = chk_wheel_max_lines->isChecked() ? edit_wheel_max_lines->value() : 0;
    const std::optional<wheels::RequestError> refused =
        inputError.isEmpty() ? wheels::CheckRequest(request) : std::nullopt;
    if (!inputError.isEmpty() || refused) {
        ShowMessage(this, inputError.isEmpty() ? U8(refused->korean) : inputError, QStringLiteral("알림"),
                    Icon::Warning);
        return false;
    }
    m_request = request;
    m_pool = pool.numbers;
    m_keys = keys.numbers;

    const bool useConditions = chk_wheel_conditions->isChecked() && chk_wheel_conditions->isEnabled();
    const conditions::ConditionSettings settings =
        m_host.settings ? m_host.settings() : conditions::ConditionSettings{};
    const std::shared_ptr<const std::vector<draws::Draw>> past = m_host.draws ? m_host.draws() : nullptr;
    wheels::WheelBudget budget;
    budget.time = std::chrono::seconds(edit_wheel_seconds->value());
    budget.seed = static_cast<std::uint64_t>(Now(m_host.clock).toMSecsSinceEpoch());
    auto progress = std::make_shared<SharedProgress>();
    setRunning(true);
    lbl_wheel_progress->setText(useConditions ? QStringLiteral("조건을 만족하는 조합을 찾는 중…")
                                              : QStringLiteral("조합을 만드는 중…"));
    m_jobs->run<WheelJob>(
        [request, budget, useConditions, settings, past, progress](JobQueue::Context& job) mutable {
            WheelJob out;
            std::vector<wheels::Line> candidates;
            if (useConditions) {
                std::array<bool, 46> allowed{};
                for (int n : request.pool)
                    allowed[static_cast<size_t>(n)] = true;
                for (int n : request.keys)
                    allowed[static_cast<size_t>(n)] = true;
                search::SearchControl control;
                control.cancel = job.cancelFlag();
                analysis::ConditionLines found = analysis::LinesMeetingConditions(
                    settings, past ? *past : std::vector<draws::Draw>{}, allowed, control);
                if (found.status != analysis::ConditionLines::Status::Done) {
                    out.refusal = found.reason;
                    out.outcome.result.cancelled = found.status == analysis::ConditionLines::Status::Cancelled;
                    return out;
                }
                candidates = std::move(found.lines);
                out.candidates = static_cast<int>(candidates.size());
                if (candidates.empty())
                    return out; // no line to take: nothing to generate (an empty list would mean "any line")
                request.candidates = candidates;
            }
            const auto started = std::chrono::steady_clock::now();
            out.outcome = wheels::GenerateWheel(
                request, budget,
                [&job, progress, budget, started](const wheels::WheelProgress& p) {
                    {
                        const std::lock_guard<std::mutex> hold(progress->lock);
                        progress->latest = p;
                    }
                    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started);
                    job.progress(static_cast<int>(
                        std::min<long long>(999, spent.count() * 1000 / std::max<long long>(1, budget.time.count()))));
                },
                job.cancelFlag());
            if (past && !out.outcome.error) {
                std::vector<results::Ticket> book;
                for (const wheels::Line& line : out.outcome.result.lines)
                    book.push_back(results::Ticket{0, line});
                out.backTest = results::BackTestBook(book, *past);
            }
            return out;
        },
        [this](WheelJob&& job, std::exception_ptr error) {
            setRunning(false);
            if (error) {
                lbl_wheel_progress->setText(QStringLiteral("조합을 만들지 못했습니다 (메모리 부족 등)."));
                return;
            }
            if (!job.refusal.isEmpty()) {
                lbl_wheel_progress->clear();
                ShowMessage(this, QStringLiteral("현재 조건으로는 조합을 찾을 수 없습니다:\n") + job.refusal,
                            QStringLiteral("알림"), Icon::Warning);
                return;
            }
            if (job.outcome.error) {
                lbl_wheel_progress->clear();
                ShowMessage(this, U8(job.outcome.error->korean), QStringLiteral("알림"), Icon::Warning);
                return;
            }
            if (job.candidates == 0) {
                lbl_wheel_progress->clear();
                m_result = wheels::WheelResult{};
                grid_wheel->setRowCount(0);
                lbl_wheel_backtest->clear();
                lbl_wheel_verdict->setText(
                    QStringLiteral("풀의 번호만으로는 지금의 조건을 모두 만족하는 조합이 없습니다. "
                                   "풀을 넓히거나 조건을 풀어 보세요."));
                lbl_wheel_verdict->setStyleSheet(QStringLiteral("color: #B22222;"));
                return;
            }
            if (job.outcome.result.lines.empty()) {
                lbl_wheel_progress->setText(job.outcome.result.cancelled
                                                ? QStringLiteral("중지했습니다.")
                                                : QStringLiteral("만들 수 있는 줄이 없습니다."));
                return;
            }
            m_result = std::move(job.outcome.result);
            const results::BookBackTest& b = job.backTest;
            lbl_wheel_backtest->setText(
                b.drawCount == 0 ? QString()
                                 : QStringLiteral("지난 %1회에 이 조합을 샀다면: 5등 이상 %2회%3")
                                       .arg(analysis::CountText(b.drawCount), analysis::CountText(b.drawsWithPrize))
                                       .arg(b.bestRank > 0 ? QStringLiteral(", 최고 %1 (%2회)")
                                                                 .arg(QString::fromUtf8(results::RankName(b.bestRank)))
                                                                 .arg(analysis::CountText(b.bestRankDraw))
                                                           : QStringLiteral(", 당첨 없음")));
            lbl_wheel_progress->setText(
                QStringLiteral("%1초 동안 계산%2")
                    .arg(QString::number(static_cast<double>(m_result.elapsed.count()) / 1000.0, 'f', 1))
                    .arg(job.candidates >= 0 ? QStringLiteral(" · 풀 안에서 조건을 만족하는 조합 %1개 중에서 고름")
                                                   .arg(analysis::CountText(job.candidates))
                                             : QString()));
            showResult();
        },
        [this, progress](int permille) {
            bar_wheel_progress->setValue(permille);
            wheels::WheelProgress p;
            {
                const std::lock_guard<std::mutex> hold(progress->lock);
                p = progress->latest;
            }
            lbl_wheel_progress->setText(p.bestLines > 0
                                            ? QStringLiteral("지금까지 가장 적은 조합: %1줄 · %2줄로 줄이는 중 (%3%)")
                                                  .arg(p.bestLines)
                                                  .arg(p.lines)
                                                  .arg(QString::number(100.0 * p.covered, 'f', 1))
                                            : QStringLiteral("%1줄 조합을 만드는 중 (%2%)")
                                                  .arg(p.lines)
                                                  .arg(QString::number(100.0 * p.covered, 'f', 1)));
        });
    return true;
}

void WbWheelsPage::stop()
{
    if (m_running)
        m_jobs->cancelAll();
}

void WbWheelsPage::showResult()
{
    const int lines = static_cast<int>(m_result.lines.size());
    QString notes;
    if (m_result.stoppedOnBound)
        notes += QStringLiteral(" · 이보다 적은 줄로는 보장할 수 없습니다");
    if (m_result.cancelled)
        notes += QStringLiteral(" · 중지함: 그때까지 찾은 가장 작은 조합입니다");
    lbl_wheel_verdict->setText(QStringLiteral("<b>%1</b><br>%2줄 · %3원 (한 줄 1,000원)%4")
                                   .arg(U8(wheels::VerdictText(m_result.verdict, m_request.ofDrawn)),
                                        analysis::CountText(lines),
                                        analysis::CountText(static_cast<std::int64_t>(lines) * kWonPerLine), notes));
    lbl_wheel_verdict->setStyleSheet(m_result.verdict.guaranteed() ? QStringLiteral("color: #1B7A2E;")
                                                                   : QStringLiteral("color: #B22222;"));
    grid_wheel->setSortingEnabled(false);
    grid_wheel->setRowCount(lines);
    for (int r = 0; r < lines; ++r) {
        grid_wheel->setItem(r, 0, NumberItem(r + 1));
        for (int k = 0; k < 6; ++k) {
            const int n = m_result.lines[static_cast<size_t>(r)][static_cast<size_t>(k)];
            QTableWidgetItem* cell = NumberItem(n, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
            cell->setTextAlignment(Qt::AlignCenter);
            if (std::find(m_keys.begin(), m_keys.end(), n) != m_keys.end())
                cell->setBackground(QColor(0xFF, 0xE0, 0x70));
            grid_wheel->setItem(r, 1 + k, cell);
        }
    }
    grid_wheel->setSortingEnabled(true);
    grid_wheel->sortItems(0, Qt::AscendingOrder);
}

LineTable WbWheelsPage::linesTable() const
{
    LineTable table;
    table.title = QStringLiteral("보장 조합");
    table.made = Now(m_host.clock);
    table.level = m_host.level ? m_host.level() : 0;
    table.draws = m_host.drawsSourceText ? m_host.drawsSourceText() : QString();
    QStringList pool;
    for (int n : m_pool)
        pool << QString::number(n);
    QStringList keys;
    for (int n : m_keys)
        keys << QString::number(n);
    table.conditions = QStringLiteral("풀 %1개 (%2)%3 · %4 · %5")
                           .arg(m_pool.size())
                           .arg(pool.join(QLatin1Char(',')))
                           .arg(keys.isEmpty() ? QString() : QStringLiteral(" · 고정수 ") + keys.join(QLatin1Char(',')))
                           .arg(U8(wheels::GuaranteeText(m_request.matches, m_request.ofDrawn)),
                                U8(wheels::VerdictText(m_result.verdict, m_request.ofDrawn)));
    table.columns = QStringList{QStringLiteral("줄"), QStringLiteral("번호")};
    for (size_t r = 0; r < m_result.lines.size(); ++r) {
        const QString line = LineText(m_result.lines[r]);
        table.rows.push_back(QStringList{QString::number(r + 1), line});
        table.lines << line;
    }
    return table;
}

void WbWheelsPage::saveText()
{
    if (m_result.lines.empty()) {
        ShowMessage(this, QStringLiteral("저장할 조합이 없습니다."), QStringLiteral("알림"), Icon::Information);
        return;
    }
    SaveFileRequest request;
    request.parent = this;
    request.title = QStringLiteral("보장 조합 저장");
    request.filter = QStringLiteral("텍스트 파일 (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.initialName = QStringLiteral("wheel.txt");
    const QString path = AskSaveFileName(request);
    if (path.isEmpty())
        return;
    std::vector<std::string> lines;
    for (const wheels::Line& line : m_result.lines)
        lines.push_back(LineText(line).toStdString());
    const base::Expected<void> written =
        results::WriteFileAtomically(std::filesystem::path(path.toStdU16String()), results::SavedFileText(lines));
    if (!written)
        ShowMessage(this, QStringLiteral("파일을 저장하지 못했습니다.\n%1\n%2").arg(path, U8(written.reason())),
                    QStringLiteral("오류"), Icon::Error);
}

} // namespace ui
