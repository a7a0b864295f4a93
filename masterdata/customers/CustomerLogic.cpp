/*
 * Holds the rules and the SQL of the customer register, without widgets. The small checks look at
 * a tax number, a symbol or a web password; the text functions word the audit entries. Deleting
 * goes customer by customer, with a statement built from the table of references, while the bulk
 * edit turns optional values into one SET list and runs it over blocks of ids. The functions that
 * reach the database take the connection from the caller, and none of them starts or commits a
 * transaction, so the caller decides what belongs together.
 */
#include "masterdata/customers/CustomerLogic.h"

#include "core/MirtRights.h"
#include "core/VornAdminCode.h"
#include "platform/db/DbError.h"
#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::customers {

using db::Connection;
using db::DbError;
using db::Query;

namespace {

// An empty list gives an empty text, and IN ( ) is not valid SQL. The callers therefore do not
// come here without ids: RunBulkEdit has no block then, and InsertCardIds returns first.
QString idList(const QList<int>& Ids)
{
    QStringList out;
    for (int id : Ids)
        out << QString::number(id);  // integers only: nothing of the user's text
    return out.join(QStringLiteral(", "));
}

QString quoted(const QString& S) { return QStringLiteral("\"%1\"").arg(S); }

} // namespace

QString AuditGroup() { return QStringLiteral("Kartoteka kontrahentów"); }

