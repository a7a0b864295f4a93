#pragma once
// The form launchers: one routine per kind of window or dialog. Each
// checks the user's right, opens the window registered for its row
// (WindowRegistry.h) with the connection, mode and inputs the row gives,
// shows it, collects its result and frees what it made. A window that is
// not registered yet answers with WindowNotAvailableMessage() and the
// routine's "nothing" result, before any connection or statement.
#include "core/Rights.h"
#include "core/vornIntegerDynArray.h"
#include "platform/base/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QTableView;
class QWidget;
class TBaseForm;

namespace kel::db {
class Connection;
class Query;
}

// ---- list windows in browse mode, opened from the main window and the lists

void ShowListTowaryFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListFakturyFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListParagonyFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListKorektyFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListFakturyZakupuFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListKFZFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListNKFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListKontrahenciFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListWydaniaZewnetrzneFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListPrzyjeciaZewnetrzneFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListPrzesunieciaFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListInwentaryzacjeFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListZamowieniaFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListZamowieniaWlasneFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListZamowieniaObceFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListOSFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListKPKWFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListBPBWFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListNaleznosciFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListZobowiazaniaFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListRozliczeniaNaleznosciFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListRozliczeniaZobowiazaniaFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListRecepturaForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListZPForm(QWidget* Owner, bool Modal, int AppWindow, int Width);
void ShowListCennikFloatForm(QWidget* Owner, bool Modal, int AppWindow, int Width);

void ShowListWalutaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListVATForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListJednostkaMiaryForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListFormaPlatnosciForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListRabatyForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListKontoBankoweForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListTypDokumentuForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListFakturaDataForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListFakturaOznaczenieForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListSzablonPocztaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListMagazynForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListOpakowanieForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListKasaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListBankForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListUzytkownikForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListGrupaPrawForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListGrupaUzytkownikowForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListPrawaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListGrupaTowarowForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListCechaDefinicjaFloatForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListGrupaFirmForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListTypKwituForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListTypRozchoduForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListJezykForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListProfilFloatForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListBateriaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowListBateriaRodzajForm(QWidget* Owner, bool Modal, int AppWindow);

// Variants: the sales-invoice and issue lists with a filter, the settlement
// lists of one customer, lease settlements, serial numbers, bank accounts
// to choose from, issue kinds, item search and numbering gaps.
void ShowListFakturyFloatFormFiltered(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText, int Width,
                                      int AppWindow, bool Modal);
void ShowListWydaniaZewnetrzneFloatFormFiltered(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText,
                                                int Width, int AppWindow, int Mode, bool Modal, int Kind);
// Ids: emptied first; the chosen rows after a modal run confirmed with OK.
void ShowListWydaniaZewnetrzneFloatFormSelect(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText,
                                              int Width, int AppWindow, int Mode, bool Modal, int Kind,
                                              TIntegerDynArray& Ids);
void ShowListRozliczeniaNaleznosciFloatFormFiltered(QWidget* Owner, int CustomerId, bool Modal, int Width, int AppWindow);
void ShowListRozliczeniaZobowiazaniaFloatFormFiltered(QWidget* Owner, int CustomerId, bool Modal, int Width,
                                                      int AppWindow);
void ShowListRozliczeniaDZForm(int LeaseId, QWidget* Owner, bool Modal, int AppWindow);
void ShowListNumerSeryjnyForm(QWidget* Owner, bool Modal);
// The chosen account after a modal run in select mode confirmed with OK, else 0.
int ShowListKontoBankoweFormSelect(QWidget* Owner, int Mode, int KeepAccountId, int AppWindow, bool Modal,
                                   bool OnlyActive);
void ShowListTypRozchoduFormModal(QWidget* Owner);
void ShowListPozycjeFiltrForm(QWidget* Owner);
void ShowListPozycjeFiltrFormForTowar(int DocumentType, QWidget* Owner);
void ShowDokumentLukiForm(QWidget* Owner);

// ---- lists of one record or one document (modal)

