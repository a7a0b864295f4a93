/*
 * Builds the statements behind the goods editor's record and pick lists, works out defaults and
 * barcodes, answers the checks of OK, and writes the audit entries and the follow-up of a post.
 * The functions keep no state between calls: they work from their arguments and the connection
 * they are given. The checks only report, as a flag or as a text where empty means passed; showing
 * it is left to the caller. Parameter values are listed in the order in which their names first
 * appear in the statement, so both must change together.
 */
#include "masterdata/goods/EditTowarLogic.h"

#include "core/MirtDM.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QDebug>

#include <optional>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::goods {

namespace {

bool exists(Connection& Connection, const QString& Sql, const QVariantList& Params)
{
    return kel::db::queryValue(Connection, QStringLiteral("SELECT EXISTS (%1)").arg(Sql), Params).toBool();
}

// The width of TOWAR.KODKRESKOWY.
constexpr int BarcodeWidth = 30;

// Barcodes of the other goods under the definition that end in a digit.
const char* const BarcodeCandidates =
    "FROM TOWAR WHERE ID <> :ID AND COALESCE(X_KOD_KRESKOWY, 0) = :DEF AND KODKRESKOWY ~ '[0-9]$'";

// Values of one field before and after an edit count as the same when both
// are empty, or both are the same number, or the same text.
bool sameValue(const QVariant& A, const QVariant& B)
{
    // Only a null or an empty text is empty here: 0 and false are values, so a price going from
    // null to 0 counts as a change.
    const bool emptyA = A.isNull() || (A.typeId() == QMetaType::QString && A.toString().isEmpty());
    const bool emptyB = B.isNull() || (B.typeId() == QMetaType::QString && B.toString().isEmpty());
    if (emptyA || emptyB)
        return emptyA == emptyB;
    if (A.typeId() == QMetaType::Bool || B.typeId() == QMetaType::Bool)
        return A.toBool() == B.toBool();
    // Numbers are compared by value when both sides parse, so 12.5 and 12.50 are no change; if
    // only one parses, the texts decide.
    const auto da = Decimal::parse(A.toString());
    const auto db = Decimal::parse(B.toString());
    if (da && db)
        return *da == *db;
    return A.toString() == B.toString();
}

// A field missing from a map reads as an invalid value, which sameValue treats as empty; a
// misspelt name in Fields would therefore never report a change.
bool anyChanged(const QStringList& Fields, const QVariantMap& Before, const QVariantMap& After)
{
    for (const QString& f : Fields)
        if (!sameValue(Before.value(f), After.value(f)))
            return true;
    return false;
}

} // namespace

QString AuditGroup()
{
    return QStringLiteral("Kartoteka towarów");
}

// The name Nut with the symbol " M8 " gives "Nut [M8]"; a symbol of blanks gives the name alone.
// RecordSql builds the same form on the server, so a change here belongs there too.
QString GoodsCaption(const QString& Name, const QString& Symbol)
{
    const QString symbol = Symbol.trimmed();
    return symbol.isEmpty() ? Name : Name + QStringLiteral(" [") + symbol + QLatin1Char(']');
}

QString RecordSql()
{
    return QStringLiteral(
        "SELECT T.*, "
        "CAST(T.NAZWA || CASE WHEN COALESCE(TRIM(T.SYMBOL), '') <> '' THEN ' [' || TRIM(T.SYMBOL) || ']' ELSE '' END "
        "AS varchar(200)) AS CPT, "
        "CAST(Z.NAZWA || CASE WHEN COALESCE(TRIM(Z.SYMBOL), '') <> '' THEN ' [' || TRIM(Z.SYMBOL) || ']' ELSE '' END "
        "AS varchar(200)) AS ZAMIENNIK "
        "FROM TOWAR T LEFT JOIN TOWAR Z ON Z.ID = T.X_TOWAR WHERE T.ID = :RECORD_ID");
}

// UNION drops the second copy when the goods' rate is also among today's. The sort goes by column
// position, 3 being VAT and 1 the ID, so the order of the selected columns matters.
QString VatListSql()
{
    // An expired rate of an old item still shows, so that opening the item
    // does not lose it.
    return QStringLiteral(
        "SELECT ID, NAZWA, VAT, B_PODSTAWOWA FROM GET_VAT(CURRENT_DATE, FALSE) "
        "UNION "
        "SELECT V.ID, V.NAZWA, V.VAT, V.B_PODSTAWOWA FROM VAT V JOIN TOWAR T ON T.X_VAT = V.ID WHERE T.ID = :ID "
        "ORDER BY 3 DESC, 1");
}

QString UnitListSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM JEDNOSTKAMIARY ORDER BY NAZWA, ID");
}

