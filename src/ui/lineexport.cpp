/*
 * Turns a LineTable into a CSV file, a printed or previewed sheet of slips, or a PDF. CsvBytes
 * converts the header facts and rows to UTF-8 strings for results::ExportCsv, and ExportCsvFile
 * writes the result atomically to a path the member picks. PaintLines lays the lines out five per
 * slip and eight slips per page under a header, and both PrintWithPreview and WriteLinesPdf paint
 * through it. CSV export checks table.rows, while printing and PDF check table.lines.
 */
#include "lineexport.h"

#include "atomicfile.h"
#include "clock.h"
#include "dialogs.h"
#include "export.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <filesystem>

namespace ui {
namespace {

// A4 portrait: two columns of four slips, five lines each.
constexpr int kLinesPerSlip = 5;
constexpr int kSlipColumns = 2;
constexpr int kSlipRows = 4;
constexpr int kSlipsPerPage = kSlipColumns * kSlipRows;
// These are the row labels for a slip's lines; the index stays below five because PaintSlip stops
// at kLinesPerSlip.
const char kSlipLetters[] = "ABCDE";

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString LevelText(int level)
{
    return QStringLiteral("%1등급").arg(level);
}

// The line as printed: the numbers two digits each, a blank between ("03 08 09 22 28 42").
QString SlipNumbers(const QString& line)
{
    // Empty fields are dropped, and each number is trimmed and padded to two digits, so "3, 8,9"
    // becomes "03 08 09"; a field longer than two characters is kept whole.
    QStringList parts = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed().rightJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

QString AskFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                const QString& name)
{
    SaveFileRequest request;
    request.parent = parent;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.initialName = name; // in the member's documents folder (the dialog's first place)
    return AskSaveFileName(request);
}

QString StampedName(const LineTable& table, const QString& suffix)
{
    // A table without a valid made time is named after the current time, in the form quibrant-
    // then the date, a hyphen, the hour and minute, and the suffix.
    const QDateTime made = table.made.isValid() ? table.made : Now(Clock());
    return QStringLiteral("quibrant-%1.%2").arg(made.toString(QStringLiteral("yyyyMMdd-HHmm")), suffix);
}

void PaintHeader(QPainter& p, const QRect& area, const LineTable& table, int page, int pages, int* bottom)
{
    QFont title(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    QFont body(QStringLiteral("DejaVu Sans"), 9);
    p.setPen(Qt::black);
    p.setFont(title);
    const QFontMetrics tm(title, p.device());
    int y = area.top();
    p.drawText(QRect(area.left(), y, area.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("QUIBRANT 간편추출 · %1").arg(table.title));
    p.setFont(body);
    const QFontMetrics bm(body, p.device());
    // The page count is drawn into the same rectangle as the title, right-aligned, so the two
    // share the first line.
    p.drawText(QRect(area.left(), y, area.width(), tm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2쪽").arg(page).arg(pages));
    y += tm.height() + bm.height() / 3;
    QStringList facts;
    facts << table.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A level of zero or less and an empty draws text are left out of the facts line, but the line
    // count is always shown.
    if (table.level > 0)
        facts << QStringLiteral("회원 %1").arg(LevelText(table.level));
    if (!table.draws.isEmpty())
        facts << table.draws;
    facts << QStringLiteral("%1줄").arg(table.lines.size());
    p.drawText(QRect(area.left(), y, area.width(), bm.height()), Qt::AlignLeft, facts.join(QStringLiteral(" · ")));
    y += bm.height();
    if (!table.conditions.isEmpty()) {
        // Conditions get a fixed two-line word-wrapped box, and y moves down by two lines whether
        // or not the text fills them.
        const QRect box(area.left(), y, area.width(), bm.height() * 2);
        p.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("조건: ") + table.conditions);
        y += bm.height() * 2;
    }
    y += bm.height() / 2;
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    p.drawLine(area.left(), y, area.right(), y);
    *bottom = y + bm.height() / 2;
}

void PaintSlip(QPainter& p, const QRect& box, int slipNumber, const QStringList& lines)
{
    const QColor ink(0xB2, 0x22, 0x22);
    QPainterPath frame;
    // Corner radius and pen width grow with the slip's width, so the frame keeps its look at any
    // printer resolution.
    frame.addRoundedRect(QRectF(box), box.width() * 0.03, box.width() * 0.03);
    p.setPen(QPen(ink, box.width() / 300.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    QFont head(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    QFont numbers(QStringLiteral("NanumGothicCoding"), 14);
    numbers.setStyleHint(QFont::Monospace);
    const QFontMetrics hm(head, p.device());
    const int pad = box.width() / 20;
    p.setFont(head);
    p.setPen(ink);
    p.drawText(QRect(box.left() + pad, box.top() + pad / 2, box.width() - 2 * pad, hm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("용지 %1").arg(slipNumber));
    const int top = box.top() + pad / 2 + hm.height() + pad / 2;
    // The space under the heading is always split into five rows, even when the slip holds fewer
    // lines, so a last short slip keeps the same row height.
    const int rowHeight = (box.bottom() - pad / 2 - top) / kLinesPerSlip;
    for (int i = 0; i < static_cast<int>(lines.size()) && i < kLinesPerSlip; ++i) {
        const QRect row(box.left() + pad, top + i * rowHeight, box.width() - 2 * pad, rowHeight);
        p.setFont(head);
        p.setPen(ink);
        p.drawText(QRect(row.left(), row.top(), row.width() / 8, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString(QLatin1Char(kSlipLetters[i])));
        // Each number in a cell of its own, as the marks stand on a slip.
        p.setFont(numbers);
        p.setPen(Qt::black);
        const QStringList cells = SlipNumbers(lines[i]).split(QLatin1Char(' '));
        // Seven eighths of the row, after the letter column, is split into six cells; for example,
        // an 800-pixel row gives 100 pixels for the letter and 116 per cell (700/6 in integer
        // division).
        const int cellWidth = row.width() * 7 / 8 / 6;
        for (int k = 0; k < static_cast<int>(cells.size()); ++k)
            p.drawText(QRect(row.left() + row.width() / 8 + k * cellWidth, row.top(), cellWidth, row.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, cells[k]);
    }
}

} // namespace

QByteArray CsvBytes(const LineTable& table)
{
    results::ExportHeader header;
    header.date = Utf8(table.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // A level of zero or less writes an empty level field instead of a text.
    header.level = table.level > 0 ? Utf8(LevelText(table.level)) : std::string();
    header.draws = Utf8(table.draws);
    header.conditions = Utf8(table.conditions);
    std::vector<std::string> columns;
    for (const QString& c : table.columns)
        columns.push_back(Utf8(c));
    std::vector<std::vector<std::string>> rows;
    rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        std::vector<std::string> cells;
        for (const QString& cell : row)
            cells.push_back(Utf8(cell));
        rows.push_back(std::move(cells));
    }
    const std::string bytes = results::ExportCsv(header, columns, rows);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool ExportCsvFile(QWidget* parent, const LineTable& table)
{
    // An empty table shows a notice and returns false without asking for a file; a cancelled save
    // dialog also returns false, with no message.
    if (table.rows.empty()) {
        ShowMessage(parent, QStringLiteral("내보낼 줄이 없습니다."), QStringLiteral("알림"), Icon::Information);
        return false;
    }
    const QString path = AskFile(parent, QStringLiteral("CSV로 내보내기"), QStringLiteral("CSV 파일 (*.csv)"),
                                 QStringLiteral("csv"), StampedName(table, QStringLiteral("csv")));
    if (path.isEmpty())
        return false;
    const QByteArray bytes = CsvBytes(table);
    std::string error;
    // The path is built from UTF-16 rather than local bytes; on failure, error holds the reason
    // shown below the path.
    if (!files::WriteFileAtomically(std::filesystem::path(path.toStdU16String()), bytes.toStdString(), &error)) {
        ShowMessage(parent,
                    QStringLiteral("파일을 저장하지 못했습니다.\n%1\n%2").arg(path, QString::fromStdString(error)),
                    QStringLiteral("오류"), Icon::Error);
        return false;
    }
    return true;
}

int PagesFor(int lineCount)
{
    if (lineCount <= 0)
        return 0;
    // These are ceiling divisions: 23 lines need 5 slips and 1 page, and 41 lines need 9 slips and
    // 2 pages.
    const int slips = (lineCount + kLinesPerSlip - 1) / kLinesPerSlip;
    return (slips + kSlipsPerPage - 1) / kSlipsPerPage;
}

int PaintLines(QPrinter& printer, const LineTable& table)
{
    const int pages = PagesFor(static_cast<int>(table.lines.size()));
    // Zero pages and a painter that cannot begin both return 0, which WriteLinesPdf treats as
    // failure.
    if (pages == 0)
        return 0;
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    p.setRenderHint(QPainter::Antialiasing);
    // The paint rectangle is moved to start at 0,0, because the painter's origin on a printer is
    // already the corner of the printable area.
    const QRect area = printer.pageLayout()
                           .paintRectPixels(printer.resolution())
                           .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    int slip = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        int top = 0;
        PaintHeader(p, area, table, page, pages, &top);
        const int gap = area.width() / 30;
        const int slipWidth = (area.width() - gap * (kSlipColumns - 1)) / kSlipColumns;
        // Slip height comes from the space the header left, so a header with conditions makes the
        // slips shorter.
        const int slipHeight = (area.bottom() - top - gap * (kSlipRows - 1)) / kSlipRows;
        for (int k = 0; k < kSlipsPerPage; ++k, ++slip) {
            const int first = slip * kLinesPerSlip;
            // The last page stops at the first slip with no lines; its final slip may hold fewer
            // than five lines, and mid returns only those.
            if (first >= table.lines.size())
                break;
            const int column = k % kSlipColumns;
            const int row = k / kSlipColumns;
            const QRect box(area.left() + column * (slipWidth + gap), top + row * (slipHeight + gap), slipWidth,
                            slipHeight);
            PaintSlip(p, box, slip + 1, table.lines.mid(first, kLinesPerSlip));
        }
    }
    p.end();
    return pages;
}

void PrintWithPreview(QWidget* parent, const LineTable& table)
{
    if (table.lines.isEmpty()) {
        ShowMessage(parent, QStringLiteral("인쇄할 줄이 없습니다."), QStringLiteral("알림"), Icon::Information);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("QUIBRANT %1").arg(table.title));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("인쇄 미리 보기 - %1").arg(table.title));
    preview.resize(900, 1000);
    // The preview repaints through PaintLines whenever it asks; the table is captured by reference
    // and outlives the modal exec.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&table](QPrinter* target) { PaintLines(*target, table); });
    preview.exec();
}

base::Expected<void, QString> WriteLinesPdf(const QString& path, const LineTable& table)
{
    // Painted into a temporary file beside the target and renamed over it: a failure leaves an
    // older file of that name as it was.
    const QString temporary = path + QStringLiteral(".part");
    {
        // The printer lives in this block, so the PDF is finished and closed before the file is
        // checked and renamed.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // This fixes the resolution at 300 dpi, which sets the pixel area and font sizes that
        // PaintLines works from.
        printer.setResolution(300);
        printer.setOutputFileName(temporary);
        printer.setDocName(QStringLiteral("QUIBRANT %1").arg(table.title));
        printer.setCreator(QStringLiteral("QUIBRANT 간편추출"));
        if (PaintLines(printer, table) == 0) {
            QFile::remove(temporary);
            return base::Fail(table.lines.isEmpty() ? QStringLiteral("인쇄할 줄이 없습니다.")
                                                    : QStringLiteral("PDF 파일을 만들 수 없습니다."));
        }
    }
    // This is checked apart from PaintLines' count: even when pages were painted, a missing or
    // empty file still fails, with a text pointing at folder permissions.
    if (!QFileInfo(temporary).isFile() || QFileInfo(temporary).size() == 0) {
        QFile::remove(temporary);
        return base::Fail(QStringLiteral("PDF 파일을 쓸 수 없습니다 (폴더에 쓰기 권한이 있는지 확인하세요)."));
    }
    std::error_code ec;
    // rename replaces an existing target, so an older file stays untouched until this single step.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temporary);
        return base::Fail(QString::fromLocal8Bit(ec.message().c_str()));
    }
    return {};
}

bool SavePdfFile(QWidget* parent, const LineTable& table)
{
    if (table.lines.isEmpty()) {
        ShowMessage(parent, QStringLiteral("저장할 줄이 없습니다."), QStringLiteral("알림"), Icon::Information);
        return false;
    }
    const QString path = AskFile(parent, QStringLiteral("PDF로 저장"), QStringLiteral("PDF 파일 (*.pdf)"),
                                 QStringLiteral("pdf"), StampedName(table, QStringLiteral("pdf")));
    if (path.isEmpty())
        return false;
    // A failure comes back as text and is shown with the path; success shows nothing.
    const base::Expected<void, QString> written = WriteLinesPdf(path, table);
    if (!written) {
        ShowMessage(parent, QStringLiteral("PDF 파일을 저장하지 못했습니다.\n%1\n%2").arg(path, written.text()),
                    QStringLiteral("오류"), Icon::Error);
        return false;
    }
    return true;
}

} // namespace ui