// How one item was settled. On Connection (the window of a payment
// document inside its transaction) the window reads and changes what that
// transaction holds, each change under a savepoint of its own, committed
// or undone with the document; without it, on the main connection.
void ShowListRozliczeniaNaleznosciForm(QWidget* Owner, int ReceivableId, kel::db::Connection* Connection = nullptr);
void ShowListRozliczeniaZobowiazaniaForm(QWidget* Owner, int PayableId, kel::db::Connection* Connection = nullptr);
// The warehouse documents of an invoice or correction, linked on the
// document window's connection; Flag and Value: the document is only viewed
// (Value nonzero). True when a link changed, which the caller saves with the
// document; false for a zero id.
bool ShowListKosztyFakturyForm(int InvoiceId, bool Flag, kel::db::Connection* Connection, QWidget* Owner);
bool ShowListZyskFakturyForm(int InvoiceId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner);
bool ShowListWZxKFZForm(int CorrectionId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner);
bool ShowListPZxKFSForm(int CorrectionId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner);
// True on "Zapisz"; false for a zero id. ReadOnly: the issue is only viewed.
bool ShowListWZXDocsForm(int WzId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner,
                         bool ReadOnly = false);
// ReadOnly: the receipt is only viewed; the list neither links nor unlinks.
bool ShowListPZXDocsForm(int PzId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner,
                         bool ReadOnly = false);
void ShowListWZ_KartonForm(QWidget* Owner, int WzId, kel::db::Connection* Connection, bool ReadOnly,
                           const QString& Number);
void ShowListKosztForm(QWidget* Owner, const QString& Title, int LineId, int Kind);
void ShowListNumerSeryjnyHistForm(QWidget* Owner, int Mode, kel::db::Connection* Connection, int SerialId);
void ShowListWezwanieForm(int CustomerId, QWidget* Owner);
// OwnerKind: 4 FZ, 6 KFZ, 24 receivable, 25 payable.
void ShowListZalacznikForm(int OwnerKind, int OwnerId, QWidget* Owner, kel::db::Connection* Connection);
void ShowListKartaWpisForm(QWidget* Owner);
void ShowListPole_JezykForm(QWidget* Owner, int LanguageId, const QString& LanguageName, int DocumentType,
                            const QString& DocumentName, bool Modal);

// ---- report windows of the reports menu

void ShowRaportObrotOkresowoForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportObrotKontrahentForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportObrotTowarForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportWTForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportNaleznosciForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportNaleznosciWForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportZobowiazaniaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportMagazynyForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportDataWaznosciForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportTowaryZaleganieForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportProwizjaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportProwizjaZyskForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportTowarWydaniaPrzyjeciaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportTowarPrzyjeciaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportBilansMagazynForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportUslugiForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportSprzedazTowarowForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportDokumentyMagazynoweSumaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportTowarDeklaracjaKwartalnaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportOpakowaniaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportBaterieForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportJPKVat3Form(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportJPKFaForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportJPKMagForm(QWidget* Owner, bool Modal, int AppWindow);
void ShowRaportJPKVatForm(QWidget* Owner, bool Modal, int AppWindow);

// Reports opened from other reports. ExecuteArgs go to the detail window's
// Execute unchanged.
void ShowRaportObrotTowarDetailForm(QWidget* Owner, bool Modal, const QVariantMap& ExecuteArgs);
void ShowRaportTowarWydaniaPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection, bool AllReceipts,
                                                    const QString& GroupName, int GroupId, bool AllGroups,
                                                    bool AllIssues, int ReceiptOrigin, int IssueOrigin,
                                                    const QDateTime& DateFrom, const QDateTime& DateTo);
void ShowRaportTowarPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection, bool AllOrigins,
                                            const QString& GroupName, int GroupId, bool AllGroups, int Origin,
                                            const QDateTime& DateFrom, const QDateTime& DateTo);

// Reports through the document opener, each on a transaction connection
// the report window owns.
void OpenRejestrKasowy(QWidget* Owner);
void OpenRejestrVAT2011(QWidget* Owner);
void OpenRaportFirmyRocznie(QWidget* Owner);
void OpenRaportTowaryRocznie(QWidget* Owner);
void OpenRaportDzierzawy(QWidget* Owner);
void OpenRaportProwizje(QWidget* Owner);

// ---- record editors on their own transaction connection
// Id 0: a new record, whose placeholder row the launcher inserts on the
// editor's transaction (Id holds it from then on; callers read Id only
// after a true result). Modal: true on OK. Not modal: the row's default.

// How a record editor is shown. Callers name what they set
// (ShowEditOpakowanieForm(id, {.Owner = this, .CallerQuery = grid})), so
// the owner and the modal flag cannot trade places; the positional forms
// below are wrappers for older callers.
struct TRecordEditorLaunch {
    QWidget* Owner = nullptr;
    // Refreshed after a save.
    QTableView* CallerQuery = nullptr;
    bool Modal = true;
};

