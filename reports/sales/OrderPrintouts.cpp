/*
 * Prints purchase orders, sales orders and sales offers through one routine, with an OrderKind
 * constant supplying what differs: names, caption fields and SQL. The public functions pack their
 * arguments into an OrderCall and go through printOrder, which runs printOrderPass for the copy
 * passes of the marking. A pass queries the database first, because the template name and
 * counterparty come from the document's head, and then gives RunOutput a request whose Fill
 * callback completes the report. Inside Fill the order matters: translated captions are loaded
 * before the party blocks and the aliases, and the currency texts read an alias in turn.
 */
#include "reports/sales/OrderPrintouts.h"

#include "platform/base/NumberFormat.h"
#include "reports/output/TemplateBlocks.h"
#include "reports/sales/PrintoutQueries.h"

using kel::Decimal;
using kel::db::Connection;
using kel::report::Band;
using kel::report::DisplayFormat;
using kel::report::Memo;
using kel::report::Page;
using kel::report::Report;

namespace kel::reports {
namespace {

using namespace printouts;

// What tells the three kinds apart. The tables and datasets are the
// program's own names, never user text.
struct OrderKind {
    QString Code;        // "ZMW": the suffix of the datasets, bands and memos
    QString VatDataset;  // the rate summary's dataset (the offer spells it in capitals)
    int DocumentType;    // of the captions (POLE.TYPDOKUMENTU)
    ::Right Right;
    // The constants below are filled by position, so a field added or moved here must be added or
    // moved in each of them too.
    QString Group;
    // The fields behind the marking and title captions, for the kinds whose
    // fields are addressed by number; 0 where the field has its code name.
    int OriginalCopyField = 0, OriginalField = 0, CopyField = 0, TitleField = 0, ConfirmationField = 0, CurrencyField = 0;
    // The caption variables of the own company's and the counterparty's
    // blocks (a purchase order's own company is the buyer).
    QString OwnCaption, PartyCaption;
    // These point to string literals joined at compile time, so they need no owner. Each takes
    // :DOC_ID; the head also takes :JEZYK, and the purchase order's lines take :SYMBOL_PRODUCENTA.
    const char* HeadSql;
    const char* LinesSql;
    const char* VatSql;
    const char* SumSql;
};

// TABLE and EXTRA are pasted between string literals, so they must be literals themselves, and a
// non-empty EXTRA has to start with a comma because it follows the last column. A document without
// a currency reads as X_WALUTA -1, PLN and zł, and a missing rate as 1; the -1 is what Fill later
// tests. FORMA_DNI adds the days only when they are above zero: a form named "przelew" with 14
// days gives "przelew 14 dni", with 0 days just "przelew".
#define ORDER_HEAD(TABLE, EXTRA)                                                                                       \
    "SELECT D.ID, D.NR, D.NR AS NUMER, D.DATA, D.DATADOSTAWY, D.TERMINPLATNOSCI, D.X_FIRMA, "                         \
    "COALESCE(D.X_WALUTA, -1) AS X_WALUTA, COALESCE(D.KURSWALUTY, 1) AS KURSWALUTY, D.DATAKURSU, D.UWAGI, "           \
    "D.IMIENAZWISKO, D.SPRZEDAWCA_OPIS, D.NABYWCA_OPIS, COALESCE(D.B_BRUTTO, false) AS B_BRUTTO, "                    \
    "COALESCE(D.WARTOSCNETTO, 0) AS WARTOSCNETTO, COALESCE(D.WARTOSCVAT, 0) AS WARTOSCVAT, "                          \
    "COALESCE(D.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO, COALESCE(W.NAZWA, 'PLN') AS WALUTA, "                            \
    "COALESCE(W.SYMBOL, 'zł') AS WALUTA_SYMBOL, "                                                                     \
    "COALESCE(FP.NAZWA, '') || CASE WHEN COALESCE(FP.DNI, 0) > 0 THEN ' ' || FP.DNI || ' dni' ELSE '' END AS FORMA_DNI, " \
    "CAST(:JEZYK AS integer) AS JEZYK" EXTRA " FROM " TABLE " D LEFT JOIN WALUTA W ON W.ID = D.X_WALUTA "            \
    "LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = D.X_FORMAPLATNOSCI WHERE D.ID = :DOC_ID"

// SYMBOL is an SQL expression, not a column name, which lets a kind choose its own article symbol.
// Only goods with B_USLUGA = 2 print the line's own text, and a blank text falls back to the goods
// name. The unit is the line's, or else the goods' own. The left joins keep a line whose goods,
// unit or rate is missing, and P.ID settles the order of lines with equal LP.
#define ORDER_LINES(TABLE, FK, SYMBOL)                                                                                 \
    "SELECT P.ID, P.LP, CASE WHEN COALESCE(G.B_USLUGA, 0) = 2 THEN COALESCE(NULLIF(TRIM(P.TRESC), ''), G.NAZWA) "    \
    "ELSE G.NAZWA END AS TOWAR, " SYMBOL " AS SYMBOL, P.ILOSC, J.NAZWA AS JM, P.CENANETTO, P.CENABRUTTO, "            \
    "P.RABAT, V.NAZWA AS STAWKA, P.WARTOSCNETTO, P.WARTOSCVAT, P.WARTOSCBRUTTO, P.UWAGI "                             \
    "FROM " TABLE " P LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "                                                         \
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "                          \
    "LEFT JOIN VAT V ON V.ID = P.X_VAT WHERE P." FK " = :DOC_ID ORDER BY P.LP, P.ID"

// By rate, in the document's currency and in PLN at the document's rate.
#define ORDER_VAT(TABLE, HEAD, FK)                                                                                     \
    "SELECT COALESCE(V.NAZWA, P.VAT * 100 || '%') AS STAWKA, SUM(P.WARTOSCNETTO) AS WARTOSCNETTO, "                 \
    "SUM(P.WARTOSCVAT) AS WARTOSCVAT, SUM(P.WARTOSCBRUTTO) AS WARTOSCBRUTTO, "                                       \
    "ROUND(SUM(P.WARTOSCNETTO) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) AS WARTOSCNETTO_PLN, "                          \
    "ROUND(SUM(P.WARTOSCVAT) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) AS WARTOSCVAT_PLN, "                              \
    "ROUND(SUM(P.WARTOSCNETTO) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) "                                               \
    "  + ROUND(SUM(P.WARTOSCVAT) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) AS WARTOSCBRUTTO_PLN "                        \
    "FROM " TABLE " P JOIN " HEAD " D ON D.ID = P." FK " LEFT JOIN VAT V ON V.ID = P.X_VAT "                          \
    "WHERE P." FK " = :DOC_ID GROUP BY 1, P.VAT ORDER BY P.VAT DESC NULLS LAST, 1"

// The PLN amounts are rounded per VAT rate and only then added. With two rates of 1.00 net each
// and an exchange rate of 4.256, each gives 4.26 and the sum is 8.52, whereas converting 2.00 at
// once would give 8.51. MAX only satisfies the grouping, as the lines share one head. The outer
// query has no GROUP BY, so a document without lines still yields one row, of zeros.
#define ORDER_SUM(TABLE, HEAD, FK)                                                                                     \
    "SELECT COALESCE(SUM(P.WARTOSCNETTO), 0) AS WARTOSCNETTO, COALESCE(SUM(P.WARTOSCVAT), 0) AS WARTOSCVAT, "       \
    "COALESCE(SUM(P.WARTOSCBRUTTO), 0) AS WARTOSCBRUTTO, "                                                           \
    "COALESCE(SUM(P.WARTOSCNETTO_PLN), 0) AS WARTOSCNETTO_PLN, COALESCE(SUM(P.WARTOSCVAT_PLN), 0) AS WARTOSCVAT_PLN, " \
    "COALESCE(SUM(P.WARTOSCNETTO_PLN + P.WARTOSCVAT_PLN), 0) AS WARTOSCBRUTTO_PLN FROM ("                            \
    "  SELECT ROUND(SUM(L.WARTOSCNETTO) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) AS WARTOSCNETTO_PLN, "                 \
    "  ROUND(SUM(L.WARTOSCVAT) * MAX(COALESCE(D.KURSWALUTY, 1)), 2) AS WARTOSCVAT_PLN, "                            \
    "  SUM(L.WARTOSCNETTO) AS WARTOSCNETTO, SUM(L.WARTOSCVAT) AS WARTOSCVAT, SUM(L.WARTOSCBRUTTO) AS WARTOSCBRUTTO " \
    "  FROM " TABLE " L JOIN " HEAD " D ON D.ID = L." FK " WHERE L." FK " = :DOC_ID GROUP BY L.VAT) P"

// The numbers after the group fill OriginalCopyField to CurrencyField in order, so ORYGINAL is
// taken from the variable ZMW_3160. The 0 stands at ConfirmationField, which this kind doesn't
// have. The symbol expression prefers the producer's symbol when the flag is set, and returns to
// the goods' own when that is blank.
const OrderKind PurchaseOrder{
    QStringLiteral("ZMW"), QStringLiteral("frGrupowaneVatZMW"), 22, Right::CreatePurchaseDocuments,
    QStringLiteral("Dokumenty zakupu"),
    3168, 3160, 3161, 3134, 0, 3152, QStringLiteral("ZMW_3136"), QStringLiteral("ZMW_3135"),
    ORDER_HEAD("ZMW", ""),
    ORDER_LINES("ZMW_X_POZYCJA", "X_ZMW",
                "CASE WHEN CAST(:SYMBOL_PRODUCENTA AS boolean) THEN COALESCE(NULLIF(TRIM(G.SYMBOL_PRODUCENTA), ''), "
                "G.SYMBOL) ELSE G.SYMBOL END"),
    ORDER_VAT("ZMW_X_POZYCJA", "ZMW", "X_ZMW"), ORDER_SUM("ZMW_X_POZYCJA", "ZMW", "X_ZMW")};

// The one kind with a confirmation caption (3167). B_POTWIERDZENIE is selected into the head
// dataset, but the title is chosen by the caller's Confirmation flag, not by this column.
const OrderKind SalesOrder{
    QStringLiteral("ZMO"), QStringLiteral("frGrupowaneVatZMO"), 23, Right::CreateSalesDocuments,
    QStringLiteral("Dokumenty sprzedaży"),
    3166, 3128, 3129, 3102, 3167, 3120, QStringLiteral("ZMO_3103"), QStringLiteral("ZMO_3104"),
    ORDER_HEAD("ZMO", ", COALESCE(D.B_POTWIERDZENIE, false) AS B_POTWIERDZENIE"),
    ORDER_LINES("ZMO_X_POZYCJA", "X_ZMO", "G.SYMBOL"), ORDER_VAT("ZMO_X_POZYCJA", "ZMO", "X_ZMO"),
    ORDER_SUM("ZMO_X_POZYCJA", "ZMO", "X_ZMO")};

// The offer's caption fields carry their code names themselves.
const OrderKind SalesOffer{
    QStringLiteral("OS"), QStringLiteral("frGrupowaneVATOS"), 24, Right::CreateSalesDocuments,
    QStringLiteral("Dokumenty sprzedaży"),
    0, 0, 0, 0, 0, 0, QStringLiteral("SPRZEDAWCA"), QStringLiteral("NABYWCA"),
    ORDER_HEAD("OS", ", D.DATA_WAZNOSCI, D.OPIS"),
    ORDER_LINES("OS_X_POZYCJA", "X_OS", "G.SYMBOL"), ORDER_VAT("OS_X_POZYCJA", "OS", "X_OS"),
    ORDER_SUM("OS_X_POZYCJA", "OS", "X_OS")};

// Filled by position in the Print functions below. The three flags stand side by side, so the
// compiler won't notice if two of them are swapped.
struct OrderCall {
    int Id;
    int ProfileId;
    int Language;
    bool LogoFlag;
    // Read for purchase orders only; the other kinds pass false.
    bool ProducerSymbols;
    // Read for sales orders only, where it selects the title caption.
    bool Confirmation;
    int Marking;
    // Goes unchanged into the request of each copy pass.
    int Copies;
};

// Used both for the public template getters and for the printing itself, so the two agree on the
// name: "ZMO" gives ZMO.fr3 for net prices and ZMO_BRUTTO.fr3 for gross ones.
QString templateName(const OrderKind& K, bool Gross)
{
    return K.Code + (Gross ? QStringLiteral("_BRUTTO.fr3") : QStringLiteral(".fr3"));
}

// K must be a reference to one of the constants above: the special cases compare addresses, so a
// copy of PurchaseOrder would lose its :SYMBOL_PRODUCENTA parameter and its party handling. Loaded
// is set once Fill is called and is otherwise left as it came.
int printOrderPass(TMirtReports& Reports, Connection& C, const OrderKind& K, const OrderCall& A, int Pass, bool& Loaded)
{
    Queries queries(C);
    const Row head(queries.add(QStringLiteral("frDokument") + K.Code, K.HeadSql,
                               {{"JEZYK", A.Language}, {"DOC_ID", A.Id}}));
    Params lineParams{{"DOC_ID", A.Id}};
    // Only the purchase order's SQL contains this parameter, so it is bound only there.
    if (&K == &PurchaseOrder)
        lineParams.push_back({QStringLiteral("SYMBOL_PRODUCENTA"), A.ProducerSymbols});
    queries.add(QStringLiteral("frTowary") + K.Code, K.LinesSql, lineParams);
    queries.add(K.VatDataset, K.VatSql, {{"DOC_ID", A.Id}});
    const Row sum(queries.add(QStringLiteral("frSuma") + K.Code, K.SumSql, {{"DOC_ID", A.Id}}));
    const int counterparty = head.integer("x_firma");

    TOutputRequest rq;
    rq.Kind = K.Code;
    // The document's own B_BRUTTO decides between the net and the gross template; the caller has
    // no say in it.
    rq.TemplateName = templateName(K, head.boolean("b_brutto"));
    rq.Copies = A.Copies;
    rq.ProfileId = A.ProfileId;
    rq.LogoFlag = A.LogoFlag;
    rq.CustomerId = counterparty;
    rq.Right = K.Right;
    rq.Group = K.Group;
    rq.NameSuffix = NameSuffixFor(Reports, Pass);
    rq.Number = [&](Report&) { return head.text("numer"); };
    // The callbacks capture head, sum and queries by reference, so they may run only while this
    // function is still active and must not be stored for later.
    rq.Fill = [&](Report& R) {
        Loaded = true;
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        // Every caption in the printout language; the template's own
        // defaults are the Polish ones. The offer's party captions share
        // their names with the party blocks, so they are read off before
        // the blocks are filled.
        set(K.OwnCaption, QString());
        set(K.PartyCaption, QString());
        TMirtReports::SetTranslationVariables(A.Language, K.DocumentType, R, C);
        // ETYKIETA_SPRZEDAWCA receives the own company's caption for every kind, even for a
        // purchase order, where that company is the buyer. Both captions were emptied before the
        // translations were loaded, so an empty one here means there is no translation, and the
        // label keeps the template's default.
        for (const auto& [caption, label] : {std::pair{K.OwnCaption, QStringLiteral("ETYKIETA_SPRZEDAWCA")},
                                             std::pair{K.PartyCaption, QStringLiteral("ETYKIETA_NABYWCA")}}) {
            const QString text = R.variable(caption).toString();
            if (!text.isEmpty())
                set(label, text);
        }
        // A purchase order's counterparty is the supplier: its stored texts
        // name the parties the other way round, so it prints the current ones.
        if (&K == &PurchaseOrder)
            SetPartyBlocks(R, C, counterparty);
        else
            SetPartyBlocks(R, C, counterparty, head.text("sprzedawca_opis"), head.text("nabywca_opis"));
        // Copies a numbered caption to the code name the memos use, for example ZMO_3102 to
        // NAZWA_DOKUMENTU. Field 0 is skipped, which leaves the offer's captions as the
        // translation set them. This has to come after SetTranslationVariables, which supplies the
        // values.
        auto alias = [&](const char* name, int field) {
            if (field)
                set(QString::fromLatin1(name), R.variable(QStringLiteral("%1_%2").arg(K.Code).arg(field)).toString());
        };
        alias("ORYGINAL_KOPIA", K.OriginalCopyField);
        alias("ORYGINAL", K.OriginalField);
        alias("KOPIA", K.CopyField);
        alias("NAZWA_DOKUMENTU", K.TitleField);
        alias("POTWIERDZENIE_DOKUMENTU", K.ConfirmationField);
        alias("WALUTA", K.CurrencyField);

        Page* page = R.findPage(QStringLiteral("Strona"));
        if (Memo* marking = page ? R.findMemo(page, K.Code + QStringLiteral("_TYPE")) : nullptr) {
            // With dmOriginalAndCopy, pass 0 is the original and later passes are copies. A
            // marking not named in these branches prints KOPIA. The bracketed names are
            // expressions for the report to evaluate, while dmNone blanks the memo with a literal.
            const bool original = A.Marking == dmOriginal || (A.Marking == dmOriginalAndCopy && Pass == 0);
            if (A.Marking == dmOriginalCopyDuplicate)
                marking->setText(QStringLiteral("[ORYGINAL_KOPIA]"));
            else if (A.Marking == dmNone)
                marking->setLiteral(QString());
            else
                marking->setText(original ? QStringLiteral("[ORYGINAL]") : QStringLiteral("[KOPIA]"));
        }
        if (&K == &SalesOrder) {
            // The memo's text is an expression too, and the dataset name in it must match
            // "frDokument" plus the kind's code as registered above.
            if (Memo* number = page ? R.findMemo(page, QStringLiteral("ZMO_NR")) : nullptr)
                number->setText((A.Confirmation ? QStringLiteral("[POTWIERDZENIE_DOKUMENTU]")
                                                : QStringLiteral("[NAZWA_DOKUMENTU]")) +
                                QStringLiteral(" [frDokumentZMO.\"numer\"]"));
        }

        // The printed total is the sum of the lines in the document's currency, not the
        // WARTOSCBRUTTO stored in the head.
        const Decimal gross = sum.decimal("wartoscbrutto");
        R.setVariable(QStringLiteral("KWOTA"), QVariant::fromValue(gross));
        QString words;
        TMirtReports::AmountInWordsInLanguage(head.text("waluta"), A.Language, words, gross);
        set(QStringLiteral("KWOTA_SLOWNIE"), words);

        const bool foreign = head.integer("x_waluta") != -1;
        if (foreign) {
            // The rate is PLN per unit of the currency: 100.00 at 4.2567 prints a WARTOSC of
            // 425.67. The rate itself is shown with four decimals.
            const Decimal rate = head.decimal("kurswaluty");
            set(QStringLiteral("WARTOSC"), FormatNumber((gross * rate).round(2), u",#0.00").trimmed());
            // A document without a rate date shows its own date instead.
            const QVariant day = head.value("datakursu").isNull() ? head.value("data") : head.value("datakursu");
            set(QStringLiteral("DATA_KURSU"), DisplayFormat::shortDate().apply(day.toDate()));
            set(QStringLiteral("WARTOSC_WALUTY_PLN"), FormatNumber(rate, u",#0.0000").trimmed());
            set(QStringLiteral("WALUTA_SYMBOL"), head.text("waluta_symbol"));
            set(QStringLiteral("WALUTA_DOKUMENTU"), R.variable(QStringLiteral("WALUTA")).toString());
        } else {
            set(QStringLiteral("WALUTA_DOKUMENTU"), QString());
            set(QStringLiteral("WALUTA_SYMBOL"), QString());
        }

        if (page) {
            // The symbol is part of the number format, so KWOTA can stay a number while the memo
            // prints the currency after it.
            if (Memo* kwota = R.findMemo(page, QStringLiteral("KWOTA")))
                kwota->setFormat(DisplayFormat::number(QStringLiteral(",#0.00 ") + head.text("waluta_symbol")));
            if (Memo* pln = R.findMemo(page, QStringLiteral("WARTOSC_ZAMOWIENIA_PLN")))
                pln->setVisible(foreign);
        }
        // The VAT summary in the document's currency for a PLN document,
        // in PLN for a foreign one.
        for (const char* part : {"", "Header", "Footer"}) {
            // Band names are built from parts: for a purchase order's header,
            // GrupowaneVATZMWHeader is shown for a PLN document and GrupowaneVATPLZMWHeader for a
            // foreign one. Both sets are switched explicitly, so the visibility saved in the
            // template doesn't matter, and a band the template lacks is skipped.
            if (Band* b = R.findAnyBand(QStringLiteral("GrupowaneVAT") + K.Code + QString::fromLatin1(part)))
                b->setVisible(!foreign);
            if (Band* b = R.findAnyBand(QStringLiteral("GrupowaneVATPL") + K.Code + QString::fromLatin1(part)))
                b->setVisible(foreign);
        }
    };
    return Reports.RunOutput(rq);
}

int printOrder(TMirtReports& Reports, Connection& C, const OrderKind& K, const OrderCall& A)
{
    // Each pass calls printOrderPass anew, so the queries are run again and the marking memo is
    // set for that pass.
    return RunCopyPasses(A.Marking, [&](int pass, bool& loaded) { return printOrderPass(Reports, C, K, A, pass, loaded); });
}

} // namespace

QString GetZMWTemplate(bool Gross) { return templateName(PurchaseOrder, Gross); }
QString GetZMOTemplate(bool Gross) { return templateName(SalesOrder, Gross); }
QString GetOSTemplate(bool Gross) { return templateName(SalesOffer, Gross); }

// ProducerSymbols affects only the symbol column of the lines; Confirmation is fixed to false.
int PrintZMW(TMirtReports& Reports, int ZmwId, Connection& Connection, int ProfileId, int Language, bool LogoFlag,
             bool ProducerSymbols, int Marking, int Copies)
{
    return printOrder(Reports, Connection, PurchaseOrder,
                      {ZmwId, ProfileId, Language, LogoFlag, ProducerSymbols, false, Marking, Copies});
}

int PrintZMO(TMirtReports& Reports, int ZmoId, Connection& Connection, int ProfileId, int Language, bool LogoFlag,
             bool Confirmation, int Marking, int Copies)
{
    return printOrder(Reports, Connection, SalesOrder,
                      {ZmoId, ProfileId, Language, LogoFlag, false, Confirmation, Marking, Copies});
}

// An offer has neither producer symbols nor a confirmation title, so both flags are false.
int PrintOS(TMirtReports& Reports, int OsId, Connection& Connection, int ProfileId, int Language, bool LogoFlag,
            int Marking, int Copies)
{
    return printOrder(Reports, Connection, SalesOffer, {OsId, ProfileId, Language, LogoFlag, false, false, Marking, Copies});
}

} // namespace kel::reports
