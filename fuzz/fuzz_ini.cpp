// Fuzz target: the INI reader and writer, and the saved condition settings read from a file.
//
// Input: the bytes of a "config.ini" (or any profile file).
// Invariants: whatever the file holds, the restored settings keep every spin edit within its
// design limits and the combo box on one of its two items;
// writing those settings into the same file and reading the written bytes back restores exactly
// them, and a value written under a key reads back as written. Anything else (a crash, a sanitizer
// report, a violated check) is a bug.

#include "fuzz_target.h"

#include "inifile.h"
#include "savedsettings.h"
#include "settings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void CheckWithinLimits(const conditions::ConditionSettings& s)
{
    for (const conditions::SpinSpec& spec : conditions::SpinSpecs()) {
        const int v = conditions::ValueOf(s, QString::fromLatin1(spec.name));
        Check(v >= spec.minimum && v <= spec.maximum);
        // No check of end >= start: an end edit is linked only once its start changes, so a start
        // restored to its design value leaves the end at its design minimum, as in the window.
    }
    const int combo = conditions::ValueOf(s, u"list_grp6");
    Check(combo == 0 || combo == 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192) // settings files are a few hundred bytes; larger inputs only slow the search
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    conditions::IniFile ini = conditions::IniFile::FromBytes(QStringLiteral("config.ini"), bytes);
    Check(ini.loaded());

    const conditions::ConditionSettings design;
    const conditions::ConditionSettings restored = conditions::ApplySavedSettings(ini, design);
    CheckWithinLimits(restored);

    // A value taken from the input, written under a key and read back.
    const QString value = QString::fromUtf8(bytes.left(40))
                              .replace(QLatin1Char('\r'), QLatin1Char(' '))
                              .replace(QLatin1Char('\n'), QLatin1Char(' '));
    ini.writeString(QStringLiteral("fuzz"), QStringLiteral("probe"), value);
    Check(ini.readString(QStringLiteral("fuzz"), QStringLiteral("probe"), QString()) == value);

    conditions::WriteConditionSettings(ini, restored);
    const conditions::IniFile again = conditions::IniFile::FromBytes(ini.path(), ini.serialized());
    Check(conditions::ApplySavedSettings(again, design) == restored);
    return 0;
}
