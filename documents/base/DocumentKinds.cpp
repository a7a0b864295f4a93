/*
 * Holds the fixed tables of document kinds and window types and the lookups between them. A
 * document is known by its kind and subtype, a window by its window type; DocumentKindToWindowType
 * leads from the first to the second, and FindDocumentWindowType then gives the window's class
 * name, caption and rights. DocumentLinkColumn stands apart and leads from a kind to a column
 * name. The tables are built on first use and never change, so references and pointers into them
 * stay valid while the program runs. A lookup that finds nothing answers with 0, null or an empty
 * string and does not throw.
 */
#include "documents/base/DocumentKinds.h"

#include <QHash>

// The key of a row is the pair of kind and subtype, not the kind alone: kind 11 has six rows, with
// subtypes 0 to 5. A search by kind only would stop at subtype 0, which comes first for each kind.
// Keep the pairs unique when adding a row.
const QVector<TDocumentKindRow>& DocumentKindRows()
{
    // The short names and captions are stored texts, and their case varies between rows, so a
    // comparison with them has to allow for that.
    static const QVector<TDocumentKindRow> rows = {
        {1, 0, QStringLiteral("BP"), QStringLiteral("przelew przychodzący")},
        {2, 0, QStringLiteral("BW"), QStringLiteral("przelew wychodzący")},
        {3, 0, QStringLiteral("FS"), QStringLiteral("faktura vat")},
        {3, 1, QStringLiteral("PARAGON"), QStringLiteral("paragon")},
        {3, 2, QStringLiteral("PRO FORMA"), QStringLiteral("faktura pro forma")},
        {4, 0, QStringLiteral("FZ"), QStringLiteral("faktura zakupu")},
        {5, 0, QStringLiteral("KFS"), QStringLiteral("korekta faktury vat")},
        {6, 0, QStringLiteral("KFZ"), QStringLiteral("korekta faktury zakupu")},
        {7, 0, QStringLiteral("KP"), QStringLiteral("kasa przyjęła")},
        {8, 0, QStringLiteral("KW"), QStringLiteral("kasa wydała")},
        {9, 0, QStringLiteral("MM"), QStringLiteral("przesunięcie międzymagazynowe")},
        {10, 0, QStringLiteral("PZ"), QStringLiteral("przyjęcie zewnętrzne")},
        {10, 1, QStringLiteral("PW"), QStringLiteral("przyjęcie wewnętrzne")},
        {10, 2, QStringLiteral("ZZ"), QStringLiteral("zwrot towaru")},
        {11, 0, QStringLiteral("WZ"), QStringLiteral("wydanie zewnętrzne")},
        {11, 1, QStringLiteral("WW"), QStringLiteral("wydanie wewnętrzne")},
        {11, 2, QStringLiteral("ZEZ"), QStringLiteral("zwrot do przyjęcia")},
        {11, 3, QStringLiteral("WZW"), QStringLiteral("wydanie z wartością wydania")},
        {11, 4, QStringLiteral("WZD"), QStringLiteral("wydanie z dowodem dostawy")},
        {11, 5, QStringLiteral("WZE"), QStringLiteral("wydanie ze specyf. kartonów")},
        {12, 0, QStringLiteral("FSE"), QStringLiteral("faktura sprzedaży eksportowa")},
        {13, 0, QStringLiteral("FZW"), QStringLiteral("faktura zakupu wewnętrzna")},
        {14, 0, QStringLiteral("IW"), QStringLiteral("inwentaryzacja")},
        {15, 0, QStringLiteral("WT"), QStringLiteral("wydanie na wymianę")},
        {16, 0, QStringLiteral("NT"), QStringLiteral("nota odsetkowa")},
        {17, 0, QStringLiteral("DZ"), QStringLiteral("dzierżawa")},
        {18, 0, QStringLiteral("DD"), QStringLiteral("dowód wydania/odbioru")},
        {19, 0, QStringLiteral("UZ"), QStringLiteral("umowa-zlecenie warsztat")},
        {20, 0, QStringLiteral("ZO"), QStringLiteral("Zamówienie sprzedaży")},
        {21, 0, QStringLiteral("NK"), QStringLiteral("nota korygująca")},
        {22, 0, QStringLiteral("ZMW"), QStringLiteral("zamówienie własne")},
        {23, 0, QStringLiteral("ZMO"), QStringLiteral("zamówienie obce")},
        {24, 0, QStringLiteral("OS"), QStringLiteral("oferta sprzedaży")},
        {25, 0, QStringLiteral("ZP"), QStringLiteral("Zlecenie produkcyjne")},
    };
    return rows;
}