QString CurrencyListSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID");
}

QString BarcodeDefinitionListSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM KOD_KRESKOWY ORDER BY ID");
}

// The order in which GET_VAT returns its rows decides: ORDINALITY numbers them, so that of several
// basic rates the first returned is taken.
int DefaultVatId(Connection& Main)
{
    return kel::db::queryValue(Main, QStringLiteral("SELECT G.ID FROM GET_VAT(CURRENT_DATE, FALSE) WITH ORDINALITY AS G "
                                           "WHERE G.B_PODSTAWOWA ORDER BY G.ORDINALITY LIMIT 1"))
        .toInt();
}

int DefaultUnitId(Connection& Main)
{
    return kel::db::queryValue(Main, QStringLiteral("SELECT X_JEDNOSTKAMIARY FROM TOWAR ORDER BY ID DESC LIMIT 1")).toInt();
}

int PlnCurrencyId(Connection& Connection)
{
    return kel::db::queryValue(Connection, QStringLiteral("SELECT ID FROM WALUTA WHERE NAZWA = 'PLN' ORDER BY ID LIMIT 1"))
        .toInt();
}

bool HasHistory(Connection& Connection, int GoodsId)
{
    return exists(Connection, QStringLiteral("SELECT 1 FROM V_TOWARHIST WHERE X_TOWAR = :ID AND ID > 0"), {GoodsId});
}

// ---- barcode generation

QString IncrementDigits(const QString& Digits)
{
    QString r = Digits.isEmpty() ? QStringLiteral("0") : Digits;
    // Goes from the last digit to the left: a 9 turns into 0 and carries on, the first other digit
    // takes the one and ends the loop. "199" passes two nines and becomes "200".
    int i = r.size() - 1;
    for (; i >= 0; --i) {
        if (r[i] == QLatin1Char('9')) {
            r[i] = QLatin1Char('0');
            continue;
        }
        r[i] = QChar(r[i].unicode() + 1);
        break;
    }
    // i is below 0 only when no digit stopped the loop, so all were nines and the number grows by
    // a place: "999" is "000" by now and becomes "1000".
    if (i < 0)
        r.prepend(QLatin1Char('1'));
    return r;
}

QString BarcodeTakenMessage(const QString& Code)
{
    return QStringLiteral("Kod kreskowy „%1” jest już używany przez inny towar.").arg(Code);
}

TGeneratedBarcode GenerateBarcode(Connection& Connection, int GoodsId, int DefinitionId)
{
    const QString candidates = QString::fromLatin1(BarcodeCandidates);
    const QVariantList params{GoodsId, DefinitionId};
    // The numbers are compared as digit strings (shortest without leading
    // zeros first), so codes of any length count, EAN-13 ones included.
    const QString m = kel::db::queryValue(Connection,
                                 QStringLiteral("SELECT N FROM (SELECT ltrim(substring(KODKRESKOWY from '[0-9]+'), '0') "
                                                "AS N %1) S ORDER BY length(N) DESC, N COLLATE \"C\" DESC LIMIT 1")
                                     .arg(candidates),
                                 params)
                          .toString();
    QString code;
    // Empty when there is no candidate or when the first runs are all zeros, since ltrim leaves
    // nothing of them. A lone barcode "A-0" leads to "A-01"; with no candidate t is empty too and
    // the code is "1".
    if (m.isEmpty()) {
        const QString t = kel::db::queryValue(Connection,
                                     QStringLiteral("SELECT KODKRESKOWY %1 AND right(KODKRESKOWY, 1) = '0' ORDER BY ID LIMIT 1")
                                         .arg(candidates),
                                     params)
                              .toString();
        code = t + QLatin1Char('1');
    } else {
        // The first code (by id) whose trailing run of digits is that number:
        // only that run moves on, the rest of the code stays as it is.
        const QString t = kel::db::queryValue(Connection,
                                     QStringLiteral("SELECT KODKRESKOWY %1 AND ltrim(substring(KODKRESKOWY from "
                                                    "'([0-9]+)$'), '0') = :M ORDER BY ID LIMIT 1")
                                         .arg(candidates),
                                     {GoodsId, DefinitionId, m})
                              .toString();
        // The highest number may stand only at the front of a code: "12-5" gives 12 as its first
        // run but ends in 5. If no code ends in 12, the result is the bare number "13".
        if (t.isEmpty()) {
            code = IncrementDigits(m);
        } else {
            // For t "AB-0099" and m "99" the loop stops after the dash with start at 3: "AB-"
            // stays and "0099" becomes "0100", leading zeros included. The test below 128 keeps to
            // ASCII digits, as [0-9] does in the query, because isDigit also accepts digits of
            // other scripts.
            int start = t.size();
            while (start > 0 && t[start - 1].isDigit() && t[start - 1].unicode() < 128)
                --start;
            code = t.left(start) + IncrementDigits(t.mid(start));
        }
    }
    // Checked after the increment, because a carry can add a digit: thirty nines become 31
    // characters.
    if (code.size() > BarcodeWidth)
        return {QString(), QStringLiteral("Kod kreskowy „%1” jest dłuższy niż %2 znaków.").arg(code).arg(BarcodeWidth)};
    if (exists(Connection, QStringLiteral("SELECT 1 FROM V_TOWAR_KOD WHERE KOD = :KOD AND ID <> :ID"), {code, GoodsId}))
        return {QString(), BarcodeTakenMessage(code)};
    return {code, QString()};
}