bool ShowEditKlientForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditProfilForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditCennikForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditOpakowanieForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditBateriaForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditBateriaRodzajForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditFakturaDataForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditFakturaOznaczenieForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditFakturaNaglowekForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditFakturaZaliczkowaNaglowekForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditFakturaKoncowaNaglowekForm(int& Id, const TRecordEditorLaunch& Launch);
bool ShowEditSzablonPocztaForm(int& Id, const TRecordEditorLaunch& Launch);

bool ShowEditKlientForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditTowarForm(int& Id, QTableView* CallerQuery, int SupplierId, bool Modal, int Kind, const QString& Name,
                       QWidget* Owner);
bool ShowEditProfilForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditCennikForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditOpakowanieForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditBateriaForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditBateriaRodzajForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditFakturaDataForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditFakturaOznaczenieForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditFakturaNaglowekForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditFakturaZaliczkowaNaglowekForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditFakturaKoncowaNaglowekForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner);
bool ShowEditSzablonPocztaForm(int& Id, QTableView* CallerQuery, QWidget* Owner, bool Modal);
bool ShowEditRecepturaForm(int& Id, int GoodsId, QTableView* CallerQuery, bool Modal, QWidget* Owner);
// On the caller's Connection when given (the caller keeps it), else on
// the launcher's own transaction.
bool ShowEditZalacznikForm(int& Id, int OwnerKind, int OwnerId, kel::db::Connection* Connection, bool Modal,
                           QWidget* Owner, QTableView* CallerQuery);

// Editors by id on their own transaction connection, always modal.
bool ShowEditZobowiazanieForm(int Id, QWidget* Owner);
void ShowEditNaleznoscForm(QWidget* Owner, int Id);
// A copy of the source, dated and due today, by the current user, with
// the source's initial amount open.
bool ShowEditZobowiazanieFormCopy(QWidget* Owner, int SourceId);
void ShowEditNaleznoscFormCopy(QWidget* Owner, int SourceId);
// The modal result; after OK the caller's grid is refreshed.
int ShowEditWezwanieForm(int Id, QTableView* CallerQuery, QWidget* Owner);
// The current user's mail settings; false with an error when he has none.
bool ShowEditSmtpForm(QWidget* Owner);
// A copy of a goods item with its symbols, groups, suppliers and features.
bool ShowEditTowarFormCopy(int SourceId, QTableView* CallerQuery, QWidget* Owner);

// ---- dialogs of one row of the caller's query (Mode 0 new, 1 edit)
// On OK the dialog's values are written into Query and posted, the query
// is reloaded and, for a new row, put on it. True on OK.

bool ShowEditGrupaTowarowFormNew(const QString& Caption, kel::db::Query* Query, QWidget* Owner, bool WithDescription);
bool ShowEditGrupaTowarowFormEdit(const QString& Caption, kel::db::Query* Query, QWidget* Owner, bool WithDescription,
                                  const QString& Description, const QString& Name);
// What the payment form dialog starts with (a new row: the defaults).
struct TPaymentFormValues {
    QString Name;
    QString Remarks;
    int Days = 0;
    bool PrintDays = false;
    bool Settle = false;
    bool SettleWithExisting = false;
};
bool ShowEditFormaPlatnosciForm(int Mode, QWidget* Owner, kel::db::Query* Query, const TPaymentFormValues& Values);
bool ShowEditFormaPlatnosciForm(int Mode, QWidget* Owner, kel::db::Query* Query, bool SettleWithExisting, bool Settle,
                                bool PrintDays, int Days, const QString& Remarks, const QString& Name);
bool ShowEditRabatForm(int Mode, QWidget* Owner, kel::db::Query* Query, const kel::Decimal& Rate, const QString& Name);
// What the cash document kind dialog starts with: the kind's name, and
// for which of the cash and bank documents it may be chosen.
struct TCashDocumentKindValues {
    QString Name;
    QString Description;
    bool KP = false;
    bool KW = false;
    bool BP = false;
    bool BW = false;
    int Id = 0;  // the edited kind, whose own name is no duplicate
};
bool ShowEditTypKwituForm(int Mode, QWidget* Owner, kel::db::Query* Query, const TCashDocumentKindValues& Values);
bool ShowEditTypKwituForm(int Mode, QWidget* Owner, kel::db::Query* Query, bool BW, bool BP, bool KW, bool KP,
                          const QString& Description, const QString& Name, int Id);
bool ShowEditTypDokumentuForm(QWidget* Owner, kel::db::Query* Query, const QString& ShortName,
                              const QString& Description);
