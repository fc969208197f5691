#pragma once
// Windows profile (INI) files, read and written key by key as the platform's profile functions
// would, but saved atomically.
//
// Contract:
// - Loading never fails: a missing, unreadable or malformed file reads as empty (or as whatever
//   lines make sense). Encodings read: UTF-8 with or without BOM, UTF-16 LE/BE with BOM. Invalid
//   bytes become U+FFFD.
// - Section and key names are matched without regard to letter case; surrounding blanks are ignored.
//   When a section or key occurs more than once, the first occurrence is read and updated.
// - Values are read trimmed; one pair of matching surrounding quotes (" or ') is removed. The writer
//   quotes a value that would otherwise not read back the same (surrounding blanks or quotes), so
//   every written text reads back exactly. Line breaks in a written value become blanks.
// - Writes change the in-memory text only: an existing key is updated in place, a missing key is
//   added after the last entry of its section (in write order), a missing section is appended at
//   the end. Every other line (other sections, unknown keys, comments, blank lines) is kept.
// - save() writes UTF-8 without BOM, CR LF line ends, to a temporary file in the target's folder
//   and renames it over the target; on failure the target is untouched.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace conditions {

class IniFile {
public:
    explicit IniFile(QString path);
    // A file at `path` whose loaded content is `bytes` (loaded() is true); nothing is read from
    // disk. For readers of bytes that are already in memory, and for fuzzing the reader.
    static IniFile FromBytes(QString path, const QByteArray& bytes);

    const QString& path() const { return m_path; }
    // The file existed and could be read when this object was made.
    bool loaded() const { return m_loaded; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal only (search::TryParseInt after the value's own trimming); anything else gives def.
    int readInteger(const QString& section, const QString& key, int def) const;
    // A value reading as a non-zero integer is true, zero is false, anything else gives def.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // The file's text as save() would write it.
    QByteArray serialized() const;
    // The device the text goes through on its way to the file: given the open temporary file, a
    // device that writes into it. Tests pass one that fails part-way.
    using WriteThrough = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
    bool save(QString* error = nullptr, const WriteThrough& through = {}) const;
    // Saved files are readable and writable by their owner only, from the moment they are written
    // (where the platform has such permissions): for files that hold a password.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

private:
    struct Found {
        int sectionLine = -1; // index of the section header
        int sectionEnd = -1;  // first line after the section
        int keyLine = -1;     // index of the key's line, -1 when missing
    };
    // What each line is, worked out once per line: a section header, an entry, or other text.
    struct LineInfo {
        enum Kind { Other, Section, Entry } kind = Other;
        QString name; // section or key name as written
    };
    struct NoRead {};
    IniFile(QString path, NoRead) : m_path(std::move(path)) {}
    void parse(const QByteArray& bytes);
    static LineInfo Classify(const QString& line);
    Found find(const QString& section, const QString& key) const;
    void insertLine(int at, const QString& line);

    bool m_ownerOnly = false;
    QString m_path;
    QStringList m_lines;
    std::vector<LineInfo> m_info; // parallel to m_lines
    bool m_loaded = false;
};

} // namespace conditions
