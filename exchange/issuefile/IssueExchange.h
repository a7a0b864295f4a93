#pragma once

// The goods-issue exchange file written from a goods issue and read into a
// new goods receipt.

#include "exchange/issuefile/DokumentWZXML.h"

#include "platform/base/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace kel::db {
class Connection;
}

// The file of issue WzId as C sees it (the issue window's connection: its
// posted edits included): the header from the issue, its customer and the
// own company, then one PozycjaWZ per line in LP order. cenanetto is the
// line's net price for an issue with sales prices (WZW), its purchase
// price for every other subtype. Throws kel::db::DbError, or
// kel::KelException when the issue does not exist.
TXMLDokumentWZType BuildDokumentWZ(kel::db::Connection& C, int WzId);

// The issue's number as a file name: characters a file name may not hold
// become underscores, and ".xml" is added.
QString IssueFileProposedName(const QString& Number);

struct TIssueFileImportResult {
    int SupplierId = 0;  // 0: no customer has the supplier's tax id
    int LinesAdded = 0;
    // One text per line that was not taken: goods unknown by their
    // supplier's symbol, or a unit unknown by name.
    QStringList Skipped;
    // Why the import stopped (a failed write); the lines before it stay.
    QString Refusal;
};

QString IssueFileUnknownGoodsText(const QString& Symbol);
QString IssueFileUnknownUnitText(const QString& Unit);

// Writes the file into receipt PzId on Tx, the receipt window's open
// transaction: the supplier (the first customer whose NIP equals
// sprzedawca_nip as a whole; none clears it), then one line per PozycjaWZ
// in file order with its lp, the goods whose SYMBOL_PRODUCENTA equals
// towar_symbol, the unit of that name, the quantity and the net price,
// each under a savepoint of its own. Every file text reaches the database
// as a bound value.
TIssueFileImportResult ImportIssueFile(kel::db::Connection& Tx, int PzId, const TIssueFileContent& Content);