bool ShowEditGrupaPrawForm(int Mode, QWidget* Owner, kel::db::Query* Query, const QString& Description,
                           const QString& Name, int Id);
bool ShowEditGrupaUzytkownikowForm(int Mode, QWidget* Owner, kel::db::Query* Query, const QString& Description,
                                   const QString& Name, int Id);
bool ShowEditKartaWpisForm(int Mode, QWidget* Owner, kel::db::Query* Query, int Colour, const QString& Description,
                           const QString& Name);
// The dialog edits DataSource's row itself (CurrencySource lists the currencies).
bool ShowEditKontoBankoweForm(int Mode, QWidget* Owner, kel::db::Query* DataSource, kel::db::Query* CurrencySource);
// The user editor on a transaction of the launcher's own. For a new user
// (Mode 0) the launcher inserts the account row (login "Nowy", inactive,
// no password) inside that transaction, so Cancel, a failure or a lost
// connection leave no account behind; Id then gets the new account. The
// editor stores the account itself and commits on OK; a given Query is
// reloaded afterwards and put on Id.
bool ShowEditUzytkownikForm(int Mode, int& Id, QWidget* Owner, bool Active, const QString& Remarks,
                            const QString& FirstName, const QString& Surname, const QString& Login,
                            kel::db::Query* Query);
// The symbol of a goods item for one customer, on the goods editor's
// transaction: the post runs under a savepoint, so a refused symbol is
// reported and the editor's other changes stay.
void ShowEditSymbolTowaruForm(kel::db::Connection* Connection, int Mode, int GoodsId, const QString& GoodsNameField,
                              const QString& SymbolField, int SupplierId, kel::db::Query* GoodsSource, QWidget* Owner,
                              kel::db::Query* SymbolSource, kel::db::Query* Query);

// ---- modal editors by id on the main connection

bool ShowEditMagazynForm(int Id, QTableView* Query, QWidget* Owner);
bool ShowEditKasaForm(int Id, QTableView* Query, QWidget* Owner);
bool ShowEditBankForm(int Id, QTableView* Query, QWidget* Owner);
bool ShowEditWalutaForm(int Id, QWidget* Owner);
// On the connection of Owner (the customer editor's transaction).
bool ShowEditOsobaForm(int PersonId, int CustomerId, QWidget* Owner);
void ShowEditPrawaForm(QWidget* Owner, QTableView* Query, int Id);
void ShowEditGrupaTowarowFloatForm(QWidget* Owner, int Id);
void ShowEditGrupaKontrahentowFloatForm(QWidget* Owner, int Id);
void ShowEditCechaDefinicjaFloatForm(QWidget* Owner, int Id);
bool ShowEditUwagiNaleznoscForm(QWidget* Owner, int Id, bool CanEdit);
bool ShowEditUwagiZobowiazanieForm(QWidget* Owner, int Id);

// ---- history views of one customer or goods item (modal)

void ShowKlientNaleznosciForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientSprzedazForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientWydaniaForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientZobowiazaniaForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientZakupyForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientPrzyjeciaForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientWiarygodnoscForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientZapotrzebowanieForm(int CustomerId, QWidget* CustomerEditor);
void ShowKlientAnkietaForm(int CustomerId, QWidget* CustomerEditor);
void ShowTowarSprzedazForm(int GoodsId, QWidget* Owner);
void ShowTowarZakupForm(int GoodsId, QWidget* Owner);
void ShowTowarObrotMagazynowyForm(int GoodsId, QWidget* Owner);
void ShowTowarNumerySeryjneForm(int GoodsId, const QString& Name, int WarehouseId, QWidget* Owner,
                                const QString& Symbol);
void ShowTowarNumerySeryjneFormForIds(int GoodsId, const TIntegerDynArray& WarehouseIds, QWidget* GoodsList);
// The purchase-cost layers behind a goods item's stock in one warehouse at
// a moment, those from goods receipts only, on the caller's Connection
// (the goods card's transaction); SalesInvoiceId 0 for none. A view, no result.
void ShowPZCostLotsOfGoods(QWidget* Owner, int GoodsId, int WarehouseId, int SalesInvoiceId,
                           kel::db::Connection* Connection, const QDateTime& At, const kel::Decimal& Quantity);

// ---- settings and tool dialogs (modal unless told)

