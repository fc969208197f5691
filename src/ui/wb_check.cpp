#include "wb_check.h"

#include "analysis.h"
#include "desktop.h"
#include "dialogs.h"
#include "sample.h"
#include "u_workbench.h"
#include "wb_common.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {
namespace {

const QColor kMatched(0xFF, 0xE0, 0x70);
const QColor kPrize(0xB2, 0x22, 0x22);

QString Combination(const results::Ticket& t)
{
    return QString::fromStdString(results::CombinationText(t.numbers.data()));
}

std::vector<int> Numbers(const results::Ticket& t)
{
    return std::vector<int>(t.numbers.begin(), t.numbers.end());
}

QString Rank(int rank)
{
    return QString::fromUtf8(results::RankName(rank));
}

} // namespace

WbCheckPage::WbCheckPage(const WorkbenchHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("page_check"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);

    // Left: the lines to check, and what to check them against.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* linesLabel = new QLabel(QStringLiteral("확인할 번호(&L) — 한 줄에 6개, 쉼표·공백·탭으로 구분"), left);
    memo_tickets = new QPlainTextEdit(left);
    memo_tickets->setObjectName(QStringLiteral("memo_tickets"));
    memo_tickets->setPlaceholderText(
        QStringLiteral("예)\n03,08,09,22,28,42\n1 7 12 23 34 45\n# 로 시작하는 줄은 건너뜁니다"));
    memo_tickets->setTabChangesFocus(true);
    memo_tickets->setLineWrapMode(QPlainTextEdit::NoWrap);
    linesLabel->setBuddy(memo_tickets);
    auto* sources = new QHBoxLayout();
    btn_take_shown = new QPushButton(QStringLiteral("주 창의 결과 가져오기"), left);
    btn_take_shown->setObjectName(QStringLiteral("btn_take_shown"));
    btn_open_tickets = new QPushButton(QStringLiteral("파일 열기…"), left);
    btn_open_tickets->setObjectName(QStringLiteral("btn_open_tickets"));
    sources->addWidget(btn_take_shown);
    sources->addWidget(btn_open_tickets);
    auto* against = new QHBoxLayout();
    opt_one_draw = new QRadioButton(QStringLiteral("한 회차(&D)"), left);
    opt_one_draw->setObjectName(QStringLiteral("opt_one_draw"));
    opt_one_draw->setChecked(true);
    list_check_draw = new QComboBox(left);
    list_check_draw->setObjectName(QStringLiteral("list_check_draw"));
    opt_all_draws = new QRadioButton(QStringLiteral("전체 회차(&A)"), left);
    opt_all_draws->setObjectName(QStringLiteral("opt_all_draws"));
    auto* group = new QButtonGroup(this);
    group->addButton(opt_one_draw);
    group->addButton(opt_all_draws);
    against->addWidget(opt_one_draw);
    against->addWidget(list_check_draw, 1);
    against->addWidget(opt_all_draws);
    btn_check = new QPushButton(QStringLiteral("당첨 확인"), left);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    auto* badLabel = new QLabel(QStringLiteral("확인하지 못한 줄"), left);
    list_bad_lines = new QListWidget(left);
    list_bad_lines->setObjectName(QStringLiteral("list_bad_lines"));
    list_bad_lines->setMaximumHeight(120);
    leftLayout->addWidget(linesLabel);
    leftLayout->addWidget(memo_tickets, 1);
    leftLayout->addLayout(sources);
    leftLayout->addLayout(against);
    leftLayout->addWidget(btn_check);
    leftLayout->addWidget(badLabel);
    leftLayout->addWidget(list_bad_lines);

    // Right: the checked table.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    lbl_check_summary = new QLabel(QStringLiteral("번호를 넣고 [당첨 확인]을 누르세요."), right);
    lbl_check_summary->setObjectName(QStringLiteral("lbl_check_summary"));
    lbl_check_summary->setWordWrap(true);
    grid_check = MakeTable(QStringLiteral("grid_check"), {}, right);
    auto* actions = new QHBoxLayout();
    btn_check_export = new QPushButton(QStringLiteral("CSV로 내보내기…"), right);
    btn_check_export->setObjectName(QStringLiteral("btn_check_export"));
    btn_check_print = new QPushButton(QStringLiteral("인쇄…"), right);
    btn_check_print->setObjectName(QStringLiteral("btn_check_print"));
    btn_check_pdf = new QPushButton(QStringLiteral("PDF로 저장…"), right);
    btn_check_pdf->setObjectName(QStringLiteral("btn_check_pdf"));
    actions->addStretch(1);
    actions->addWidget(btn_check_export);
    actions->addWidget(btn_check_print);
    actions->addWidget(btn_check_pdf);
    rightLayout->addWidget(lbl_check_summary);
    rightLayout->addWidget(grid_check, 1);
    rightLayout->addLayout(actions);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 5);

    connect(btn_take_shown, &QPushButton::clicked, this, [this] {
        const QStringList lines = m_host.shownLines ? m_host.shownLines() : QStringList();
        if (lines.isEmpty()) {
            ShowMessage(this,
                        QStringLiteral("주 창에 보이는 조합이 없습니다. 먼저 [조합 추출 하기]로 조합을 뽑으세요."),
                        QStringLiteral("알림"), Icon::Information);
            return;
        }
        memo_tickets->setPlainText(lines.join(QLatin1Char('\n')));
        runCheck();
    });
    connect(btn_open_tickets, &QPushButton::clicked, this, &WbCheckPage::openFile);
    connect(btn_check, &QPushButton::clicked, this, &WbCheckPage::runCheck);
    connect(list_check_draw, &QComboBox::activated, this, [this] { opt_one_draw->setChecked(true); });
    connect(btn_check_export, &QPushButton::clicked, this, [this] { ExportCsvFile(this, checkedTable()); });
    connect(btn_check_print, &QPushButton::clicked, this, [this] { PrintWithPreview(this, checkedTable()); });
    connect(btn_check_pdf, &QPushButton::clicked, this, [this] { SavePdfFile(this, checkedTable()); });
    PressButtonsOnEnter(this);
    refresh();
}