// Each row gives the window type, the form's class name, the caption, the right to view and the
// right to create. Two flags may follow, and rows that leave them out take the defaults of the row
// type.
const QVector<TDocumentWindowTypeRow>& DocumentWindowTypeRows()
{
    // Warehouse documents: per-warehouse right 401 for an existing one.
    constexpr bool W = true;
    // Marks the report rows. It is the second flag, so those rows must write false for the
    // warehouse flag before it. They also name ViewSummaries for both rights, as one right covers
    // viewing and creating a report.
    constexpr bool R = true;
    // The class name is no key: TDokumentFSForm serves both dwtFS and dwtParagon. The rights do
    // not settle the warehouse flag either, since dwtZP uses the warehouse rights but does not set
    // it.
    static const QVector<TDocumentWindowTypeRow> rows = {
        {dwtBP, QStringLiteral("TDokumentBPForm"), QStringLiteral("przelew przychodzący BP"), Right::ViewTransfers,
         Right::CreateTransfers},
        {dwtBW, QStringLiteral("TDokumentBWForm"), QStringLiteral("przelew wychodzący BW"), Right::ViewTransfers,
         Right::CreateTransfers},
        {dwtFS, QStringLiteral("TDokumentFSForm"), QStringLiteral("faktura sprzedaży FS"), Right::ViewSalesDocuments,
         Right::CreateSalesDocuments},
        {dwtFZ, QStringLiteral("TDokumentFZForm"), QStringLiteral("faktura zakupu FZ"), Right::ViewPurchaseDocuments,
         Right::CreatePurchaseDocuments},
        {dwtKFS, QStringLiteral("TDokumentKFSForm"), QStringLiteral("korekta sprzedaży KFS"), Right::ViewSalesDocuments,
         Right::CreateSalesDocuments},
        {dwtKFZ, QStringLiteral("TDokumentKFZForm"), QStringLiteral("korekta zakupu KFZ"), Right::ViewPurchaseDocuments,
         Right::CreatePurchaseDocuments},
        {dwtKP, QStringLiteral("TDokumentKPForm"), QStringLiteral("kasa przyjęła KP"), Right::ViewCashSlips,
         Right::CreateCashSlips},
        {dwtKW, QStringLiteral("TDokumentKWForm"), QStringLiteral("kasa wydała KW"), Right::ViewCashSlips,
         Right::CreateCashSlips},
        {dwtMM, QStringLiteral("TDokumentMMForm"), QStringLiteral("przesunięcie MM"), Right::ViewWarehouseDocuments,
         Right::CreateWarehouseDocuments, W},
        {dwtPZ, QStringLiteral("TDokumentPZForm"), QStringLiteral("przyjęcie PZ"), Right::ViewWarehouseDocuments,
         Right::CreateWarehouseDocuments, W},
        {dwtWZ, QStringLiteral("TDokumentWZForm"), QStringLiteral("wydanie WZ"), Right::ViewWarehouseDocuments,
         Right::CreateWarehouseDocuments, W},
        {dwtFZW, QStringLiteral("TDokumentFZWForm"), QStringLiteral("faktura zakupu wewnętrzna FZW"),
         Right::ViewPurchaseDocuments, Right::CreatePurchaseDocuments},
        {dwtIW, QStringLiteral("TDokumentIWForm"), QStringLiteral("inwentaryzacja IW"), Right::ViewWarehouseDocuments,
         Right::CreateWarehouseDocuments, W},
        {dwtZO, QStringLiteral("TDokumentZOForm"), QStringLiteral("zamówienie wewnętrzne ZO"),
         Right::ViewSalesDocuments, Right::CreateSalesDocuments},
        {dwtNK, QStringLiteral("TDokumentNKForm"), QStringLiteral("nota korygująca NK"), Right::ViewPurchaseDocuments,
         Right::CreatePurchaseDocuments},
        {dwtZMW, QStringLiteral("TDokumentZMWForm"), QStringLiteral("zamówienie zakupu ZMW"), Right::ViewPurchaseOrders,
         Right::CreatePurchaseOrders},
        {dwtZMO, QStringLiteral("TDokumentZMOForm"), QStringLiteral("zamówienie sprzedaży ZMO"), Right::ViewSalesOrders,
         Right::CreateSalesOrders},
        {dwtOS, QStringLiteral("TDokumentOSForm"), QStringLiteral("oferta sprzedaży OS"), Right::ViewSalesOffers,
         Right::CreateSalesOffers},
        {dwtZP, QStringLiteral("TDokumentZPForm"), QStringLiteral("zlecenie produkcyjne ZP"),
         Right::ViewWarehouseDocuments, Right::CreateWarehouseDocuments},
        {dwtParagon, QStringLiteral("TDokumentFSForm"), QStringLiteral("paragon"), Right::ViewSalesDocuments,
         Right::CreateSalesDocuments},
        {dwtRaportProwizje, QStringLiteral("TRaportProwizjeForm"), QStringLiteral("raport prowizji"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
        {dwtRaportKasowy, QStringLiteral("TRaportKasowyForm"), QStringLiteral("raport kasowy"), Right::ViewSummaries,
         Right::ViewSummaries, false, R},
        {dwtRaportKlientRocznie, QStringLiteral("TRaportKlientRocznieForm"), QStringLiteral("klient rocznie"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
        {dwtRaportGrupaRocznie, QStringLiteral("TRaportGrupaRocznieForm"), QStringLiteral("grupa rocznie"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
        {dwtRaportRejestrVAT, QStringLiteral("TRaportRejestrVATForm"), QStringLiteral("rejestr VAT"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
        {dwtDZ, QStringLiteral("TDokumentDZForm"), QStringLiteral("dzierżawa DZ"), Right::ViewSalesDocuments,
         Right::CreateSalesDocuments},
        {dwtRaportZapotrzebowanie, QStringLiteral("TRaportZapotrzebowanieForm"), QStringLiteral("zapotrzebowanie"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
        {dwtDD, QStringLiteral("TDokumentDDForm"), QStringLiteral("dowód wydania/odbioru DD"),
         Right::ViewSalesDocuments, Right::CreateSalesDocuments},
        {dwtRaportDzierzawy, QStringLiteral("TRaportDzierzawyForm"), QStringLiteral("raport dzierżaw"),
         Right::ViewSummaries, Right::ViewSummaries, false, R},
    };
    return rows;
}

// Goes through the rows in order and returns the first match, so a second row with the same window
// type would never be found. The pointer leads into the shared table: callers must test it for
// null and must not delete it.
const TDocumentWindowTypeRow* FindDocumentWindowType(int WindowType)
{
    for (const TDocumentWindowTypeRow& row : DocumentWindowTypeRows())
        if (row.WindowType == WindowType)
            return &row;
    return nullptr;
}

// Valid means having a row in DocumentWindowTypeRows, so a new window type becomes valid by adding
// its row. The 0 that DocumentKindToWindowType gives for an unknown kind should be tested for by
// itself before a window is chosen.
bool IsValidDocumentWindowType(int WindowType)
{
    return FindDocumentWindowType(WindowType) != nullptr;
}

// The subtype counts only for kind 3. Elsewhere it is ignored, so kind 10 with subtype 2 gives 10,
// the same as with subtype 0. Kinds 12, 15, 16, 19 and 21 to 25 give 0, even where the table above
// has a window for them.
int DocumentKindToWindowType(int Kind, int Subtype)
{
    switch (Kind) {
    // For these kinds the window type is the same number as the document kind. A kind may be added
    // here only if its window constant has that same value.
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 14: case 20:
        return Kind;
    // One kind is spread over several window types: subtype 1 gives dwtParagon, while subtype 7
    // falls to the default and gives 0.
    case 3:
        switch (Subtype) {
        case 0:
            return dwtFS;
        case 1:
            return dwtParagon;
        // Subtypes 2 and 3 give a mode value of the FS window in place of a dwt constant, so
        // callers must be ready for these values too. Subtype 3 has no row in DocumentKindRows.
        case 2:
            return FSModeProForma;
        case 3:
            return FSModeAdvance;
        default:
            return 0;
        }
    // Kinds 17 and 18 return their named constants, not the kind itself. Do not move them to the
    // list above unless the numbers are known to agree.
    case 17:
        return dwtDZ;
    case 18:
        return dwtDD;
    default:
        return 0;
    }
}

// LoadWorkDocument passes this name on for the document's lines: a window of kind 3 gets X_FS. The
// subtype plays no part, so all the subtypes of a kind share one column.
QString DocumentLinkColumn(int Kind)
{
    static const QHash<int, QString> columns = {
        {1, QStringLiteral("X_BP")},   {2, QStringLiteral("X_BW")},   {3, QStringLiteral("X_FS")},
        {4, QStringLiteral("X_FZ")},   {5, QStringLiteral("X_KFS")},  {6, QStringLiteral("X_KFZ")},
        {7, QStringLiteral("X_KP")},   {8, QStringLiteral("X_KW")},   {9, QStringLiteral("X_MM")},
        {10, QStringLiteral("X_PZ")},  {11, QStringLiteral("X_WZ")},  {13, QStringLiteral("X_FZW")},
        {14, QStringLiteral("X_IW")},  {17, QStringLiteral("X_DZ")},  {18, QStringLiteral("X_DD")},
        {20, QStringLiteral("X_ZO")},
    };
    // QHash gives an empty QString for a key it lacks, so kinds such as 12 or 25 yield an empty
    // name. Check for it before building SQL from the result.
    return columns.value(Kind);
}
