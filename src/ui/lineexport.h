#pragma once
// Export and print of lines, the one service every page that shows lines uses (the main window's
// grid, the winning check, the wheels): "CSV로 내보내기" (UTF-8 with BOM, a comment block with the
// date, the level, the draws and the conditions), "인쇄" with a preview, and "PDF로 저장" through the
// same painting. The lines are printed in blocks of five as on a play slip.

#include "expected.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace ui {

struct LineTable {
    QString title;                 // what the lines are ("추출 번호", "당첨 확인", "보장 조합")
    QDateTime made;                // when they were made or checked (the caller's clock)
    int level = 0;                 // the member's level
    QString draws;                 // the draws used ("당첨번호 1~1,230회 (내장)"); may be empty
    QString conditions;            // one line; may be empty
    QStringList columns;           // the table's column names; the first holds the numbers
    std::vector<QStringList> rows; // one per line, cells as the columns
    QStringList lines;             // the combination texts to print ("03,08,09,22,28,42")
};

// The CSV file's bytes (see results::ExportCsv).
QByteArray CsvBytes(const LineTable& table);
// Asks for a file name and writes the CSV; a failure is said in a box. True when written.
bool ExportCsvFile(QWidget* parent, const LineTable& table);

// Paints the lines onto `printer` page by page; returns the number of pages (0: nothing to print).
int PaintLines(QPrinter& printer, const LineTable& table);
// The pages a printout of `lineCount` lines takes.
int PagesFor(int lineCount);
// The print preview with its print button; nothing when there are no lines.
void PrintWithPreview(QWidget* parent, const LineTable& table);
// Writes the printout as a PDF file at `path`; fails with the member-facing text of why it cannot.
base::Expected<void, QString> WriteLinesPdf(const QString& path, const LineTable& table);
// Asks for a file name and writes the PDF; a failure is said in a box. True when written.
bool SavePdfFile(QWidget* parent, const LineTable& table);

} // namespace ui