// ---- checks

QString PkwiuNeedsOtherRateMessage()
{
    return QStringLiteral("Nieprawidłowa stawka vat dla towaru z określonym PKWiU.\r\nWybierz stawkę inną niż podstawowa.");
}

QString NoPkwiuNeedsBasicRateMessage()
{
    return QStringLiteral("Nieprawidłowa stawka vat dla towaru bez określonego PKWiU.\r\nWybierz stawkę podstawową.");
}

QString CheckPkwiuRate(Connection& Connection, bool RuleOn, const QString& Pkwiu, int VatId)
{
    if (!RuleOn)
        return QString();
    // A VatId without a row gives no value and so counts as not basic: it passes with a PKWiU and
    // is refused without one.
    const bool basic =
        kel::db::queryValue(Connection, QStringLiteral("SELECT COALESCE(B_PODSTAWOWA, false) FROM VAT WHERE ID = :ID"), {VatId})
            .toBool();
    if (!Pkwiu.trimmed().isEmpty())
        return basic ? PkwiuNeedsOtherRateMessage() : QString();
    return basic ? QString() : NoPkwiuNeedsBasicRateMessage();
}

// Null and empty count as equal on both sides, and an empty Shoper1 is not sorted out here: three
// empty values would match any other row with none of them set, so the caller must test Shoper1
// first.
bool ShoperTaken(Connection& Connection, int GoodsId, const QString& Shoper1, const QString& Shoper2,
                 const QString& Shoper3)
{
    return exists(Connection,
                  QStringLiteral("SELECT 1 FROM TOWAR WHERE ID <> :ID AND COALESCE(SHOPER_1, '') = COALESCE(:S1, '') "
                                 "AND COALESCE(SHOPER_2, '') = COALESCE(:S2, '') AND COALESCE(SHOPER_3, '') = COALESCE(:S3, '')"),
                  {GoodsId, Shoper1, Shoper2, Shoper3});
}

QString ShoperTakenMessage()
{
    return QStringLiteral("Wprowadź inne określenie towaru dla towaru w systemie zewnętrznym. Takie określenie towaru "
                          "juz istnieje w systemie.");
}

bool GoodsCodeTaken(Connection& Connection, int GoodsId, const QString& Code)
{
    return exists(Connection, QStringLiteral("SELECT 1 FROM TOWAR WHERE ID <> :ID AND KODTOWARU = :KOD"),
                  {GoodsId, Code});
}

QString GoodsCodeTakenMessage()
{
    return QStringLiteral("Podany kod towaru już istnieje w systemie.\r\nWprowadż inny kod towaru.");
}

bool SymbolTaken(Connection& Connection, int GoodsId, const QString& Symbol)
{
    const QString symbol = Symbol.trimmed();
    // Goods without a symbol never clash, so many can have none.
    if (symbol.isEmpty())
        return false;
    return exists(Connection, QStringLiteral("SELECT 1 FROM TOWAR WHERE ID <> :ID AND UPPER(TRIM(SYMBOL)) = UPPER(:S)"),
                  {GoodsId, symbol});
}

QString SymbolTakenMessage()
{
    return QStringLiteral("Symbol towaru nie jest unikalny");
}

QString MinimumLevelMessage()
{
    return QStringLiteral("Błędnie określony stan minimalny towaru w magazynie");
}

QString MaximumLevelMessage()
{
    return QStringLiteral("Błędnie określony stan maksymalny towaru w magazynie");
}

QString MarkupQuestion()
{
    return QStringLiteral("Błędnie zdefiniowany procentowy narzut na cenę zakupu\r\nlub podówjna definicja ceny oraz "
                          "narzutu. Powrócić do edycji?");
}

QString SerialGoodsNoReplacementMessage()
{
    return QStringLiteral("Towar z obsługą numerów seryjnych nie może mieć zamiennika");
}

QString NoPriceRightMessage()
{
    return QStringLiteral("Nie posiadasz uprawnień do modyfikacji cen");
}

