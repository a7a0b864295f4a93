// The first half of the sales invoice's save: the checks and the
// questions, before anything is numbered or written (Prepare). The writes
// are in InvoiceSaveWrite.cpp.

#include "documents/sales/InvoiceSave.h"
#include "documents/sales/InvoiceSaveSteps.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QDateTime>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::sales {

using namespace kel::sales::savesteps;

// Only builds the text; Prepare asks the question, passing the sum of the customer's overdue
// receivables.
QString OverdueQuestionText(const Decimal& Sum)
{
    return QStringLiteral("Wybrany kontrahent ma nieuregulowane należności\r\nw wysokości %1 zł.\r\n"
                          "Czy mimo to wystawić dokument sprzedaży?")
        .arg(FormatAmount2(Sum));
}

// The connection, the header query and the owner widget are held by reference or pointer and must
// outlive this object. Context is copied: what the window changes in its own context afterwards is
// not seen here, and whatever PostPending captured must stay valid until Prepare has run.
TInvoiceSave::TInvoiceSave(Connection& C, Query& Header, QWidget* Owner, const TInvoiceSaveContext& Context)
    : m_c(C), m_header(Header), m_owner(Owner), m_ctx(Context)
{
}

// Returns false in every case, so a check can tell the user, set the focus and stop Prepare in one
// return statement. Error only picks the kind of dialog.
bool TInvoiceSave::refuse(const QString& Text, bool Error, TSaveFocus Focus)
{
    m_focus = Focus;
    if (Error)
        ShowError(Text, m_owner, Kel, 400, 180);
    else
        ShowInfo(Text, m_owner, Kel, 400, 180);
    return false;
}

