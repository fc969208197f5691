#include "resultsave.h"

#include "dialogs.h"
#include "display.h"
#include "errorreport.h"
#include "savefile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ui {

void ResultSave::save(const QStringList& shown, const std::function<void(const QStringList&)>& scratch)
{
    SaveFileRequest request;
    request.parent = m_parent;
    request.title = QString::fromUtf8(results::kSaveDialogTitle);
    request.filter = QString::fromUtf8(results::kSaveDialogFilter);
    request.defaultSuffix = QString::fromUtf8(results::kSaveDialogSuffix);
    request.initialName = m_fileName;
    const QString fileName = AskSaveFileName(request);
    if (fileName.isEmpty())
        return;
    m_fileName = fileName;

    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(shown.size()));
    for (const QString& line : shown)
        lines.push_back(line.toStdString());
    const std::string bytes = results::SavedFileText(lines);
    QStringList held = QString::fromStdString(bytes).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!held.isEmpty() && held.constLast().isEmpty())
        held.removeLast(); // the last line's end
    scratch(held);

    const base::Expected<void> written =
        results::WriteFileAtomically(std::filesystem::path(fileName.toStdU16String()), bytes);
    if (!written) {
        ReportError(m_parent, QStringLiteral("btn_saveClick"), QString::fromStdString(written.reason()), m_clock);
        return;
    }
    scratch({});
    ShowMessage(m_parent, QString::fromUtf8(results::kSavedText), QString::fromUtf8(results::kNoticeCaption),
                Icon::Information);
}

} // namespace ui
