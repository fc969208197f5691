#include "inifile.h"

#include "textsplit.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace conditions {
namespace {

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    return QString::fromUtf8(bytes);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

QString Unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && IsQuote(v.front()) && v.front() == v.back())
        return v.mid(1, v.size() - 2);
    return v;
}

// The text to store so that Unquote() gives `value` back.
QString Quote(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
    if (quoted || value != value.trimmed())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return;
    parse(bytes);
}

IniFile IniFile::FromBytes(QString path, const QByteArray& bytes)
{
    IniFile ini(std::move(path), NoRead{});
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray& bytes)
{
    m_loaded = true;
    const QString text = Decode(bytes);
    m_lines = text.split(QLatin1Char('\n'));
    for (QString& line : m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!m_lines.isEmpty() && m_lines.back().isEmpty())
        m_lines.removeLast();
    m_info.reserve(m_lines.size());
    for (const QString& line : m_lines)
        m_info.push_back(Classify(line));
}

IniFile::LineInfo IniFile::Classify(const QString& line)
{
    LineInfo info;
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (i < line.size() && line[i] == QLatin1Char('[')) {
        // "[name]"; a header without its closing bracket still names a section.
        const qsizetype close = line.indexOf(QLatin1Char(']'), i + 1);
        info.kind = LineInfo::Section;
        info.name = (close < 0 ? line.mid(i + 1) : line.mid(i + 1, close - i - 1)).trimmed();
        return info;
    }
    if (i < line.size() && line[i] == QLatin1Char(';'))
        return info; // comment
    const qsizetype eq = line.indexOf(QLatin1Char('='), i);
    if (eq <= i)
        return info;
    info.name = line.mid(i, eq - i).trimmed();
    if (!info.name.isEmpty())
        info.kind = LineInfo::Entry;
    return info;
}

void IniFile::insertLine(int at, const QString& line)
{
    m_lines.insert(at, line);
    m_info.insert(m_info.begin() + at, Classify(line));
}

IniFile::Found IniFile::find(const QString& section, const QString& key) const
{
    Found r;
    const int n = int(m_lines.size());
    for (int i = 0; i < n; ++i) {
        if (m_info[i].kind == LineInfo::Section && SameName(m_info[i].name, section)) {
            r.sectionLine = i;
            break;
        }
    }
    if (r.sectionLine < 0)
        return r;
    r.sectionEnd = n;
    for (int i = r.sectionLine + 1; i < n; ++i) {
        if (m_info[i].kind == LineInfo::Section) {
            r.sectionEnd = i;
            break;
        }
        if (r.keyLine < 0 && m_info[i].kind == LineInfo::Entry && SameName(m_info[i].name, key))
            r.keyLine = i;
    }
    return r;
}

bool IniFile::hasSection(const QString& section) const
{
    return find(section, {}).sectionLine >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return find(section, key).keyLine >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Found f = find(section, key);
    if (f.keyLine < 0)
        return def;
    const QString& line = m_lines[f.keyLine];
    return Unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    if (!hasKey(section, key))
        return def;
    const QString text = readString(section, key, {});
    int v = 0;
    return search::TryParseInt(text.toStdU16String(), v) ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    if (!hasKey(section, key))
        return def;
    int v = 0;
    return search::TryParseInt(readString(section, key, {}).toStdU16String(), v) ? v != 0 : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + Quote(value);
    const Found f = find(section, key);
    if (f.keyLine >= 0) {
        m_lines[f.keyLine] = line;
        m_info[f.keyLine] = Classify(line);
        return;
    }
    if (f.sectionLine < 0) {
        insertLine(int(m_lines.size()), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(int(m_lines.size()), line);
        return;
    }
    // After the section's last non-blank line, so blank lines before the next section stay there.
    int at = f.sectionLine + 1;
    for (int i = f.sectionEnd - 1; i > f.sectionLine; --i) {
        if (!m_lines[i].trimmed().isEmpty()) {
            at = i + 1;
            break;
        }
    }
    insertLine(at, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::serialized() const
{
    QByteArray out;
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(QString* error, const WriteThrough& through) const
{
    const QByteArray data = serialized();
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (m_ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::unique_ptr<QIODevice> filter = through ? through(f) : nullptr;
    QIODevice& out = filter ? *filter : static_cast<QIODevice&>(f);
    // QSaveFile buffers the bytes: a full disk shows only when they are flushed, and commit()
    // does not report a failed flush, so flush here and check.
    const bool written = out.write(data) == data.size();
    if (!written || !f.flush()) {
        const QString why = !written ? out.errorString() : f.errorString();
        f.cancelWriting();
        if (error)
            *error = why;
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace conditions