// Runs from cheap header checks to questions that depend on stored rows, then hands over to
// prepareIssue, prepareCash and prepareIssueRebuild, which fill m_plan. The plan is complete only
// when this returns true; after false it may be half filled. With CheckFlag false the basic
// refusals (advance, quantities, customer, payment form, rate) still apply, while the sale's
// further questions are mostly skipped.
bool TInvoiceSave::Prepare(bool CheckFlag, bool AskFlag)
{
    // Kept as a member because the three prepare steps take no arguments and each of them tests it
    // first.
    m_check = CheckFlag;
    m_focus = TSaveFocus::None;
    // A second attempt after a refusal must start from an empty plan, or answers given the first
    // time would still count.
    m_plan = {};
    const int fs = m_ctx.FsId;
    auto field = [this](const char* Name) { return m_header.field(QLatin1String(Name)); };

    // The prepare steps are called inside this block too, so a DbError from their queries also
    // ends in the single handler at the bottom.
    try {
        // An advance invoice needs its amount.
        if (m_ctx.IsAdvance || field("B_ZALICZKA").asBoolean()) {
            // A missing amount and an amount of 0 or below get different texts, but both point the
            // focus at the advance editor.
            if (field("ZALICZKA").isNull())
                return refuse(QStringLiteral("Dla faktury zaliczkowej wartość zaliczki musi zostać określona"), true,
                              TSaveFocus::Advance);
            if (field("ZALICZKA").asDecimal().sign() <= 0)
                return refuse(QStringLiteral("Wartość zaliczki musi być wielkością dodatnią"), true,
                              TSaveFocus::Advance);
        }

        // Rates that differ from the goods' own, on a domestic VAT invoice.
        const int customer = field("X_FIRMA").asInteger();
        // The conditions go from header fields to queries, so the line count runs only for a
        // domestic VAT invoice with a customer. A customer whose B_POLSKA is NULL counts as
        // domestic. A line and goods both without a rate compare as 0 and 0 and match; a line
        // without a rate against goods with rate id 3 brings up the question.
        if (CheckFlag && field("B_FS").asBoolean() && customer != 0 &&
            value(m_c, QStringLiteral("SELECT COALESCE(B_POLSKA, true) FROM FIRMA WHERE ID = :F"), {customer})
                .toBool() &&
            count(m_c,
                  QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                 "WHERE P.X_FS = :FS AND COALESCE(P.X_VAT, 0) <> COALESCE(T.X_VAT, 0)"),
                  {fs}) > 0 &&
            !AskQuestion(QStringLiteral("VAT dla niektórych pozycji jest różny niż zdefiniowany w kartotece towaru. "
                                        "\r\nCzy kontynuować zapis?"),
                         m_owner, true, Kel))
            return false;

        // Issues linked to only some of the lines: the user is told how to
        // link the rest; the save goes on.
        if (value(m_c,
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM WZ_X_FS X JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ "
                                 "              JOIN FS_X_POZYCJA P ON P.ID = L.X_FS_X_POZYCJA "
                                 "              JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                 "             WHERE X.X_FS = :FS AND T.B_USLUGA > 0) "
                                 "   AND EXISTS (SELECT 1 FROM WZ_X_FS X JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ "
                                 "             WHERE X.X_FS = :FS AND L.X_FS_X_POZYCJA IS NULL)"),
                  {fs})
                .toBool())
            ShowInfo(QStringLiteral("Uwaga! Tylko część pozycji faktury jest powiązana z wydaniem towaru.\r\n"
                                    "Proszę podpiąć pod wszystkie pozycje faktury odpowiednie pozycje wydania\r\n"
                                    "korzystając z opcji \"Podepnij pozycje wydania do pozycji faktury\"."),
                     m_owner, Kel, 450, 180);

        // One such line is enough to refuse the whole save. An invoice without lines gives a count
        // of 0 and passes; the empty document is asked about further down.
        if (count(m_c,
                  QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :FS AND (ILOSC <= 0 OR CENANETTO <= 0)"),
                  {fs}) > 0)
            return refuse(QStringLiteral("Sprzedawana ilość towaru i jego cena musi być większa od 0."), false);

        // The sale date defaults to the document date with the time dropped. This is the one
        // header field Prepare sets itself; when DATA is empty too, it stays empty.
        if (field("DATASPRZEDAZY").isNull() && !field("DATA").isNull())
            m_header.setValue(QStringLiteral("DATASPRZEDAZY"), field("DATA").asDateTime().date());

        if (field("X_FIRMA").isNull() || customer == 0)
            return refuse(QStringLiteral("Nie wybrano kontrahenta"), false);
        if (field("X_FORMAPLATNOSCI").isNull())
            return refuse(QStringLiteral("Nie wybrano formy płatności"), false);
        // The rate must be positive even when no currency is chosen; only the date of the rate
        // depends on the currency.
        if (field("KURSWALUTY").asDecimal().sign() <= 0)
            return refuse(QStringLiteral("Niepoprawny kurs waluty"), true, TSaveFocus::Rate);
        // -1 stands for "no currency", and only then may DATAKURSU be missing.
        const int currency = field("X_WALUTA").isNull() ? -1 : field("X_WALUTA").asInteger();
        if (currency != -1 && field("DATAKURSU").isNull())
            return refuse(QStringLiteral("Brak określonej daty dla kursu waluty."), true, TSaveFocus::RateDate);

        // Read for a pro forma as well, but used only for other invoices: by the question about an
        // empty document and by prepareIssue.
        m_hasLines = count(m_c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :FS"), {fs}) > 0;
        // For a pro forma the plan keeps its defaults: no issue, lease or receipt is planned and
        // NumberingScopes returns an empty list.
        if (!m_ctx.IsProForma) {
            m_plan.HasIssue = count(m_c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :FS"), {fs}) > 0;
            // KWOTA is the part of the receivable still open, so a row at 0 or below means the
            // invoice was settled before this save.
            m_plan.WasSettled = count(m_c,
                                      QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE X_DOKUMENT = :FS "
                                                     "AND TYPDOKUMENTU = :K AND KWOTA <= 0"),
                                      {fs, KindInvoice}) > 0;
            m_plan.FormSettles =
                value(m_c, QStringLiteral("SELECT COALESCE(ROZLICZ, false) FROM FORMAPLATNOSCI WHERE ID = :F"),
                      {field("X_FORMAPLATNOSCI").asInteger()})
                    .toBool();
            m_plan.SettlesNow = m_plan.FormSettles;

            if (CheckFlag) {
                // Receivables of other kinds than cash and bank payouts.
                Decimal overdue;
                // Taken from the row count, not from the sum. Both values are copied to locals
                // because the query ends with the lambda. A receivable due today is not overdue
                // yet; two overdue ones with 120.50 and 79.50 open give 200.00.
                bool any = false;
                read(m_c, [&] {
                    Query q(m_c, QStringLiteral(
                                     "SELECT COUNT(*), CAST(COALESCE(SUM(KWOTA), 0) AS numeric(18,4)) FROM NALEZNOSC "
                                     " WHERE X_FIRMA = :F AND KWOTA > 0 AND COALESCE(TYPDOKUMENTU, 0) NOT IN (2, 8) "
                                     "   AND TERMINPLATNOSCI < CURRENT_DATE"));
                    q.setParam(0, customer);
                    q.open();
                    any = q.field(0).asInteger() > 0;
                    overdue = q.field(1).asDecimal();
                });
                // Only a new document is asked about, so saving an existing invoice again does not
                // repeat the question.
                if (any && AskFlag && m_ctx.WasNew &&
                    !AskQuestion(OverdueQuestionText(overdue), m_owner, true, Kel, 400, 180, false, true,
                                 QStringLiteral("Zawsze wystawiaj bez pytania mimo spóźnionych należności"),
                                 QStringLiteral("WYPZA"), true))
                    return false;
            }
            if (!m_hasLines && !AskQuestion(QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\n"
                                                           "Czy zapisać pustą fakturę?"),
                                            m_owner, false, Kel))
                return false;
        }

        // Calling an empty std::function would throw, so an unset callback means there is nothing
        // to post. This has to come before the acceptance check, which reads the stored lines.
        // That check adds the line and header discounts, as fractions, and compares net prices:
        // 123 gross at 23% VAT with discounts 0.1 and 0 becomes 123 * 0.9 / 1.23 = 90, which needs
        // acceptance when CENA_MIN is 95.
        if (m_ctx.PostPending && !m_ctx.PostPending())
            return false;

        // Prices outside the goods' range need another user's acceptance.
        if (m_ctx.WasNew && MirtValues.AKCEPTACJAFS && CheckFlag &&
            count(m_c,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM ("
                      "  SELECT T.CENA_MIN, T.CENA_MAX, "
                      "         CASE WHEN COALESCE(F.B_BRUTTO, false) "
                      "              THEN P.CENABRUTTO * (1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0)) "
                      "                   / (1 + COALESCE(V.VAT, 0) / 100) "
                      "              ELSE P.CENANETTO * (1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0)) END AS CENA "
                      "    FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS JOIN TOWAR T ON T.ID = P.X_TOWAR "
                      "    LEFT JOIN VAT V ON V.ID = P.X_VAT WHERE P.X_FS = :FS) R "
                      " WHERE (COALESCE(CENA_MAX, 0) > 0 AND CENA > CENA_MAX) "
                      "    OR (COALESCE(CENA_MIN, 0) > 0 AND CENA < CENA_MIN)"),
                  {fs}) > 0 &&
            !ShowAkceptacja(QStringLiteral("Wymagana jest akceptacja warunków sprzedaży\r\n"
                                           "Proszę zaakceptować fakturę przez uprawnionoą osobę."),
                            m_owner, &m_c, Right::AcceptSalesTerms))
            return false;

        // The first false ends the chain, so no later step asks anything. The issue step works
        // only without a linked issue and the rebuild step only with one, so they never both plan
        // a change.
        if (!m_ctx.IsProForma) {
            if (!prepareIssue() || !prepareCash() || !prepareIssueRebuild())
                return false;
        }
    } catch (const DbError& e) {
        ShowError(e.message(), m_owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    return true;
}

// Always returns true: a "no" here leaves the goods issue or the lease out of the plan but does
// not stop the save.
bool TInvoiceSave::prepareIssue()
{
    const int fs = m_ctx.FsId;
    if (!m_check || !m_hasLines || m_plan.HasIssue || m_ctx.IsAdvance || m_ctx.StockDocsEdited)
        return true;
    const TIssueAnswers a = AskIssueGoodsForFS(m_owner, fs, m_c);
    m_plan.IssueAnswers = a;
    // An answer left empty counts as "no", so all three must be an explicit yes. Goods issued and
    // warehouses chosen, but the shortage answer empty, gives false.
    m_plan.Issue = a.IssueGoods.value_or(false) && a.WarehousesChosen.value_or(false) &&
                   a.ShortageAccepted.value_or(false);

    // Without goods listed in TOWAR_X_TOWARDZ there is nothing to lease. The lease questions do
    // not depend on m_plan.Issue, so they come up even when the issue was declined.
    if (count(m_c,
              QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P WHERE P.X_FS = :FS "
                             "AND P.X_TOWAR IN (SELECT X_TOWAR FROM TOWAR_X_TOWARDZ)"),
              {fs}) == 0)
        return true;
    // Takes the issue linked to the customer's lease with the lowest X_DZ, then the lowest X_WZ; 0
    // when there is none.
    m_plan.LeaseIssueId =
        value(m_c,
              QStringLiteral("SELECT COALESCE((SELECT X.X_WZ FROM WZ_X_DZ X JOIN DZ D ON D.ID = X.X_DZ "
                             "                  WHERE D.X_FIRMA = :F ORDER BY X.X_DZ, X.X_WZ LIMIT 1), 0)"),
              {m_header.field(QStringLiteral("X_FIRMA")).asInteger()})
            .toInt();
    bool hasActiveLease = m_plan.LeaseIssueId > 0;
    if (!hasActiveLease &&
        AskQuestion(QStringLiteral("Faktura zawiera pozycje wymagające wydania opakowań/towarów do dzierżawy.\r\n"
                                   "a kontrahent nie ma jeszcze założonej dzierżawy\r\n\r\n"
                                   "Czy chcesz założyć dzierżawę dla kontrahenta?"),
                    m_owner, true, Kel, 500, 180)) {
        // LeaseIssueId stays 0 here, as the lease does not exist yet. Setting hasActiveLease lets
        // the delivery question follow in the same save.
        m_plan.CreateLease = true;
        hasActiveLease = true;
    }
    if (hasActiveLease &&
        AskQuestion(QStringLiteral("Faktura zawiera pozycje wymagające wydania opakowań/towarów do dzierżawy.\r\n"
                                   "Czy wydać towar/opakowania do dzierżawy?"),
                    m_owner, true, Kel, 500, 180))
        m_plan.DeliverToLease = true;
    return true;
}

