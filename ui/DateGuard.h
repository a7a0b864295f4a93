#pragma once

// Date editors refuse an impossible date (2026-02-30): the digit that would
// make it is not taken, the editor goes back to the date it held before the
// typing began, and a Polish hint under it says so. Qt's editor alone drops
// such a digit without a word and keeps what the typing had reached (a
// day 30 of February ends as day 3).

#include <QString>

class QDateTimeEdit;

// Guards Edit (once; a QDateEdit is a QDateTimeEdit too).
void InstallDateGuard(QDateTimeEdit* Edit);
// The hint shown when a typed date does not exist; Previous is the date
// the editor keeps, in the editor's format.
QString ImpossibleDateHint(const QString& Previous);