void ShowEditUstawieniaForm(QWidget* Owner);
void ShowEditUstawieniaLokalneForm(QWidget* Owner);
void ShowMirtAboutForm(QWidget* Owner);
void ShowOpcjeWydrukuDokumentu(QWidget* Owner);
// Whether a backup was made.
bool ShowEditBackupParamsForm(QWidget* Owner);
void ShowEditCopyDBParamsForm(QWidget* Owner);
void ShowEditCenyForm(QWidget* Owner, bool Modal);
// From a goods card: the card's barcode and its definition (0: none) are
// the ones the window starts with.
void ShowEditKodKreskowyForm(QWidget* Owner, bool Modal, const QString& Barcode = QString(), int BarcodeDefinitionId = 0);
int ShowImportKodTowaruForm(QWidget* GoodsList, QTableView* GoodsQuery);
// On OK the current warehouse (AktMag, CurrentWarehouseName) becomes the
// chosen one; true then.
bool ShowSelectAktualnyMagazynForm(QWidget* Owner);

// ---- single pickers (modal)

// Id: the row to focus on entry; NoneValue until a row is chosen. True
// when Id then differs from NoneValue.
bool ShowSelectKontrahentForm(int& Id, QWidget* Owner, const QString& FilterText, int NoneValue);
bool ShowSelectKontrahentFormWithName(int& Id, QString& Name, QWidget* Owner, int NoneValue, const QString& FilterText);
// The chosen goods id and its text, else 0.
int ShowSelectTowarForm(QWidget* Owner, int ExcludeId, bool WithoutSerialNumbers, QString& Text);
// The same picker offering only GoodsIds (a code that names several goods
// is confirmed in it).
int ShowSelectTowarFormOf(QWidget* Owner, const QList<int>& GoodsIds, QString& Text);
// The chosen document's id; -1 when confirmed without a document; 0 on Cancel.
int ShowSelectFakturaForm(QWidget* Owner, bool OfferUnlinked);
int ShowSelectFakturaZakupuForm(QWidget* Owner, bool OfferUnlinked);
int ShowSelectWydanieForm(QWidget* Owner);
int ShowSelectPrzyjecieForm(QWidget* Owner);
int ShowSelectZMOForm(QWidget* SalesInvoiceWindow, int CustomerId);
int ShowSelectParagonForm(QWidget* Owner);
int ShowSelectKFSForm(QWidget* Owner);
int ShowSelectKFZForm(QWidget* Owner);
// The payable a correction note refers to, with its description ("Numer:
// ...") and its supplier; -1 (empty description, supplier 0) for a note
// out of the system; 0 when cancelled.
int ShowSelectZobowiazanieForm(QWidget* Owner, QString& Description, int& SupplierId);
// The modal result; Subject and Body are emptied first and on OK hold the template's.
int ShowListSzablonPocztaFormSelect(QWidget* EmailDialog, QString& Subject, QString& Body);
// Appends the chosen goods to the customer's demand (Query) and reloads DemandView.
int ShowSelectTowarFormZapotrzebowanie(int CustomerId, kel::db::Query* Query, QTableView* DemandView, int Days,
                                       const kel::Decimal& Quantity);
void ShowSelectPozycjaDodatkowaForm(QWidget* SalesInvoiceWindow, kel::db::Query* LinesQuery);
void ShowSelectTowarPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection, int UserId, int CustomerId);
void ShowSelectMagazynPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection, int RightId, int RightsGroupId,
                                   int UserGroupId, int UserId);
// The window's result flag.
bool ShowEditPozycjaSprzedazyForm(QWidget* IssueWindow, int IssueId, const QString& DocumentText,
                                  kel::db::Connection* Connection, int GoodsId, const QString& LineText, int LineId);

// ---- multi pickers (modal): on OK Ids holds the chosen rows, else it is left as it was

int ShowSelectKontrahentDoCennikaForm(TIntegerDynArray& Ids, int PriceListId, kel::db::Connection* Connection,
                                      QWidget* Owner);
int ShowSelectTowarDoCennikaForm(TIntegerDynArray& Ids, int PriceListId, kel::db::Connection* Connection,
                                 QWidget* Owner);
int ShowSelectCennikForm(TIntegerDynArray& Ids, int GoodsId, kel::db::Connection* Connection, QWidget* Owner);
void ShowSelectTowarDoCennikaKontrahentaForm(QWidget* CustomerEditor, kel::db::Connection* Connection, int CustomerId,
                                             TIntegerDynArray& Ids);
int ShowListOpakowanieFormSelect(TIntegerDynArray& Ids, QWidget* Owner);
int ShowListBateriaFormSelect(TIntegerDynArray& Ids, QWidget* Owner);

// ---- document-line pickers: the caller keeps and frees the window
// ShowMode 0 modal, 1 not modal, 2 only prepared. nullptr when the picker
// is not available.

