#pragma once

// The two code tables that name every document: the kind the database
// stores (TYP_DOKUMENTU.D_RODZAJ with its subtype D_DODATEK) and the window
// type the document opener takes. Most kinds open the window type of the
// same number; receipts, pro forma and advance invoices and leases differ.

#include "core/MirtDocumentOpener.h"
#include "core/Rights.h"

#include <QString>
#include <QVector>

// DocumentKind: a row of TYP_DOKUMENTU as the schema scripts insert it.
struct TDocumentKindRow {
    int Kind = 0;        // D_RODZAJ
    int Subtype = 0;     // D_DODATEK
    QString Abbreviation;  // SKROT, the prefix of the shown number
    QString Description;   // OPIS
};
// Every row, in the order of the table.
const QVector<TDocumentKindRow>& DocumentKindRows();

// The kinds the database stores (TYP_DOKUMENTU.D_RODZAJ, the TYPDOKUMENTU
// columns of receivables, payables, cost lots and histories, the kind of
// KEL_DOC_NR).
enum TDocumentKind : int {
    dkBP = 1,
    dkBW = 2,
    dkFS = 3,
    dkFZ = 4,
    dkKFS = 5,
    dkKFZ = 6,
    dkKP = 7,
    dkKW = 8,
    dkMM = 9,
    dkPZ = 10,
    dkWZ = 11,
    dkFSE = 12,
    dkFZW = 13,
    dkIW = 14,
    dkWT = 15,
    dkNT = 16,
    dkDZ = 17,
    dkDD = 18,
    dkUZ = 19,
    dkZO = 20,
    dkNK = 21,
    dkZMW = 22,
    dkZMO = 23,
    dkOS = 24,
    dkZP = 25,
};

// The window types of the opener beside the ones the core names (dwtFS,
// dwtFZ, dwtDZ, dwtDD).
enum TDocumentWindowTypes : int {
    dwtBP = 1,
    dwtBW = 2,
    dwtKFS = 5,
    dwtKFZ = 6,
    dwtKP = 7,
    dwtKW = 8,
    dwtMM = 9,
    dwtPZ = 10,
    dwtWZ = 11,
    dwtFZW = 13,
    dwtIW = 14,
    dwtZO = 20,
    dwtNK = 21,
    dwtZMW = 22,
    dwtZMO = 23,
    dwtOS = 24,
    dwtZP = 25,
    dwtParagon = 26,
    dwtRaportProwizje = 27,
    dwtRaportKasowy = 28,
    dwtRaportKlientRocznie = 29,
    dwtRaportGrupaRocznie = 30,
    dwtRaportRejestrVAT = 31,
    dwtRaportZapotrzebowanie = 33,
    dwtRaportDzierzawy = 35,
};

// The modes the invoice window reads from its first parameter.
constexpr int FSModeReceipt = 26;
constexpr int FSModeProForma = 36;
constexpr int FSModeAdvance = 37;

// One valid window type: the class that opens it and the rights guarding
// it ("view" for an existing document, "create" for a new one).
struct TDocumentWindowTypeRow {
    int WindowType = 0;
    QString WindowClass;
    QString Document;
    Right ViewRight = Right::None;
    Right CreateRight = Right::None;
    // An existing document also needs the per-warehouse view right for its
    // warehouse(s): moves, receipts, issues and stocktakings.
    bool WarehouseRight = false;
    // A report window: the same right whether new or not.
    bool Report = false;
};
const QVector<TDocumentWindowTypeRow>& DocumentWindowTypeRows();
// The row of a valid window type, nullptr for 0, 12, 15-19 and 36 and above.
const TDocumentWindowTypeRow* FindDocumentWindowType(int WindowType);
bool IsValidDocumentWindowType(int WindowType);

// The window type that opens a stored kind with its subtype: 1, 2, 4-11, 13,
// 14 and 20 open their own number; an invoice by subtype 0 -> 3, 1 -> 26,
// 2 -> 36, 3 -> 37; a lease 17 -> 32 and its proof 18 -> 34. Every other
// kind gives 0, which the opener refuses as an invalid type.
int DocumentKindToWindowType(int Kind, int Subtype);

// The column by which the lines of a kind point at their header (X_FS for
// invoices, ...); empty for kinds whose lines have none.
QString DocumentLinkColumn(int Kind);
