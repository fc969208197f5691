#include "drawsource.h"

#include "analysis.h"
#include "paths.h"

#include <QFileInfo>

namespace analysis {

DrawSource LoadDrawsFrom(const QString& path)
{
    DrawSource source;
    const draws::DrawsFile file = draws::LoadDrawsFile(std::filesystem::path(path.toStdU16String()));
    switch (file.status) {
    case draws::DrawsFile::Status::Loaded:
        source.draws = file.read.draws;
        source.path = path;
        return source;
    case draws::DrawsFile::Status::Refused:
        source.refusal =
            QStringLiteral("당첨번호 파일을 읽지 못했습니다.\n%1\n%2\n\n프로그램에 내장된 당첨번호를 사용합니다.")
                .arg(path, QString::fromStdString(file.read.fault.KoreanMessage()));
        break;
    case draws::DrawsFile::Status::Missing:
        break;
    }
    source.draws = draws::BuiltInDraws();
    return source;
}

DrawSource LoadProgramDraws()
{
    return LoadDrawsFrom(session::MemberFile(QStringLiteral("draws.csv")));
}

QString DrawSourceText(const DrawSource& source)
{
    const QString where = source.path.isEmpty() ? QStringLiteral("내장") : QFileInfo(source.path).fileName();
    if (source.draws.empty())
        return QStringLiteral("당첨번호 없음 (%1)").arg(where);
    return QStringLiteral("당첨번호 %1~%2회 (%3)")
        .arg(CountText(source.draws.front().round), CountText(source.draws.back().round), where);
}

} // namespace analysis