// Plans either a new receipt for an unpaid cash sale or an update of the one that settled it. Only
// a failed recomputation stops the save; every "no" returns true.
bool TInvoiceSave::prepareCash()
{
    if (!m_check || !m_plan.FormSettles)
        return true;
    // What the receivable will hold once the database has recomputed it:
    // the recomputation runs under a savepoint that is undone at once, so
    // the questions are asked on the very amounts the save will write.
    int id = 0;
    Decimal open, initial;
    {
        // The block ends the trial before any question is shown. The id and the amounts are copied
        // to locals declared outside it, so they survive the rollback.
        kel::db::Savepoint whatIf(m_c);
        const bool ok = RefreshReceivablesOfDocument(m_ctx.FsId, KindInvoice, m_c);
        if (ok) {
            Query q(m_c, QStringLiteral("SELECT ID, KWOTA, NALEZNOSC FROM NALEZNOSC WHERE X_DOKUMENT = :FS "
                                        "AND TYPDOKUMENTU = :K ORDER BY ID LIMIT 1"));
            q.setParams({m_ctx.FsId, KindInvoice});
            q.open();
            if (!q.isEmpty()) {
                id = q.field(0).asInteger();
                open = q.field(1).asDecimal();
                initial = q.field(2).asDecimal();
            }
        }
        // Undone before ok is tested, so a failed recomputation leaves nothing behind either.
        whatIf.rollback();
        if (!ok)
            return false;
    }
    if (id == 0)
        return true;

    const bool daysZero = m_ctx.PaymentDays == 0;
    // Equal amounts mean nothing has been paid: 500 initial and 500 open is offered a receipt.
    // With 300 of 500 open and unchanged amounts, the next test returns without a question.
    if (!m_ctx.AmountsChanged && initial == open) {
        if (open.sign() > 0 && m_plan.SettlesNow && daysZero && HasRight(CurrentUserId, Right::CreateCashSlips, false))
            m_plan.CreateKP =
                AskQuestion(QStringLiteral("Czy rozliczyć sprzedaż gotówką i wystawić kwit kasowy?"), m_owner, false,
                            Kel, 370, 180, false, true,
                            QStringLiteral("Zawsze rozliczaj należność i wystaw kwit gdy płatność gotówką"),
                            QStringLiteral("ROKPG"), true);
        return true;
    }
    // A sale settled in cash whose amount changed either way: raised, part
    // of it is open; lowered, the receipt took more than the sale (open
    // below zero). Either way the receipt is offered the new amount.
    if (open.sign() == 0 || m_ctx.WasNew || !m_ctx.AmountsChanged || initial == open || !m_plan.SettlesNow ||
        !daysZero || !HasRight(CurrentUserId, Right::ModifyCashSlips, false))
        return true;
    // For a cash sale of 500 already paid, raising it to 560 leaves 60 open and lowering it to 450
    // leaves -50; both get here.
    if (!AskQuestion(QStringLiteral("Ta faktura została wcześniej rozliczona gotówką.\r\n"
                                    "Czy zaktualizować kwotę rozliczenia na dokumencie wpłaty?"),
                     m_owner, true, Kel))
        return true;
    int settlements = 0, settlement = 0, kind = 0;
    read(m_c, [&] {
        Query q(m_c, QStringLiteral("SELECT ID, TYPDOKUMENTU FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N ORDER BY ID"));
        q.setParam(0, id);
        q.open();
        // Keeps the id and kind of the last row, which are used only when the count turns out to
        // be 1.
        for (bool more = q.first(); more; more = q.next()) {
            ++settlements;
            settlement = q.field(0).asInteger();
            kind = q.field(1).asInteger();
        }
    });
    // With several instalments there is no single receipt to take the difference, so the user is
    // told and the save goes on.
    if (settlements > 1) {
        ShowInfo(QStringLiteral("Rozliczenie tego dokumentu nastąpiło w kilku ratach.\r\n"
                                "W celu rozliczenia powstałej różnicy proszę ręcznie zmienić wartość w odpowiednim "
                                "dokumencie kasowym (patrz zakładka „Rozliczenia zobowiązań”)."),
                 m_owner, Kel, 400, 180);
        return true;
    }
    // The stored id is that of the settlement row, not of the receipt. A settlement of another
    // kind is left alone.
    if (settlements == 1 && kind == KindCashReceipt)
        m_plan.UpdateSettlementId = settlement;
    return true;
}

