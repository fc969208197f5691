#pragma once
// The draws the program analyses: a member's own "draws.csv" in the member's folder (beside the
// program, or the member's data folder for an installed program) when there is one and it reads
// cleanly; otherwise the draws built into the program.

#include "draws.h"

#include <QString>

#include <vector>

namespace analysis {

struct DrawSource {
    std::vector<draws::Draw> draws;
    QString path;    // the member's file in use; empty: the built-in draws
    QString refusal; // the member's file was refused (the built-in draws are in use): why, in Korean
};

// From the member's folder (session::MemberFile("draws.csv")).
DrawSource LoadProgramDraws();
// From a file at path (the same rules; a missing file gives the built-in draws).
DrawSource LoadDrawsFrom(const QString& path);

// "당첨번호 1~1,230회 (내장)" or "당첨번호 1~1,231회 (draws.csv)".
QString DrawSourceText(const DrawSource& source);

} // namespace analysis