void WbCheckPage::refresh()
{
    const std::shared_ptr<const std::vector<draws::Draw>> table = m_host.draws ? m_host.draws() : nullptr;
    list_check_draw->clear();
    if (!table)
        return;
    for (auto it = table->rbegin(); it != table->rend(); ++it)
        list_check_draw->addItem(
            QStringLiteral("%1회  %2 + %3")
                .arg(analysis::CountText(it->round), QString::fromStdString(draws::NumbersText(*it)))
                .arg(it->bonus, 2, 10, QLatin1Char('0')),
            it->round);
    opt_all_draws->setText(
        QStringLiteral("전체 %1회(&A)").arg(analysis::CountText(static_cast<std::int64_t>(table->size()))));
    list_check_draw->setCurrentIndex(0);
}

void WbCheckPage::openFile()
{
    OpenFileRequest request;
    request.parent = this;
    request.title = QStringLiteral("확인할 번호 파일 열기");
    request.filter = QStringLiteral("텍스트 파일 (*.txt *.csv);;모든 파일 (*)");
    const QString path = AskOpenFileName(request);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.size() > static_cast<qint64>(results::kMaxTicketTextBytes)) {
        ShowMessage(this, QStringLiteral("파일이 너무 큽니다 (16 MB 이하만 읽습니다).\n%1").arg(path),
                    QStringLiteral("오류"), Icon::Error);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(this, QStringLiteral("파일을 읽지 못했습니다.\n%1\n%2").arg(path, file.errorString()),
                    QStringLiteral("오류"), Icon::Error);
        return;
    }
    memo_tickets->setPlainText(QString::fromUtf8(file.readAll()));
    runCheck();
}

