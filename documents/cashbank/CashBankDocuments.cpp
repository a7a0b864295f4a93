/*
 * Holds the fixed table of the four money document kinds and the queries that depend on a kind's
 * row. A caller looks the row up once by number and passes it on; its Cash flag then selects desk
 * or bank, and its Receipt flag selects the settlement and counter-item tables. Values reach the
 * SQL as parameters, while table and column names are put into the text from constants.
 */
#include "documents/cashbank/CashBankDocuments.h"

#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::cashbank {

namespace {

// The rows are positional and must follow the field order of TCashBankKind. Table, flag and column
// names are read as Latin-1, so they have to stay plain ASCII, whereas the captions hold Polish
// letters and are read as UTF-8.
const TCashBankKind kinds[] = {
    {7, "KP", "DOWÓD WPŁATY (KP)", true, true, Right::CreateCashSlips, Right::ModifyCashSlips, "B_KP",
     "WPLACAJACY_OPIS", "Zmień treść pola 'Wpłacający' do wydruku"},
    {8, "KW", "DOWÓD WYPŁATY (KW)", true, false, Right::CreateCashSlips, Right::ModifyCashSlips, "B_KW",
     "ODBIORCA_OPIS", "Zmień treść pola 'Odbiorca' do wydruku"},
    {1, "BP", "PRZELEW  PRZYCHODZĄCY", false, true, Right::CreateTransfers, Right::ModifyTransfers, "B_BP", "", ""},
    {2, "BW", "PRZELEW WYCHODZĄCY", false, false, Right::CreateTransfers, Right::ModifyTransfers, "B_BW", "", ""},
};

// Expects the id in column 0 and the name in column 1, so each SELECT read through it must keep
// that order.
QVector<TRegisterRow> rows(Query& q)
{
    QVector<TRegisterRow> result;
    for (bool more = q.first(); more; more = q.next())
        result.append({q.field(0).asInteger(), q.field(1).asString()});
    return result;
}

} // namespace

QString TCashBankKind::registerColumn() const
{
    return Cash ? QStringLiteral("X_KASA") : QStringLiteral("X_BANK");
}

QString TCashBankKind::registerLabel() const
{
    return Cash ? QStringLiteral("Kasa:") : QStringLiteral("Bank:");
}

QString TCashBankKind::missingRegisterMessage() const
{
    return Cash ? QStringLiteral("Dokument musi być zarejestrowany w kasie rejestrującej operacje\r\n"
                                 "w walucie, w której został wystawiony.")
                : QStringLiteral("Dla dokumentu należy określić bank.");
}

QString TCashBankKind::settlementTable() const
{
    return Receipt ? QStringLiteral("ROZLICZENIENALEZNOSCI") : QStringLiteral("ROZLICZENIEZOBOWIAZANIA");
}

const TCashBankKind* FindCashBankKind(int Kind)
{
    // The pointer leads into the static table: it stays valid while the program runs and must not
    // be deleted.
    for (const TCashBankKind& k : kinds)
        if (k.Kind == Kind)
            return &k;
    return nullptr;
}

QVector<TRegisterRow> RegistersOfCurrency(Connection& Connection, const TCashBankKind& Kind, int CurrencyId)
{
    // Both names are fixed identifiers of this file.
    Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM %1 WHERE X_WALUTA = :W ORDER BY NAZWA, ID")
                            .arg(Kind.Cash ? QStringLiteral("KASA") : QStringLiteral("BANK")));
    q.setParam(0, CurrencyId);
    q.open();
    return rows(q);
}

int FirstRegisterOfCurrency(Connection& Connection, const TCashBankKind& Kind, int CurrencyId)
{
    const QVector<TRegisterRow> all = RegistersOfCurrency(Connection, Kind, CurrencyId);
    // Takes the head of the same ordered list the window shows, so the preselected register is
    // also the first entry of the combo box. Equal names are ordered by ID, which keeps the choice
    // stable.
    return all.isEmpty() ? 0 : all.first().Id;
}

QVector<TRegisterRow> SlipTypesFor(Connection& Connection, const TCashBankKind& Kind, int CurrentTypeId)
{
    // The flag is a boolean column used directly as the condition. It is lowered before quoting
    // because PostgreSQL folds unquoted names to lower case but matches quoted ones exactly: B_KP
    // becomes b_kp.
    Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM TYP_KWITU WHERE %1 OR ID = :ID ORDER BY NAZWA, ID")
                            .arg(Connection::quoteIdentifier(QString::fromLatin1(Kind.SlipTypeFlag).toLower())));
    q.setParam(0, CurrentTypeId);
    q.open();
    return rows(q);
}

Decimal SettledByDocument(Connection& Connection, const TCashBankKind& Kind, int DocumentId)
{
    // The kind is matched along with the id because two kinds share each table: KP and BP both use
    // ROZLICZENIENALEZNOSCI. The aggregate yields one row even without settlements, and COALESCE
    // makes it 0, so no empty check is needed.
    Query q(Connection, QStringLiteral("SELECT COALESCE(SUM(KWOTA), 0) FROM %1 WHERE TYPDOKUMENTU = :T AND "
                                       "X_DOKUMENT = :D")
                            .arg(Kind.settlementTable()));
    q.setParams({Kind.Kind, DocumentId});
    q.open();
    return q.field(0).asDecimal();
}

int CounterItemOf(Connection& Connection, const TCashBankKind& Kind, int DocumentId)
{
    Query q(Connection, Kind.Receipt
                            ? QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :TYP AND X_DOKUMENT = :DOK")
                            : QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = :TYP AND X_DOKUMENT = :DOK"));
    q.setParams({Kind.Kind, DocumentId});
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

QString AmountFloorMessage()
{
    return QStringLiteral("Wprowadzona kwota jest mniejsza od sumy rozliczeń dokonanych tym dokumentem.\r\n"
                          "Proszę najpierw usunąć rozliczenia w oknie rozliczeń a następnie zmniejszyć kwotę "
                          "rozliczenia.");
}

} // namespace kel::cashbank
