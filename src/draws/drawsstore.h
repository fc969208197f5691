#pragma once
// The one owner of the past draws in use and the one writer of the member's own draws file. Pages
// and commands ask it for the draws and follow revision(); none keeps a copy that can go stale.
// Plain C++, no Qt. Not thread-safe: one thread owns it, and a job takes a copy of draws().

#include "draws.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

// The outcome of a load or a change: done, or why not in Korean for the member.
struct StoreResult {
    bool ok = true;
    std::string text; // Korean, for the member; empty when ok
    int line = 0;     // the faulty line of an import or a refused member file, 1-based; 0 if none
};

// The draws as the built-in file holds them: the header "draw,n1,n2,n3,n4,n5,n6,bonus", then one
// draw a line with its six numbers ascending, every line ending in LF.
std::string DrawsCsvText(const std::vector<Draw>& draws);

// The draws in use are the member's file when it reads cleanly, else the built-in draws.
//
// Every change (Add, DeleteLast, ImportCsv, ImportFile) builds the whole new table, with the draws
// in use as its base (the built-in ones when the member has no file yet), checks it with the CSV
// reader, and writes it as DrawsCsvText through files::WriteFileAtomically (a temporary file
// renamed over the old one). Only when the file is written do the draws in use change and
// revision() rise; a refused change or a failed write leaves the old file as it was and the draws
// in use unchanged, and says why.
//
// While the member's file is refused (unreadable or malformed at the last Load) the built-in draws
// are in use, Add and DeleteLast are refused so that the member's file is not overwritten by
// the built-in table, and an import replaces the file. Before the first Load the built-in draws
// are in use and every change is refused.
class DrawsStore {
public:
    // memberFile: the member's draws.csv (it need not exist yet).
    explicit DrawsStore(std::filesystem::path memberFile);

    // Reads the member's file. Missing: the built-in draws, ok. Unreadable or malformed: the
    // built-in draws, not ok, with the reason and the faulty line. revision() rises on every Load.
    StoreResult Load();

    // In draw order (oldest first); never empty.
    const std::vector<Draw>& draws() const { return m_draws; }
    bool fromMemberFile() const { return m_fromMemberFile; }
    const std::filesystem::path& memberFile() const { return m_memberFile; }
    // The draw number Add expects: the newest draw's plus one.
    int NextRound() const;
    std::uint64_t revision() const { return m_revision; }

    // A new newest draw: its round must be NextRound(); the six numbers in any order. A fault is
    // the CSV reader's, in its Korean words, naming the field ("n3 칸의 번호 46은(는) ...").
    StoreResult Add(const Draw& draw);
    // Removes the newest draw; refuses to remove the only one.
    StoreResult DeleteLast();
    // Replaces every draw with those of a CSV text (the reader's format). The whole text is
    // checked first: a fault names its line (StoreResult::line) and changes nothing.
    StoreResult ImportCsv(std::string_view text);
    // ImportCsv of a file's bytes (at most kMaxDrawsFileBytes).
    StoreResult ImportFile(const std::filesystem::path& csv);

private:
    // Writes the new table, then takes it as the draws in use.
    StoreResult Commit(std::vector<Draw> draws);
    // Add and DeleteLast need the draws in use to be the member's or the built-in ones by choice.
    bool MayEdit(StoreResult& refusal) const;

    std::filesystem::path m_memberFile;
    std::vector<Draw> m_draws;
    bool m_loaded = false;
    bool m_fromMemberFile = false;
    bool m_memberFileRefused = false;
    std::uint64_t m_revision = 0;
};

} // namespace draws