// "123-456-78-90" gives "1234567890". Only the digits 0 to 9 pass; digits of other scripts are
// dropped like letters.
QString NipDigits(const QString& Text)
{
    QString out;
    for (QChar ch : Text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            out += ch;
    return out;
}

// Blank text is Empty; otherwise the number of digits alone decides. "123-456-78-90" has ten and
// is Valid, nine digits are Wrong, and so is text without a digit.
TNipCheck CheckNip(const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return TNipCheck::Empty;
    return NipDigits(Text).size() == 10 ? TNipCheck::Valid : TNipCheck::Wrong;
}

QString WrongNipCheckDigitQuestion()
{
    return QStringLiteral("Numer NIP ma błędną cyfrę kontrolną. Kontynuować zapis mimo to?");
}

// Digits has to be bare digits, as NipDigits gives them, because the stored number is reduced by
// SAMECYFRY before the comparison. The test on ID keeps the customer's own row from counting as a
// duplicate.
bool NipTaken(Connection& C, const QString& Digits, int OwnId)
{
    Query q(C, QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE SAMECYFRY(NIP) = :NIP AND ID <> :ID"));
    q.setParam(QStringLiteral("NIP"), Digits);
    q.setParam(QStringLiteral("ID"), OwnId);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Both sides are put in upper case by the server, so "abc" and "ABC" count as the same symbol.
bool SymbolTaken(Connection& C, const QString& Symbol, int OwnId)
{
    Query q(C, QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE UPPER(SYMBOL) = UPPER(:SYMBOL) AND ID <> :ID"));
    q.setParam(QStringLiteral("SYMBOL"), Symbol);
    q.setParam(QStringLiteral("ID"), OwnId);
    q.open();
    return q.field(0).asInteger() > 0;
}

QString SymbolTakenMessage(const QString& Symbol)
{
    return QStringLiteral("Kontrahent o symbolu '%1' jest już wprowadzony.\r\nSymbol kontrahenta musi być unikalny.")
        .arg(Symbol);
}

// An outcome without Error is a success, but Stored is filled only when a new password was typed.
// The caller has to tell that apart from keeping the present one.
TPasswordOutcome CheckWebPassword(const QString& Password, const QString& Confirmation, bool PasswordStored)
{
    TPasswordOutcome out;
    // Two empty fields mean no change where a password exists, and are refused where there is none
    // yet.
    if (Password.isEmpty() && Confirmation.isEmpty()) {
        if (!PasswordStored)
            out.Error = QStringLiteral("Hasło nie może być puste.");
        return out;
    }
    // Reached with exactly one field empty, as the case of both has returned above. The focus goes
    // to the empty one. Where a password is stored, the same input falls through to the comparison
    // and is refused as a wrong confirmation.
    if (!PasswordStored && (Password.isEmpty() || Confirmation.isEmpty())) {
        out.Error = QStringLiteral("Hasło nie może być puste.");
        out.FocusConfirmation = !Password.isEmpty();
        return out;
    }
    if (Password != Confirmation) {
        out.Error = QStringLiteral("Błędne potwierdzenie hasła.");
        out.FocusConfirmation = true;
        return out;
    }
    // Only the encoded form leaves this function.
    out.Stored = EncodeHexPassword(Password);
    return out;
}

namespace {
// Kept apart from the price set and the discount, which have audit texts of their own in
// ChangeAuditTexts. The names are keys of a QVariantMap and case-sensitive, so the maps must carry
// them in capitals.
const QStringList& basicFields()
{
    static const QStringList basic = {
        QStringLiteral("NAZWA"),          QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("NIP"),
        QStringLiteral("REGON"),          QStringLiteral("TELEFON"),         QStringLiteral("FAX"),
        QStringLiteral("EMAIL"),          QStringLiteral("UWAGI"),           QStringLiteral("KONTAKT"),
        QStringLiteral("MIASTO"),         QStringLiteral("X_WOJEWODZTWO"),   QStringLiteral("KRAJ"),
        QStringLiteral("KOD"),            QStringLiteral("NRDOSTAWCY"),      QStringLiteral("ADRESDOSTAWY"),
        QStringLiteral("SYMBOL"),         QStringLiteral("WWW"),             QStringLiteral("FORMA_PLATNOSCI"),
        QStringLiteral("NIPE"),           QStringLiteral("KONTO"),           QStringLiteral("FIRMA_ADRES"),
        QStringLiteral("X_KONTOBANKOWE"), QStringLiteral("UWAGI_EKSPORT"),   QStringLiteral("UWAGI_TRANSPORT"),
        QStringLiteral("PODPIS_SPRZEDAJACY"), QStringLiteral("PODPIS_ODBIERAJACY")};
    return basic;
}
} // namespace

// A field changed in ChangeAuditTexts but left out here would be missing for a caller that fills
// its maps from this list.
const QStringList& AuditedFields()
{
    static const QStringList all = basicFields() + QStringList{QStringLiteral("X_RABAT"), QStringLiteral("D_CENA")};
    return all;
}

// Both maps are read by column name, and a name missing from one of them counts as null. A text is
// made only for the columns named here; changes elsewhere in the maps give none.
QStringList ChangeAuditTexts(const QVariantMap& Before, const QVariantMap& After, const QString& ShortName)
{
    const QStringList& basic = basicFields();
    auto changed = [&](const QString& f) {
        const QVariant a = Before.value(f), b = After.value(f);
        // When just one side is null, the change counts only if the other side has text: null to
        // "" is no change, null to "0" is one.
        if (a.isNull() != b.isNull())
            return !(a.toString().isEmpty() && b.toString().isEmpty());
        // Values are compared as text, so the number 10 and the text "10" are equal.
        return a.toString() != b.toString();
    };
    QStringList out;
    const QString name = quoted(ShortName);
    for (const QString& f : basic)
        if (changed(f))
            out << QStringLiteral("Modyfikacja kontrahenta %1 - zmiana podstawowych danych").arg(name);
    if (changed(QStringLiteral("X_RABAT")))
        out << QStringLiteral("Modyfikacja kontrahenta %1 - zmiana domyślnego rabatu").arg(name);
    if (changed(QStringLiteral("D_CENA")))
        out << QStringLiteral("Modyfikacja kontrahenta %1 - zmiana zestawu cen").arg(name);
    return out;
}

QString CreationAuditText(const QString& ShortName)
{
    return QStringLiteral("Utworzenie kontrahenta %1").arg(quoted(ShortName));
}

QString GroupAuditText(const QString& ShortName, const QString& Group, bool Linked)
{
    return Linked ? QStringLiteral("Modyfikacja kontrahenta %1 - przyporządkowanie do grupy %2").arg(quoted(ShortName), Group)
                  : QStringLiteral("Modyfikacja kontrahenta %1 - wyłączenie z grupy %2").arg(quoted(ShortName), Group);
}

QString SalespersonAuditText(const QString& ShortName, const QString& User)
{
    return QStringLiteral("Modyfikacja kontrahenta %1 - zmiana prowadzącego na %2").arg(quoted(ShortName), User);
}

QString DeletionAuditText(const QString& ShortName)
{
    return QStringLiteral("Usunięcie kontrahenta %1").arg(quoted(ShortName));
}

// The stored function makes the change itself, so opening the SELECT is what carries it out. Its
// boolean goes back to the caller.
bool ToggleGroup(Connection& C, int Customer, int Group)
{
    Query q(C, QStringLiteral("SELECT USTAWGRUPEFIRMY(:F, :G)"));
    q.setParam(QStringLiteral("F"), Customer);
    q.setParam(QStringLiteral("G"), Group);
    q.open();
    return q.field(0).asBoolean();
}

// Nothing is read back here; SalespersonLinked gives the state afterwards.
void ToggleSalesperson(Connection& C, int Customer, int User)
{
    Query q(C, QStringLiteral("SELECT USTAWPROWADZACEGO(:F, :U)"));
    q.setParam(QStringLiteral("F"), Customer);
    q.setParam(QStringLiteral("U"), User);
    q.open();
}

bool SalespersonLinked(Connection& C, int Customer, int User)
{
    Query q(C, QStringLiteral("SELECT CzyPrzypisanyPracownik(:F, :U)"));
    q.setParam(QStringLiteral("F"), Customer);
    q.setParam(QStringLiteral("U"), User);
    q.open();
    return q.field(0).asBoolean();
}

// Each pair becomes one guard of the delete. A table that names customers but is not listed here
// does not hold a delete back unless a foreign key does. A misspelt name makes the whole statement
// fail, and with it every delete.
const QList<TCustomerReference>& CustomerReferences()
{
    static const QList<TCustomerReference> references = {
        // documents
        {"FS", "X_FIRMA"}, {"FS", "X_ODBIORCA"}, {"FS", "X_PLATNIK"}, {"FSE", "X_FIRMA"}, {"KFS", "X_FIRMA"},
        {"FZ", "X_FIRMA"}, {"KFZ", "X_FIRMA"}, {"WZ", "X_FIRMA"}, {"PZ", "X_FIRMA"}, {"WT", "X_FIRMA"},
        {"UZ", "X_FIRMA"}, {"DD", "X_FIRMA"}, {"DZ", "X_FIRMA"}, {"NK", "X_FIRMA"}, {"NOTA", "X_FIRMA"},
        {"OS", "X_FIRMA"},
        // payments and what is owed
        {"KP", "X_FIRMA"}, {"KW", "X_FIRMA"}, {"BP", "X_FIRMA"}, {"BW", "X_FIRMA"}, {"NALEZNOSC", "X_FIRMA"},
        {"ZOBOWIAZANIE", "X_FIRMA"}, {"WEZWANIE", "X_FIRMA"},
        // orders and reservations
        {"ZO", "X_FIRMA"}, {"ZMO", "X_FIRMA"}, {"ZMW", "X_FIRMA"}, {"KARTAWOZU", "X_FIRMA"},
        // prices and goods the customer supplies or names
        {"FIRMA_X_CENA", "X_FIRMA"}, {"SYMBOLTOWARU", "X_FIRMA"}, {"TOWAR_X_DOSTAWCA", "X_FIRMA"},
        // history
        {"ZAPOTRZEBOWANIE", "X_FIRMA"}, {"KARTA", "X_FIRMA"},
        // the company's default receipt customer
        {"MIRT", "X_FIRMA"},
    };
    return references;
}

// None of these tables is among the references, so their rows do not hold a delete back. The
// delete statement names only FIRMA and does not remove them itself.
const QStringList& CustomerOwnedTables()
{
    static const QStringList tables = {
        QStringLiteral("FIRMA_X_UZYTKOWNIK"), QStringLiteral("FIRMA_X_GRUPAFIRM"), QStringLiteral("FIRMA_X_CENNIK"),
        QStringLiteral("OSOBA"), QStringLiteral("UZYTKOWNIK_X_FIRMA_X_TOWAR"),
        // the salespeople put together from FIRMA_X_UZYTKOWNIK
        QStringLiteral("FIRMA_PROWADZI"),
    };
    return tables;
}

namespace {

// One statement that deletes the customer only while nothing names it,
// so a check and the delete cannot be told apart by another workstation.
QString deleteCustomerSql()
{
    // The pair WZ and X_FIRMA, for example, becomes NOT EXISTS (SELECT 1 FROM WZ R WHERE R.X_FIRMA
    // = the id). Table and column names go into the text as they are, so they must come from the
    // fixed list and never from input.
    QStringList guards;
    for (const TCustomerReference& r : CustomerReferences()) {
        QString guard = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 R WHERE R.%2 = CAST(:ID AS integer)")
                            .arg(QLatin1String(r.Table), QLatin1String(r.Column));
        // The special price list holds an empty row for every goods item
        // once its tab was opened: only a row with a price or a discount
        // is a price of the customer.
        if (qstrcmp(r.Table, "FIRMA_X_CENA") == 0)
            guard += QStringLiteral(" AND (R.CENASPECJALNA IS NOT NULL OR R.CENASPECJALNA_BRUTTO IS NOT NULL "
                                    "OR R.NARZUT IS NOT NULL OR R.X_RABAT IS NOT NULL OR COALESCE(R.B_NARZUT, false))");
        // The bracket is closed only here, because the extra condition for the price table has to
        // stay inside its subquery.
        guards << guard + QLatin1Char(')');
    }
    // The same :ID stands in every guard and is bound once.
    return QStringLiteral("DELETE FROM FIRMA WHERE ID = CAST(:ID AS integer) AND ") + guards.join(QStringLiteral(" AND "));
}

} // namespace

// Each id ends in one of three ways: deleted and logged, refused under its name, or passed over
// because the row no longer exists. The caller gets the ids of the deleted and the names of the
// refused.
TDeleteOutcome DeleteCustomers(Connection& C, const QList<int>& Ids, int UserId, const std::function<void()>& Step)
{
    TDeleteOutcome out;
    for (int id : Ids) {
        // Called before the work on each id, so it also counts ids that turn out to be gone.
        if (Step)
            Step();
        // The names are read before the delete, since the audit entry and the refusal need them
        // when the row may be gone.
        Query row(C, QStringLiteral("SELECT NAZWA, NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"));
        row.setParam(QStringLiteral("ID"), id);
        row.open();
        if (row.isEmpty())
            continue;
        const QString name = row.field(QStringLiteral("NAZWA")).asString();
        const QString shortName = row.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString();
        // Each delete stands alone: a refused one (a row names the customer,
        // or a foreign key keeps it) leaves the others and the connection
        // usable.
        int removed = 0;
        // A guard that holds is no error: the statement succeeds and removes 0 rows. A foreign key
        // raises an exception instead.
        auto remove = [&] {
            Query del(C, deleteCustomerSql());
            del.setParam(QStringLiteral("ID"), id);
            removed = del.exec();
        };
        bool done = true;
        // Inside a transaction an error would make PostgreSQL refuse every later statement until a
        // rollback, so the delete gets a savepoint. Outside one, catching the exception is enough.
        if (C.inTransaction()) {
            done = db::RunUnderSavepoint(C, remove);
        } else {
            try {
                remove();
            } catch (const DbError&) {
                done = false;
            }
        }
        // Brings both kinds of refusal together: an error, and a statement that found nothing it
        // may delete.
        done = done && removed > 0;
        if (done) {
            out.Deleted << id;
            // Logged only after the row has gone, so a refused delete leaves no entry.
            LogUserAction(Right::DeleteCustomers, AuditGroup(), UserId, DeletionAuditText(shortName), C);
        } else if (!out.Refused.contains(name)) {
            // Two refused customers of the same name appear once, so the length of this list is
            // not the number of refusals.
            out.Refused << name;
        }
    }
    return out;
}

QString RefusedDeleteMessage(const QStringList& Names)
{
    QString joined = Names.join(QStringLiteral(", "));
    // A long list is cut to 97 characters and three dots, 100 in all; exactly 100 stay as they
    // are.
    if (joined.size() > 100)
        joined = joined.left(97) + QStringLiteral("...");
    return QStringLiteral("Firmy \"%1\" nie mogą zostać usunięte. \r\n Istnieją pozwiązane dane.").arg(joined);
}

// An option without a value leaves its column out, so an empty result means that there is nothing
// to update. With P given, it receives a value for each placeholder in the text; without P only
// the text is built.
QString BulkSetList(const TBulkEdit& E, QVariantMap* P)
{
    QStringList items;
    // Name has to equal the placeholder inside Item, because RunBulkEdit binds the values by these
    // keys.
    auto bind = [&](const QString& Item, const QString& Name, const QVariant& V) {
        items << Item;
        if (P)
            P->insert(Name, V);
    };
    if (E.PaymentForm)
        bind(QStringLiteral("FORMA_PLATNOSCI = :FORMA_PLATNOSCI"), QStringLiteral("FORMA_PLATNOSCI"), *E.PaymentForm);
    if (E.Discount)
        bind(QStringLiteral("X_RABAT = :X_RABAT"), QStringLiteral("X_RABAT"), *E.Discount);
    if (E.PriceKind)
        bind(QStringLiteral("D_CENA = :D_CENA"), QStringLiteral("D_CENA"), *E.PriceKind);
    // The booleans are written as literals, so they add no entry to P.
    if (E.Hidden)
        items << (*E.Hidden ? QStringLiteral("UKRYTY = True") : QStringLiteral("UKRYTY = False"));
    if (E.BankAccount)
        bind(QStringLiteral("X_KONTOBANKOWE = :X_KONTOBANKOWE"), QStringLiteral("X_KONTOBANKOWE"), *E.BankAccount);
    if (E.ExportRemarks)
        bind(QStringLiteral("UWAGI_EKSPORT = :UWAGI_EKSPORT"), QStringLiteral("UWAGI_EKSPORT"), *E.ExportRemarks);
    if (E.LastPurchasePrice)
        items << (*E.LastPurchasePrice ? QStringLiteral("B_OSTATNIA_CENA_ZAKUPU = True")
                                       : QStringLiteral("B_OSTATNIA_CENA_ZAKUPU = False"));
    if (E.LastSalePrice)
        items << (*E.LastSalePrice ? QStringLiteral("B_OSTATNIA_CENA_SPRZEDAZY = True")
                                   : QStringLiteral("B_OSTATNIA_CENA_SPRZEDAZY = False"));
    // There are three states: no value leaves the column alone, a null value clears it, and a
    // number sets it. The outer test must come first, as the inner one reads the value.
    if (E.Profile) {
        if (E.Profile->isNull())
            items << QStringLiteral("X_PROFIL = NULL");
        else
            bind(QStringLiteral("X_PROFIL = :X_PROFIL"), QStringLiteral("X_PROFIL"), E.Profile->toInt());
    }
    // The same three states as for the profile, with TRUE or FALSE in place of a number.
    if (E.Gross) {
        if (E.Gross->isNull())
            items << QStringLiteral("B_BRUTTO = NULL");
        else
            items << (E.Gross->toBool() ? QStringLiteral("B_BRUTTO = TRUE") : QStringLiteral("B_BRUTTO = FALSE"));
    }
    return items.join(QStringLiteral(",\n"));
}

// Five ids with a Size of 2 give blocks of 2, 2 and 1; no ids give no block. Size has to be above
// zero, or the loop would not move on.
QList<QList<int>> SplitIds(const QList<int>& Ids, int Size)
{
    QList<QList<int>> out;
    for (int i = 0; i < Ids.size(); i += Size)
        out << Ids.mid(i, Size);
    return out;
}

// Returns nothing on success and the server's text on failure. It neither commits nor rolls back:
// when a later block fails, the earlier ones are still pending in Tx, and the caller has to roll
// them back.
std::optional<QString> RunBulkEdit(Connection& Tx, const QList<int>& Ids, const TBulkEdit& Edit,
                                   const std::function<void(const QString&)>& OnStatement)
{
    QVariantMap params;
    const QString set = BulkSetList(Edit, &params);
    QList<int> groups;
    // Group 0 stands for no group and is left out, as are repeats, so each link statement runs
    // once per group and block.
    for (int g : Edit.Groups)
        if (g != 0 && !groups.contains(g))
            groups << g;
    try {
        for (const QList<int>& chunk : SplitIds(Ids)) {
            const QString in = idList(chunk);
            // An edit that only adds groups has an empty SET list, and an UPDATE without one would
            // not be valid.
            if (!set.isEmpty()) {
                const QString sql = QStringLiteral("UPDATE FIRMA SET\n%1\nWHERE ID IN ( %2 )").arg(set, in);
                // The caller sees the statement before it runs, with placeholders in place of the
                // bound values.
                if (OnStatement)
                    OnStatement(sql);
                Query q(Tx, sql);
                // The values are the same for every block; only the ids in the text differ.
                for (auto it = params.cbegin(); it != params.cend(); ++it)
                    q.setParam(it.key(), it.value());
                q.exec();
            }
            for (int g : groups) {
                // Selecting from FIRMA drops ids that no longer exist, and NOT EXISTS passes over
                // customers already in the group. Running the same edit twice therefore adds no
                // second link.
                const QString sql = QStringLiteral(
                                        "INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) SELECT F.ID, :G FROM FIRMA F "
                                        "WHERE F.ID IN ( %1 ) AND NOT EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM L "
                                        "WHERE L.X_FIRMA = F.ID AND L.X_GRUPAFIRM = :G)")
                                        .arg(in);
                if (OnStatement)
                    OnStatement(sql);
                Query q(Tx, sql);
                q.setParam(QStringLiteral("G"), g);
                q.exec();
            }
        }
    } catch (const DbError& e) {
        // The first error ends all the work, including the blocks and groups still to come.
        return e.message();
    }
    return std::nullopt;
}

// TEMP_ID must already exist on this connection. Rows are only added, so whatever it held before
// stays, and ids without a customer are left out by the SELECT.
void InsertCardIds(Connection& Tx, const QList<int>& Ids)
{
    if (Ids.isEmpty())
        return;
    Query q(Tx, QStringLiteral("INSERT INTO TEMP_ID (ID) SELECT ID FROM FIRMA WHERE ID IN ( %1 )").arg(idList(Ids)));
    q.exec();
}

// Overwrites the account of each member, also where another one was set. The result is that of
// exec, which DeleteCustomers reads as the number of rows.
int SetGroupBankAccount(Connection& C, int Group, int Account)
{
    Query q(C, QStringLiteral("UPDATE FIRMA SET X_KONTOBANKOWE = :K WHERE ID IN "
                              "(SELECT X_FIRMA FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G)"));
    q.setParam(QStringLiteral("K"), Account);
    q.setParam(QStringLiteral("G"), Group);
    return q.exec();
}

// Every placeholder needs a value. A null :WITHOUT_ID would empty the list, since a comparison
// with null is never true; an id that no customer has excludes nobody. A true :WSZYSTKIE switches
// the group test off, and 0 for :X_UZYTKOWNIK does the same for the salesperson. The filter looks
// for the typed text in the name, the address, the symbol and the digits of the tax number.
QString PickerSql()
{
    return QStringLiteral(
        "SELECT DISTINCT F.* FROM V_FIRMA F "
        "WHERE (F.NAZWAZWYCZAJOWA ILIKE '%' || COALESCE(:FILTER, '') || '%' OR F.ADRES ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR F.SYMBOL ILIKE '%' || COALESCE(:FILTER, '') || '%' OR SAMECYFRY(F.NIP) ILIKE '%' || COALESCE(:FILTER, '') || '%') "
        "AND (:WSZYSTKIE OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G WHERE G.X_FIRMA = F.ID AND G.X_GRUPAFIRM = :GRUPA_ID)) "
        "AND F.ID > 0 AND (NOT COALESCE(F.UKRYTY, false) OR :POKAZUKRYTYCH) AND F.ID <> :WITHOUT_ID "
        "AND (:X_UZYTKOWNIK = 0 OR EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK U WHERE U.X_FIRMA = F.ID "
        "AND U.X_UZYTKOWNIK = :X_UZYTKOWNIK)) "
        "ORDER BY F.NAZWAZWYCZAJOWA");
}

QString CustomerListSql()
{
    // A row must pass both filter tests, so a column added to the second one alone finds nothing
    // new for filters of three or more characters: the joined texts of the first would still drop
    // the row. The filter "ab" has two characters and skips the first test. Sorting by ID after
    // the name gives customers of the same name a fixed order, without which reading in blocks
    // could repeat or miss a row.
    return QStringLiteral(
        // The columns the grid and its commands use, not the whole row: the
        // register is large and every column costs its transfer.
        "SELECT F.ID, F.NAZWAZWYCZAJOWA, F.SYMBOL, F.ADRES, F.MIASTO, F.KOD, F.KRAJ, F.TELEFON, "
        "F.EMAIL, F.KONTO, F.B_BRUTTO, F.FIRMA_ADRES, "
        "(COALESCE(F.NIP, '') = '' AND COALESCE(F.NUMERVAT, '') = '') AS B_NIP, "
        "CASE WHEN COALESCE(F.NIP, '') <> '' THEN F.NIP ELSE F.NUMERVAT END AS NRNIP, "
        "COALESCE(PR.PROWADZI, '') AS PROWADZI, P.NAZWA AS PROFIL, "
        "GET_FIRMA_ID(F.ID) AS FIRMA_ID "
        "FROM V_FIRMA F LEFT JOIN PROFIL P ON P.ID = F.X_PROFIL "
        // The salespeople of a customer as GET_FIRMA_PROWADZI gives them,
        // kept put together by the triggers of the links and the users: the
        // list reads in blocks along FIRMA_LISTA_IDX, and a block costs a
        // look-up of its own rows only.
        "LEFT JOIN FIRMA_PROWADZI PR ON PR.X_FIRMA = F.ID "
        // The filter: the customer's texts in one through their trigram
        // index (FIRMA_SZUKANE_IDX) pick the candidates, and the tests of
        // each text decide. A filter of fewer than three characters has no
        // trigram to look for and an empty one takes every customer: for
        // them the server drops the index's test (or both) when it plans.
        "WHERE (") + kel::db::FilterTakesAll() + QStringLiteral(
        " OR length(btrim(CAST(:FILTER AS text), '%')) < 3 "
        "OR KEL_FIRMA_SZUKANE(F.NAZWAZWYCZAJOWA, F.FIRMA_ADRES, F.MIASTO, F.SYMBOL, F.EMAIL, F.NIP) "
        "ILIKE '%' || :FILTER || '%') "
        "AND (") + kel::db::FilterTakesAll() + QStringLiteral(
        " OR F.NAZWAZWYCZAJOWA ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR F.ADRES ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR F.SYMBOL ILIKE '%' || COALESCE(:FILTER, '') || '%' OR F.EMAIL ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR SAMECYFRY(F.NIP) ILIKE '%' || COALESCE(:FILTER, '') || '%') "
        "AND (:WSZYSTKIE OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G WHERE G.X_FIRMA = F.ID AND G.X_GRUPAFIRM = :GRUPA_ID)) "
        "AND F.ID > 0 AND (NOT COALESCE(F.UKRYTY, false) OR :POKAZUKRYTYCH) "
        "AND (:X_UZYTKOWNIK = 0 OR EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK U WHERE U.X_FIRMA = F.ID "
        "AND U.X_UZYTKOWNIK = :X_UZYTKOWNIK)) "
        "ORDER BY F.NAZWAZWYCZAJOWA, F.ID");
}

// Takes the same group and hidden-customer parameters as the list above, but no text filter and no
// salesperson, so it can return more customers than the grid shows.
QString CardListSql()
{
    return QStringLiteral(
        "SELECT F.* FROM V_FIRMA F WHERE F.ID > 0 "
        "AND (:WSZYSTKIE OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G WHERE G.X_FIRMA = F.ID AND G.X_GRUPAFIRM = :GRUPA_ID)) "
        "AND (NOT COALESCE(F.UKRYTY, false) OR :POKAZUKRYTYCH) ORDER BY F.NAZWAZWYCZAJOWA");
}

// A form named Przelew with 14 days reads "Przelew (płatność dni: 14)". The CASE is needed because
// joining a null number of days would make the whole name null. False sorts before true, so the
// row with ID -1000 comes first and the others follow by the text shown.
QString PaymentFormsSql()
{
    return QStringLiteral(
        "SELECT ID, CAST(CASE WHEN DNI IS NULL THEN NAZWA ELSE NAZWA || ' (płatność dni: ' || DNI || ')' END "
        "AS varchar(120)) AS NAZWA FROM FORMAPLATNOSCI ORDER BY (ID <> -1000), 2");
}

} // namespace kel::customers