TBaseForm* ShowSelectTowarDoFakturyForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                        kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                        kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoFakturyZakupuForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                              kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                              kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoPrzyjeciaForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                          kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                          kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoWydaniaForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                        kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                        kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoZamowieniaWlasnegoForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                                   kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                                   kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoZamowieniaObcegoForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                                 kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                                 kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoOSForm(QWidget* DocumentWindow, kel::db::Connection* Connection, kel::db::Query* Lines,
                                   const QVariantMap& DocumentValues, kel::db::Query* VatQuery, int ShowMode);
TBaseForm* ShowSelectTowarDoPrzesunieciaForm(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                             kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                             kel::db::Query* VatQuery, int ShowMode);

// ---- report and tax-file parameter dialogs
// The report's current values go in; the chosen ones come back into
// Params on OK, or whatever the result for the dialogs that always hand
// back their period and options. True on OK.

struct TReportParams {
    QDateTime DateFrom;
    QDateTime DateTo;
    int PeriodKind = 0;
    // The dialog's other values by name (ids, texts, options).
    QVariantMap Values;
};

bool ShowBaseRaportParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportKasowyParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportRejestrVATParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportSprzedazTowarowParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportGrupowanieMiesieczneParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportObrotTowarowParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportObrotKontrahentParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportRocznieParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportKlientRocznieParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportTowarPrzyjeciaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportTowarWydaniaPrzyjeciaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportMagazynyParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportDataWaznosciParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportWTParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportTowaryZaleganieParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportNaleznosciParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportNaleznosciParamFormZobowiazania(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportNaleznosciWParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportProwizjaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportTowarDeklaracjaKwartalnaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportOpakowaniaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportBaterieParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportJPKParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportJPKFaParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportJPKMagParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);
bool ShowRaportJPKVatParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params);

// The message a report shows while it computes; a blank Text gives the
// default two lines. CloseReportWaitMessage frees it (nothing for none).
QWidget* ShowReportWaitMessage(QWidget* Owner, const QString& Caption, const QString& Text);
void CloseReportWaitMessage(QWidget* Window);
QString DefaultReportWaitText();

// ---- dialogs that collect a few values for a document

// "Akceptacja": another user confirms an operation with his own password;
// true only when he holds Right (Connection: the caller's, the main one
// when null). Message replaces the dialog's description when not empty.
bool ShowAkceptacja(const QString& Message, QWidget* Owner, kel::db::Connection* Connection, ::Right Right);
// The same; AcceptedUserId gets the account that accepted (0 when none).
bool ShowAkceptacja(const QString& Message, QWidget* Owner, kel::db::Connection* Connection, ::Right Right,
                    int* AcceptedUserId);

// ---- stock issue: cost batches, serial numbers, issuing warehouses

// The cost batches of a goods item in one warehouse (0: every warehouse
// where it has stock) at a moment, for the goods list and the sales
// picker, on a transaction connection of its own. A view, no result.
void ShowCostLotsOfGoods(QWidget* Owner, int GoodsId, int WarehouseId, const QDateTime& At,
                         const kel::Decimal& Quantity);
// The same over the warehouses of a list that hold the goods (an empty
// list shows an empty window), for the warehouse reports.
void ShowCostLotsForWarehouses(QWidget* Owner, int GoodsId, const QList<int>& WarehouseIds, const QDateTime& At);
// The serial numbers of a document line (kind, line, document) on the
// caller's Connection: committed on close or not, limited to a warehouse
// (OneWarehouseOnly), read-only or editable.
void ShowEditNumerySeryjneForm(int Kind, int LineId, int DocumentId, bool CommitOnClose, int WarehouseId,
                               bool OneWarehouseOnly, bool ReadOnly, kel::db::Connection* Connection, QWidget* Owner);
// "Faktura wewnętrzna": the exchange rate and VAT rate an internal invoice
// of DocumentDate applies to its lines; the currency is shown, not
// changed. True on OK (the dialog has no cancel).
bool ShowEditParametryFZWForm(QWidget* Owner, kel::Decimal& Rate, int& VatId, int& CurrencyId,
                              const QDateTime& DocumentDate);
// The pieces an issue (kinds 11 and 15), move (9) or return receipt (10)
// line takes, chosen on the document's Connection: Declared pieces of the
// goods from the source line's batch (SourceKind, SourceLine), in the
// document's warehouse. Any other kind opens nothing and gives 0; else the
// window's modal result.
int ShowNumerySeryjneDlaDokumentu(int Kind, int LineId, int DocumentId, int GoodsId, int Declared, int SourceKind,
                                  int SourceLine, int WarehouseId, bool ReadOnly, bool CommitOnClose,
                                  kel::db::Connection* Connection, QWidget* Owner);
