#pragma once
// The session record: everything the program knows about the signed-in member, and the one
// table of what each user level allows.

#include <QString>
#include <cstdint>

struct TCUST_INFO {
    QString key_code;    // declared, never filled or read
    quint32 key_crc = 0; // program checksum, sent as "%.8x"
    QString login_id;    // "FREE" after a login that got past the answer read
    QString username;
    QString nickname;
    qint32 level = 0;
    QString fix_no;        // comma-separated fixed numbers
    QString cool_no;       // comma-separated long-absent numbers
    QString best_no;       // comma-separated expert numbers
    qint32 view_recno = 0; // display limit of a condition search
    bool view_fix_cool_no = false;
    qint32 file_id = 0; // package board entry, 0 = no package
    qint32 cut_lotto_no = 0;
    qint32 recommend_johap_no = 0;
    qint32 recommend_recno = 0; // display limit of a package extraction, set by recommend_get

    bool operator==(const TCUST_INFO&) const = default;
};

namespace session {

// The values a login writes once the answer file has been read, before it is examined.
void ApplyLoginDefaults(TCUST_INFO& rec);

// A record as the login window holds it at creation: texts empty, numbers 0, flag false.
inline TCUST_INFO ZeroedRecord()
{
    return TCUST_INFO{};
}

// What a user level allows. Levels other than 3, 4 and 5 behave like 2, the free user.
struct LevelRights {
    bool takesAnswerLine2 = false;     // fix_no, cool_no, best_no, view_recno, view_fix_cool_no, cut_lotto_no
    bool takesPackageIdentity = false; // file_id and recommend_johap_no from line 1
    bool loadsConditionSettings = false;
    bool enablesConditionPanels = false;
    bool packageOnlyInputs = false; // level 4: only extraction and save buttons
    bool conditionSearch = false;   // may run a condition search
    bool packageExtraction = false; // may extract from a loaded package
    bool choosesMode = false;       // level 5: the mode dialog
};

LevelRights RightsOf(qint32 level);

// The level as the rest of the program sees it: 3, 4, 5, or 2 for anything else.
qint32 EffectiveLevel(qint32 level);

} // namespace session
