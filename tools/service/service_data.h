#pragma once
// The service double's members, packages and recommendation sets, read from a small text file
// (see data/members.txt for the format).

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace service {

enum class MemberStatus { Active, ApplyFirst, Blocked, Withdrawn };

struct Member {
    QString id;
    QString password;
    MemberStatus status = MemberStatus::Active;
    int level = 2;
    QString username;
    QString nickname;
    int viewRecno = 0;
    int fileId = 0;
    int recommendJohapNo = 0;
    // Answer line 2 (levels 3 and 5).
    QString fixNo;
    QString coolNo;
    QString bestNo;
    int line2ViewRecno = 0;
    QString viewFixCoolNo;
    int cutLottoNo = 0;
};

struct PackageSpec {
    int wrId = 0;
    int recordCount = 0;
    std::uint32_t seed = 0;
};

struct ServiceData {
    std::vector<Member> members;         // file order
    std::map<int, PackageSpec> packages; // by board entry (wr_id)
    std::map<int, int> recommendCounts;  // by recommend_johap_no

    const Member* findMember(const QString& id) const;
};

// Reads a data file. Malformed lines are skipped and described in `errors` (one text per line).
ServiceData ParseServiceData(const QString& text, QStringList* errors = nullptr);
bool LoadServiceData(const QString& filePath, ServiceData& out, QString* error);

// The folder holding the data file that comes with the double: <prefix>/share/quibrant-service for
// an installed quibrant-service, else the one beside the sources.
QString DefaultDataDir();

// `count` distinct valid combination records (six ascending numbers 1..45 each), drawn with a
// generator seeded by `seed`: the same arguments always give the same bytes.
std::vector<std::uint8_t> MakeRandomRecords(int count, std::uint32_t seed);

// Answer line 2 in plain text: "name:value" items separated by line feeds.
QString Line2PlainText(const Member& m);
// Answer line 1 in plain text: pieces separated by "|".
QString Line1PlainText(const Member& m);

} // namespace service