// "Wydanie towaru": the issuing warehouse (and cost batch) of every goods
// line of a sales invoice, on the invoice window's Connection. With
// negative stock allowed and one warehouse only, the lines without an
// existing warehouse get the current one and no dialog is shown. True on OK.
bool ShowEditMagazynDlaPozycjiFormFS(QWidget* Owner, int InvoiceId, kel::db::Connection* Connection);
// The same for the returned lines of a purchase correction.
bool ShowEditMagazynDlaPozycjiFormKFZ(QWidget* Owner, int CorrectionId, kel::db::Connection* Connection);
// "Koszt usługi": the issue lines of a sales invoice's issues bound to one
// invoice line (LineId; GoodsId 0 for a service line), on the invoice
// window's Connection; DocumentText and LineText are shown. The dialog's
// flag: true when it changed a binding (the invoice reloads its lines).
bool ShowEditKosztUslugiForm(QWidget* InvoiceWindow, int InvoiceId, const QString& DocumentText,
                             kel::db::Connection* Connection, int GoodsId, const QString& LineText, int LineId);
// "Dowody dostaw związane z dzierżawą" of a lease.
void ShowEditSzczegolyDzierzawyForm(int LeaseId, QWidget* LeaseWindow);
// "Inwentaryzacja - numery seryjne": the serial numbers of a stocktaking
// line (ItemId) of GoodsId, Quantity of them counted, on the stocktaking
// window's Connection. True when not ReadOnly and confirmed with OK.
bool ShowEditInwentaryzujNumerySeryjneForm(int GoodsId, int ItemId, int DocumentId, QWidget* Owner, bool ReadOnly,
                                           kel::db::Connection* Connection, const kel::Decimal& Quantity);

// The currency calculator of the sales invoice, sales order and offer
// windows, for the document date and its currency. On OK the chosen
// currency, its rate, the rate date used and the cross rate are copied
// back; on Cancel none of them is touched. The modal result (0 when the
// window is not available).
int ShowKalkulatorWalutForm(int& CurrencyId, kel::Decimal& Rate, QDate& RateDate, QWidget* Owner,
                            kel::Decimal& CrossRate, const QDate& DocumentDate);
// A customer's special terms for goods ("Cena specjalna", the customer
// editor's price tab). Every output is cleared first (Null, false); on OK
// each holds what the dialog gives: DiscountId and CurrencyId when chosen,
// IsMarkup the markup switch, and either Markup (with the switch, when the
// markup's digits convert) or Price (a kel::Decimal, without the switch,
// when above 0). True on OK.
bool ShowEditMultiCenaForm(QWidget* Owner, QVariant& DiscountId, bool& IsMarkup, QVariant& CurrencyId,
                           QVariant& Markup, QVariant& Price);
// Prices for the goods or groups selected in the sales-price window
// ("Cenniki towarów"). Every output is cleared first (0, Null, false); on
// OK each holds what the dialog gives: the amounts (0 for an empty box),
// the chosen currency, the markup switch and the markup (the leading
// digits of its text, 0 when they do not convert). True on OK.
struct TCenaMinMaxValues {
    kel::Decimal Min, Max, Suggested, Price1, Price2, Purchase;
    QVariant CurrencyId;
    bool IsMarkup = false;
    int Markup = 0;
};
bool ShowEditCenaMinMaxForm(QWidget* Owner, TCenaMinMaxValues& Values);
// The net price and VAT rate an invoice window applies to its selected
// lines. Both are cleared first; on OK each is the value of its ticked box
// (0 for a box left clear). True when OK and either is not 0.
bool ShowEditCenaNettoForm(QWidget* Owner, kel::Decimal& NetPrice, int& VatId);

// ---- Group settlement of receivables and payables ----
// The customer's open items to settle at once, those of Ids ticked at the
// start; the receivables window shows CustomerName above its grid. Every
// settling action checks its right itself; what it settles is committed
// by the window (or the payment document window it opens).
void ShowSelectNaleznosciForm(int CustomerId, const QString& CustomerName, QWidget* Owner,
                              const TIntegerDynArray& Ids);
void ShowSelectZobowiazaniaForm(int CustomerId, QWidget* Owner, const TIntegerDynArray& Ids);
// The amount to settle, asked with Label: what was typed on OK, else Amount.
kel::Decimal ShowInputKwotaForm(QWidget* Owner, const QString& Label, const kel::Decimal& Amount);