// ---- audit

const QStringList& BasicDataFields()
{
    // The names are the keys looked up in the Before and After maps, so they must match them
    // letter for letter. A field in neither this list nor PriceFields changes without an entry
    // from ChangeAuditTexts.
    static const QStringList fields{
        QStringLiteral("NAZWA"),        QStringLiteral("SYMBOL"),        QStringLiteral("PKWIU"),
        QStringLiteral("X_VAT"),        QStringLiteral("X_JEDNOSTKAMIARY"), QStringLiteral("UWAGI"),
        QStringLiteral("B_USLUGA"),     QStringLiteral("KODKRESKOWY"),   QStringLiteral("X_WALUTA"),
        QStringLiteral("B_MINIMALNY"),  QStringLiteral("STAN_MINIMALNY"), QStringLiteral("B_MAKSYMALNY"),
        QStringLiteral("STAN_MAKSYMALNY"), QStringLiteral("WAGA_JM")};
    return fields;
}

const QStringList& PriceFields()
{
    static const QStringList fields{QStringLiteral("CENA_MIN"), QStringLiteral("CENA_MAX"), QStringLiteral("CENA"),
                                    QStringLiteral("CENA_ZAKUPU"), QStringLiteral("CENA_1"), QStringLiteral("CENA_2")};
    return fields;
}

QStringList ChangeAuditTexts(const QVariantMap& Before, const QVariantMap& After, const QString& Name,
                             const QString& Symbol)
{
    QStringList texts;
    // Both tests run, so one edit of NAZWA and CENA gives two texts. Passing Name and Symbol in
    // one arg call puts them in together, so a "%2" inside a name stays text.
    if (anyChanged(BasicDataFields(), Before, After))
        texts << QStringLiteral("Modyfikacja towaru %1 [%2] - zmiana podstawowych danych").arg(Name, Symbol);
    if (anyChanged(PriceFields(), Before, After))
        texts << QStringLiteral("Modyfikacja towaru %1 [%2] - zmiana cen").arg(Name, Symbol);
    return texts;
}

QString CreationAuditText(const QString& Name, const QString& Symbol)
{
    return QStringLiteral("Utworzenie towaru \"%1 - %2\"").arg(Name, Symbol);
}

void LogChanges(Connection& Connection, const QStringList& Texts, int UserId)
{
    for (const QString& t : Texts)
        LogUserAction(Right::ModifyGoods, AuditGroup(), UserId, t, Connection);
}

// An entry on the main connection is outside the editor's transaction, so a later rollback there
// does not take it back.
void LogCreation(Connection& Main, const QString& Name, const QString& Symbol, int UserId)
{
    LogUserAction(Right::CreateGoods, AuditGroup(), UserId, CreationAuditText(Name, Symbol), Main);
}

// ---- after the post

bool SetUpSerialNumbers(Connection& Connection, int GoodsId)
{
    auto step = [&] {
        Query q(Connection, QStringLiteral("SELECT KEL_ZALOZ_NUMERY_SERYJNE(:ID)"));
        q.setParams({GoodsId});
        q.open();
    };
    DbError error{QString()};
    bool ok = true;
    if (Connection.inTransaction()) {
        // A failure is undone alone: the editor's transaction stays for
        // another OK or its Cancel.
        ok = kel::db::RunUnderSavepoint(Connection, step, &error);
    } else {
        // No transaction is open here, so there is nothing a savepoint could belong to; the error
        // is caught by hand and ends in the same two variables.
        try {
            step();
        } catch (const DbError& e) {
            error = e;
            ok = false;
        }
    }
    if (!ok)
        ShowError(error.message().trimmed(), nullptr, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    return ok;
}

void ClearSessionMark(Connection& Connection, int GoodsId)
{
    if (!IsTransactionUsable(Connection))
        return;
    try {
        // Outside the editor's transaction the clearing is a transaction of
        // its own, ended here.
        std::optional<kel::db::TransactionGuard> own;
        // With auto-commit on, the single UPDATE commits itself, and inside the editor's
        // transaction the commit belongs to the editor, so own stays empty in both cases.
        if (!Connection.inTransaction() && !Connection.autoCommit())
            own.emplace(Connection);
        // Only a mark that is there is written, so that a row nobody marked
        // is never locked by the clearing.
        Query q(Connection, QStringLiteral("UPDATE TOWAR SET SESSION_ID = NULL WHERE ID = :ID AND SESSION_ID IS NOT NULL"));
        q.setParams({GoodsId});
        q.exec();
        if (own)
            own->commit();
    } catch (const DbError& e) {
        qWarning() << "goods edit mark not cleared:" << e.message();
    }
}

} // namespace kel::goods
