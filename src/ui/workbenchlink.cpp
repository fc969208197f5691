/*
 * Builds the main window's entry points to the workbench, to help and to exporting the grid's
 * lines, and asks before turning picked numbers into a number pool. The WorkbenchLink constructor
 * places two buttons at fixed pixel positions on the window. It routes the workbench button and F2
 * to the workbenchWanted signal. It also registers three export and print actions on both the
 * window and the grid. Each action calls shownLines only when it fires, so it acts on whatever the
 * grid shows at that moment. AskPoolFromNumbers stands apart: it checks the level, asks for
 * confirmation and returns a 45-slot pool.
 */
#include "workbenchlink.h"

#include "dialogs.h"
#include "w_grid.h"
#include "w_help.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>

namespace ui {

namespace {

// Three rising bars, the workbench's mark.
QIcon ChartIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor bars[3] = {QColor(0x4A, 0x7E, 0xBB), QColor(0xE0, 0x8A, 0x1E), QColor(0x1B, 0x7A, 0x2E)};
    const int heights[3] = {6, 10, 14};
    // The bars start at x = 1, 6 and 11 and are 4 pixels wide. They all end on row 14: for example
    // i = 2 gives y = 15 - 14 = 1 with a height of 14.
    for (int i = 0; i < 3; ++i)
        p.fillRect(1 + 5 * i, 15 - heights[i], 4, heights[i], bars[i]);
    return QIcon(pm);
}

} // namespace

WorkbenchLink::WorkbenchLink(QWidget* window, ResultGrid* grid, std::function<LineTable()> shownLines) : QObject(window)
{
    // At the top right, in the row of the panels' captions right of "고정수 추출 및 선택": nothing of
    // the panels moves, and as a child of the window itself it stays usable for every level.
    workbenchButton = new QPushButton(QStringLiteral("분석 도구 (F2)"), window);
    workbenchButton->setObjectName(QStringLiteral("btn_workbench"));
    workbenchButton->setIcon(ChartIcon());
    workbenchButton->setToolTip(
        QStringLiteral("넓은 창에서 조건 분석, 번호 통계, 당첨번호 관리, 당첨 확인, 보장 조합을 봅니다."));
    // The position comes from the window's width at construction only. Nothing in this code moves
    // the button if the window is later resized.
    workbenchButton->setGeometry(window->width() - 5 - 132, 4, 132, 23);
    workbenchButton->show();
    connect(workbenchButton, &QPushButton::clicked, this, &WorkbenchLink::workbenchWanted);
    helpButton = new QPushButton(QStringLiteral("?"), window);
    helpButton->setObjectName(QStringLiteral("btn_help"));
    helpButton->setToolTip(QStringLiteral("도움말 (F1)"));
    // The help button sits 4 pixels left of the workbench button, so its x is the workbench
    // button's x minus 28.
    helpButton->setGeometry(workbenchButton->x() - 4 - 24, 4, 24, 23);
    helpButton->show();
    // Using window as the context ties this connection to the window's lifetime.
    connect(helpButton, &QPushButton::clicked, window, [window] { ShowHelpFor(window); });
    InstallHelpKey(window);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), window);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, &WorkbenchLink::workbenchWanted);

    // The shown lines' export and printout: the grid's context menu, and keys anywhere in the window.
    const auto action = [window, grid](const QString& text, const QKeySequence& keys, auto handler) {
        auto* a = new QAction(text, window);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, window, handler);
        window->addAction(a);
        grid->addAction(a);
        return a;
    };
    // ActionsContextMenu makes right-clicking the grid list exactly the actions added to it below.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    action(QStringLiteral("CSV로 내보내기…"), QKeySequence(Qt::CTRL | Qt::Key_E),
           [window, shownLines] { ExportCsvFile(window, shownLines()); });
    action(QStringLiteral("인쇄…"), QKeySequence::Print,
           [window, shownLines] { PrintWithPreview(window, shownLines()); });
    // With an empty key sequence, the PDF export is reachable only from the grid's context menu.
    action(QStringLiteral("PDF로 저장…"), QKeySequence(), [window, shownLines] { SavePdfFile(window, shownLines()); });
}

std::optional<std::array<bool, 45>> AskPoolFromNumbers(QWidget* parent, int level, const std::vector<int>& numbers)
{
    // Any level other than 3 or 5 gets an information box and no pool.
    if (level != 3 && level != 5) {
        ShowMessage(parent, QStringLiteral("번호 풀은 조건을 설정할 수 있는 회원(3·5등급)만 바꿀 수 있습니다."),
                    QStringLiteral("알림"), Icon::Information);
        return std::nullopt;
    }
    // An empty selection returns without any box or question.
    if (numbers.empty())
        return std::nullopt;
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    const Answer answer = ShowMessage(
        parent,
        QStringLiteral("선택한 %1개 번호(%2)를 번호 풀로 설정하시겠습니까?\n지금의 번호 풀 선택은 바뀝니다.")
            .arg(numbers.size())
            .arg(texts.join(QStringLiteral(", "))),
        QStringLiteral("문의"), Icon::Question, Buttons::YesNo);
    if (answer != Answer::Yes)
        return std::nullopt;
    // Number n sets slot n-1, so 7 sets pool[6]. Values outside 1..45 are skipped, and repeated
    // numbers just set the same slot again.
    std::array<bool, 45> pool{};
    for (int n : numbers)
        if (n >= 1 && n <= 45)
            pool[static_cast<size_t>(n - 1)] = true;
    return pool;
}

} // namespace ui
