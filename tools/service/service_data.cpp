#include "service_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <random>
#include <set>

namespace service {
namespace {

bool ParseStatus(const QString& text, MemberStatus& status)
{
    const QString t = text.trimmed().toLower();
    if (t == u"active")
        status = MemberStatus::Active;
    else if (t == u"apply")
        status = MemberStatus::ApplyFirst;
    else if (t == u"blocked")
        status = MemberStatus::Blocked;
    else if (t == u"withdrawn")
        status = MemberStatus::Withdrawn;
    else
        return false;
    return true;
}

bool ToInt(const QString& text, int& value)
{
    if (text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

const Member* ServiceData::findMember(const QString& id) const
{
    for (const Member& m : members)
        if (m.id == id)
            return &m;
    return nullptr;
}

ServiceData ParseServiceData(const QString& text, QStringList* errors)
{
    ServiceData data;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        bool ok = false;
        if (f[0] == u"member" && f.size() == 16) {
            Member m;
            m.id = f[1];
            m.password = f[2];
            m.username = f[5];
            m.nickname = f[6];
            m.fixNo = f[10];
            m.coolNo = f[11];
            m.bestNo = f[12];
            m.viewFixCoolNo = f[14];
            ok = !m.id.isEmpty() && ParseStatus(f[3], m.status) && ToInt(f[4], m.level) && ToInt(f[7], m.viewRecno) &&
                 ToInt(f[8], m.fileId) && ToInt(f[9], m.recommendJohapNo) && ToInt(f[13], m.line2ViewRecno) &&
                 ToInt(f[15], m.cutLottoNo);
            if (ok)
                data.members.push_back(m);
        } else if (f[0] == u"package" && f.size() == 4) {
            PackageSpec p;
            ok = ToInt(f[1], p.wrId) && ToInt(f[2], p.recordCount) && p.recordCount >= 0;
            bool seedOk = false;
            const uint s = f[3].trimmed().toUInt(&seedOk);
            ok = ok && seedOk;
            p.seed = s;
            if (ok)
                data.packages[p.wrId] = p;
        } else if (f[0] == u"recommend" && f.size() == 3) {
            int johap = 0, count = 0;
            ok = ToInt(f[1], johap) && ToInt(f[2], count);
            if (ok)
                data.recommendCounts[johap] = count;
        }
        if (!ok && errors)
            errors->append(QStringLiteral("line %1: not a valid record").arg(n + 1));
    }
    return data;
}

bool LoadServiceData(const QString& filePath, ServiceData& out, QString* error)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(filePath, f.errorString());
        return false;
    }
    QStringList errors;
    out = ParseServiceData(QString::fromUtf8(f.readAll()), &errors);
    if (!errors.isEmpty()) {
        if (error)
            *error = filePath + QStringLiteral(": ") + errors.join(QStringLiteral("; "));
        return false;
    }
    return true;
}

QString DefaultDataDir()
{
    // An installed service (<prefix>/bin) has its accounts in <prefix>/share/quibrant-service.
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quibrant-service"));
        if (QFileInfo::exists(installed + QStringLiteral("/members.txt")))
            return installed;
    }
    return QStringLiteral(QB_SERVICE_DATA_DIR);
}

std::vector<std::uint8_t> MakeRandomRecords(int count, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(1, 45);
    std::set<std::array<std::uint8_t, 6>> seen;
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(std::max(count, 0)) * 6);
    while (static_cast<int>(seen.size()) < count) {
        std::set<int> numbers;
        while (numbers.size() < 6)
            numbers.insert(pick(gen));
        std::array<std::uint8_t, 6> rec{};
        size_t i = 0;
        for (int v : numbers)
            rec[i++] = static_cast<std::uint8_t>(v);
        if (seen.insert(rec).second)
            out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

QString Line1PlainText(const Member& m)
{
    return QStringList{m.username,
                       m.nickname,
                       QString::number(m.level),
                       QString::number(m.viewRecno),
                       QString::number(m.fileId),
                       QString::number(m.recommendJohapNo)}
        .join(QLatin1Char('|'));
}

QString Line2PlainText(const Member& m)
{
    return QStringList{QStringLiteral("fix_no:") + m.fixNo,
                       QStringLiteral("cool_no:") + m.coolNo,
                       QStringLiteral("best_no:") + m.bestNo,
                       QStringLiteral("view_recno:") + QString::number(m.line2ViewRecno),
                       QStringLiteral("view_fix_cool_no:") + m.viewFixCoolNo,
                       QStringLiteral("cut_lotto_no:") + QString::number(m.cutLottoNo)}
        .join(QLatin1Char('\n'));
}

} // namespace service