void WbCheckPage::runCheck()
{
    const QByteArray text = memo_tickets->toPlainText().toUtf8();
    const results::TicketRead read =
        results::ReadTickets(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    list_bad_lines->clear();
    for (const results::TicketFault& f : read.faults)
        list_bad_lines->addItem(QString::fromStdString(f.KoreanMessage()));
    m_checkedLines.clear();
    for (const results::Ticket& t : read.tickets)
        m_checkedLines << Combination(t);
    const std::shared_ptr<const std::vector<draws::Draw>> table = m_host.draws ? m_host.draws() : nullptr;
    if (!table || table->empty()) {
        lbl_check_summary->setText(QStringLiteral("사용할 당첨번호가 없습니다."));
        return;
    }
    if (read.tickets.empty()) {
        grid_check->setRowCount(0);
        lbl_check_summary->setText(read.faults.empty()
                                       ? QStringLiteral("확인할 번호가 없습니다.")
                                       : QStringLiteral("확인할 수 있는 줄이 없습니다. 아래 목록을 보세요."));
        return;
    }
    if (opt_all_draws->isChecked()) {
        showAllDraws(read, *table);
        return;
    }
    const int round = list_check_draw->currentData().toInt();
    const auto it = std::find_if(table->begin(), table->end(), [&](const draws::Draw& d) { return d.round == round; });
    showOneDraw(read, it != table->end() ? *it : table->back());
}

void WbCheckPage::showOneDraw(const results::TicketRead& read, const draws::Draw& draw)
{
    const results::DrawCheck check = results::CheckDraw(read.tickets, draw);
    m_checkedAgainst = QStringLiteral("%1회").arg(analysis::CountText(draw.round));
    grid_check->setSortingEnabled(false);
    grid_check->clear();
    const QStringList headers{QStringLiteral("줄"),  QStringLiteral("1"),    QStringLiteral("2"),
                              QStringLiteral("3"),   QStringLiteral("4"),    QStringLiteral("5"),
                              QStringLiteral("6"),   QStringLiteral("일치"), QStringLiteral("보너스"),
                              QStringLiteral("등수")};
    grid_check->setColumnCount(static_cast<int>(headers.size()));
    grid_check->setHorizontalHeaderLabels(headers);
    grid_check->setRowCount(static_cast<int>(read.tickets.size()));
    QFont bold = grid_check->font();
    bold.setBold(true);
    for (int row = 0; row < static_cast<int>(read.tickets.size()); ++row) {
        const results::Ticket& t = read.tickets[static_cast<size_t>(row)];
        const results::TicketAtDraw& r = check.tickets[static_cast<size_t>(row)];
        grid_check->setItem(row, 0, NumberItem(t.line));
        for (int i = 0; i < 6; ++i) {
            const int n = t.numbers[static_cast<size_t>(i)];
            QTableWidgetItem* cell = NumberItem(n, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
            cell->setTextAlignment(Qt::AlignCenter);
            if (r.Matched(n)) {
                cell->setBackground(kMatched);
                cell->setFont(bold);
            } else if (n == draw.bonus) {
                cell->setBackground(QColor(0xC8, 0xE6, 0xFF));
            }
            grid_check->setItem(row, 1 + i, cell);
        }
        grid_check->setItem(row, 7, NumberItem(r.matched));
        QTableWidgetItem* bonus = TextItem(r.bonus ? QStringLiteral("예") : QString());
        bonus->setTextAlignment(Qt::AlignCenter);
        grid_check->setItem(row, 8, bonus);
        QTableWidgetItem* rank = NumberItem(r.rank == 0 ? 9 : r.rank, Rank(r.rank));
        rank->setTextAlignment(Qt::AlignCenter);
        if (r.rank > 0) {
            rank->setForeground(kPrize);
            rank->setFont(bold);
        }
        grid_check->setItem(row, 9, rank);
    }
    grid_check->setSortingEnabled(true);
    grid_check->sortItems(0, Qt::AscendingOrder);
    grid_check->resizeColumnsToContents();
    grid_check->horizontalHeader()->setStretchLastSection(true);
    lbl_check_summary->setText(
        QStringLiteral("%1회 당첨번호 %2 + 보너스 %3\n%4%5")
            .arg(analysis::CountText(draw.round), QString::fromStdString(draws::NumbersText(draw)))
            .arg(draw.bonus, 2, 10, QLatin1Char('0'))
            .arg(QString::fromStdString(results::DrawSummaryText(check)),
                 read.faults.empty() ? QString() : QStringLiteral(" · 확인하지 못한 줄 %1개").arg(read.faults.size())));
}

void WbCheckPage::showAllDraws(const results::TicketRead& read, const std::vector<draws::Draw>& all)
{
    const results::AllDrawsCheck check = results::CheckAllDraws(read.tickets, all);
    m_checkedAgainst = QStringLiteral("전체 %1회").arg(analysis::CountText(check.drawCount));
    grid_check->setSortingEnabled(false);
    grid_check->clear();
    const QStringList headers{QStringLiteral("줄"),  QStringLiteral("번호"), QStringLiteral("최고 등수"),
                              QStringLiteral("1등"), QStringLiteral("2등"),  QStringLiteral("3등"),
                              QStringLiteral("4등"), QStringLiteral("5등")};
    grid_check->setColumnCount(static_cast<int>(headers.size()));
    grid_check->setHorizontalHeaderLabels(headers);
    grid_check->setRowCount(static_cast<int>(read.tickets.size()));
    for (int row = 0; row < static_cast<int>(read.tickets.size()); ++row) {
        const results::Ticket& t = read.tickets[static_cast<size_t>(row)];
        const results::TicketOverDraws& r = check.tickets[static_cast<size_t>(row)];
        grid_check->setItem(row, 0, NumberItem(t.line));
        grid_check->setItem(row, 1, TextItem(NumbersCellText(Numbers(t))));
        QTableWidgetItem* best = NumberItem(r.bestRank == 0 ? 9 : r.bestRank, Rank(r.bestRank));
        best->setTextAlignment(Qt::AlignCenter);
        if (r.bestRank > 0)
            best->setForeground(kPrize);
        grid_check->setItem(row, 2, best);
        for (int k = 1; k <= 5; ++k)
            grid_check->setItem(row, 2 + k, NumberItem(r.counts[static_cast<size_t>(k)]));
    }
    grid_check->setSortingEnabled(true);
    grid_check->sortItems(0, Qt::AscendingOrder);
    grid_check->resizeColumnsToContents();
    grid_check->horizontalHeader()->setStretchLastSection(true);
    lbl_check_summary->setText(
        QString::fromStdString(results::AllDrawsSummaryText(check)) +
        (read.faults.empty() ? QString() : QStringLiteral(" · 확인하지 못한 줄 %1개").arg(read.faults.size())));
}

LineTable WbCheckPage::checkedTable() const
{
    LineTable table;
    table.title = QStringLiteral("당첨 확인 (%1)").arg(m_checkedAgainst);
    table.made = Now(m_host.clock);
    table.level = m_host.level ? m_host.level() : 0;
    table.draws = m_host.drawsSourceText ? m_host.drawsSourceText() : QString();
    table.conditions = lbl_check_summary->text().replace(QLatin1Char('\n'), QStringLiteral(" · "));
    for (int c = 0; c < grid_check->columnCount(); ++c)
        table.columns << grid_check->horizontalHeaderItem(c)->text();
    for (int r = 0; r < grid_check->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_check->columnCount(); ++c)
            cells << (grid_check->item(r, c) ? grid_check->item(r, c)->text() : QString());
        table.rows.push_back(cells);
    }
    table.lines = m_checkedLines;
    return table;
}

} // namespace ui