// Returns true on every path: an issue that cannot be rebuilt is reported to the user and the
// invoice is saved anyway.
bool TInvoiceSave::prepareIssueRebuild()
{
    const int fs = m_ctx.FsId;
    if (!m_check || !m_plan.HasIssue || !(m_ctx.LinesChanged || m_ctx.IssuerChanged) || m_ctx.IsAdvance)
        return true;
    if (count(m_c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :FS"), {fs}) > 1) {
        ShowInfo(IssuesNotRebuiltText(), m_owner, Kel, 450, 180);
        return true;
    }
    // An issue whose B_AUTO is NULL counts as made by hand, and one such issue rules out the
    // rebuild.
    if (count(m_c,
              QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS X, WZ WHERE X.X_FS = :FS AND X.X_WZ = WZ.ID "
                             "AND (NOT COALESCE(WZ.B_AUTO, false))"),
              {fs}) > 0) {
        ShowInfo(QStringLiteral("Do tej faktury podpięty jest ręcznie utworzony dokument magazynowy.\r\n"
                                "Nie jest możliwa automatyczna korekta tego dokumentu.\r\n"
                                "Modyfikacje w dokumencie magazynowycm proszę wykonać ręcznie."),
                 m_owner, Kel, 400, 180);
        return true;
    }
    // A changed issuer alone gets as far as the two notices above but stops here, since only
    // changed lines lead to a rebuild.
    if (!m_ctx.LinesChanged ||
        !AskQuestion(QStringLiteral("Zostały wprowadzone zmiany w pozycjach dokumentu.\r\n"
                                    "Czy zmienić również pozycje związanych dokumentów magazynowych?"),
                     m_owner, true, Kel, 450, 170, false, true,
                     QStringLiteral("Zawsze zatwierdzaj zamiany magazynowe przy zmianie pozycji faktury"),
                     QStringLiteral("FSRGENERUJWZ"), true))
        return true;
    // The shortage is confirmed only after the user agreed to the rebuild. If it is not accepted,
    // RebuildIssue stays false and the linked issue keeps its old lines.
    if (ConfirmStockShortageFS(m_owner, m_c, fs))
        m_plan.RebuildIssue = true;
    else
        ShowInfo(QStringLiteral("Wydanie towaru nie mogło zostać zaktualizowane ze względu\r\n"
                                "brak wystarczającej ilości towaru na magazynie.\r\n"
                                "Proszę ręcznie zmodyfikować powiązane dokumenty magazynowe."),
                 m_owner, Kel, 420, 180);
    return true;
}

// Reads the finished plan, so it is to be called after Prepare has returned true. An updated
// receipt or a rebuilt issue adds no series here.
QVector<TNumberingScope> TInvoiceSave::NumberingScopes() const
{
    QVector<TNumberingScope> scopes;
    // The year comes from the document date, not from the sale date.
    const int year = m_header.field(QStringLiteral("DATA")).asDateTime().date().year();
    // One joined test, so the WZ series is listed once even when both a goods issue and a new
    // lease are planned.
    if (m_plan.Issue || m_plan.CreateLease)
        scopes.append({NumberingTableKind(QStringLiteral("WZ")), 0, year});
    if (m_plan.CreateLease)
        scopes.append({NumberingTableKind(QStringLiteral("DZ")), 0, year});
    if (m_plan.DeliverToLease)
        scopes.append({NumberingTableKind(QStringLiteral("DD")), 0, year});
    if (m_plan.CreateKP)
        scopes.append({NumberingTableKind(QStringLiteral("KP")), 0, year});
    return scopes;
}

} // namespace kel::sales