// ---- Settling one receivable or payable with an existing document ----
// The picker of a document with money left that settles the item; it
// stays open after each settlement. Text, when given, describes the item
// above the list (else the picker describes it itself).
void ShowSelectKPForm(QWidget* Owner, int ReceivableId, const QString& Text);
void ShowSelectKWForm(QWidget* Owner, int PayableId, const QString& Text);
// The amount to settle the item with, offered at Amount and at most that:
// what was typed on OK, else 0.
kel::Decimal ShowEditKwotaRozliczeniaForm(QWidget* Owner, int ReceivableId, const kel::Decimal& Amount);
kel::Decimal ShowEditKwotaRozliczeniaZobowiazaniaForm(QWidget* Owner, int PayableId, const kel::Decimal& Amount);
// The change of one settlement row of the item made by a cash or bank
// document (DocumentKind 1, 2, 7 or 8): a new amount within its bounds, or
// 0 to remove it. True when the change was written. On Connection as the
// settlement windows above; without it, on the main connection.
bool ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(QWidget* Owner, int SettlementId, int ReceivableId,
                                                      int DocumentId, int DocumentKind,
                                                      kel::db::Connection* Connection = nullptr);
bool ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(QWidget* Owner, int SettlementId, int PayableId,
                                                         int DocumentId, int DocumentKind,
                                                         kel::db::Connection* Connection = nullptr);
// "Wezwanie do zapłaty" for the customer: true when the demand was made.
bool ShowWezwanieDoZaplatyForm(QWidget* Owner, int CustomerId);

// ---- Settling one receivable or payable: how, and its payment document ----

// The three lines describing an item in the settlement dialogs: its
// document, the customer's short name, and "kwota: " with the open amount
// and the currency's name. Empty when the item does not exist (or cannot be
// read: the user has been told).
void GetNaleznoscOpis(int ReceivableId, QString& Text);
void GetZobowiazanieOpis(int PayableId, QString& Text);
// Settling one receivable (right 306, with its message). ListOnly (the item
// may be settled with an existing document only): the picker of those
// documents. Otherwise "Rozliczenie" asks how: in cash (a KP), by transfer
// (a BP) or with an existing document (the picker); Cancel or its close box
// does nothing.
void ShowEditRozliczFormNaleznosc(QWidget* Owner, int ReceivableId, bool ListOnly);
// The same for a payable: a KW, a BW or the picker of existing documents.
void ShowEditRozliczFormZobowiazanie(QWidget* Owner, int PayableId, bool ListOnly);
// A payment document for the whole open amount of one item, written on a
// new transaction connection and opened, new and modal, in its document
// window, which owns that connection: saving the window commits the
// document with its settlement, closing it unsaved leaves nothing. The KP
// is dated the server's date, the others the server's time. Nothing is
// written when the open amount cannot be read or the item is gone (the user
// is told).
void CreateKPForNaleznosc(QWidget* Owner, int ReceivableId);
void CreateBPForNaleznosc(QWidget* Owner, int ReceivableId);
void CreateKWForZobowiazanie(QWidget* Owner, int PayableId);
void CreateBWForZobowiazanie(QWidget* Owner, int PayableId);

// What writes those payment documents: WindowType 7 KP or 1 BP for a
// receivable, 8 KW or 2 BW for a payable (ItemId), on Connection inside its
// transaction, left for its window to number at the first save, settled
// against the item for Amount; Date is the KP's. The new document's id, or
// -1 when nothing was written (the writer has told the user). The cash and
// bank family sets it; without it the creators say the window is not
// available.
using TPaymentDocumentWriter = std::function<int(int WindowType, int ItemId, kel::db::Connection& Connection,
                                                 const kel::Decimal& Amount, const QDateTime& Date)>;
TPaymentDocumentWriter& PaymentDocumentWriter();

// ---- Document number change ----

// "Zmiana numeru dokumentu" for a document of DocumentKind showing
// CurrentNumber; Subtype is the receipt's TYP_PRZYJECIA (kind 10) or the
// issue's TYP_WYDANIA (kind 11) and is not used for other kinds. True on
// OK when the typed number (NewNumber) is carried by no document of the
// kind (and subtype) and holds an index by the company's number pattern
// (NewIndex); otherwise the user is told why and the result is false, as
// it is on Cancel. The caller writes IDX and NR; its save checks the
// number again under the numbering lock (another workstation may have
// taken it meanwhile).
bool ShowEditZmianaNumeruForm(const QString& CurrentNumber, int DocumentKind, QString& NewNumber, int Subtype,
                              QWidget* Owner, int& NewIndex);
