/*
 * Loads the company's MIRT and PODMIOT rows into maps keyed by column name, saves them back and
 * copies the options into the program's globals. The column lists drive both directions: the
 * loader reads each listed column and the save builds its SET list and its parameters from the
 * same lists. The small sets of ids, numbers and texts decide the type of a MIRT value, and
 * whatever is in none of them is a flag. A caller loads first, because the save finds its rows by
 * the ids the loader stored, and applies the globals only after a successful save.
 */
#include "masterdata/settings/CompanySettings.h"

#include "core/Login.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QSet>

namespace kel::settings {

namespace {

// Lookups stored as NULL when none is chosen: they are foreign keys (or
// read as "none" when NULL).
const QSet<QString>& mirtIds()
{
    static const QSet<QString> ids = {QStringLiteral("X_KONTOBANKOWE"), QStringLiteral("X_FIRMA"),
                                      QStringLiteral("X_WALUTA"), QStringLiteral("X_FORMAPLATNOSCI"),
                                      QStringLiteral("X_MAGAZYN")};
    return ids;
}
const QSet<QString>& mirtInts()
{
    static const QSet<QString> ints = {QStringLiteral("DOCNR"), QStringLiteral("KURSY_WALUT"),
                                       QStringLiteral("KURSY_WALUT_ZAKUPU")};
    return ints;
}
const QSet<QString>& mirtTexts()
{
    static const QSet<QString> texts = {QStringLiteral("MIASTO_DOK"), QStringLiteral("MIASTO_KLIENT"),
                                        QStringLiteral("KRAJ_KLIENT"), QStringLiteral("SCIEZKA_LOGO")};
    return texts;
}

// Texts are stored as written, an empty one as '' rather than NULL.
QString nonNull(const QString& Text)
{
    return Text.isNull() ? QStringLiteral("") : Text;
}

// Converts a map value to what its column stores. A lookup id of 0 becomes NULL, since no row has
// to answer to it, while 7 stays 7. A column in none of the three sets is written as a bool, so a
// new number or text column must join its set as well as MirtColumns().
QVariant mirtValue(const QString& Column, const QVariant& Value)
{
    // The null variant still carries the int type, so the parameter is a NULL integer and not an
    // untyped one.
    if (mirtIds().contains(Column))
        return Value.toInt() == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(Value.toInt());
    // Here 0 is a real choice, the first of its options, and must not become NULL.
    if (mirtInts().contains(Column))
        return Value.toInt();
    if (mirtTexts().contains(Column))
        return nonNull(Value.toString());
    return Value.toBool();
}

// DOCNR becomes the quoted name docnr, then " = :DOCNR". A quoted identifier keeps its case, hence
// the lowering, while the parameter keeps the upper-case name under which the save sets it.
QString setList(const QStringList& Columns)
{
    QStringList parts;
    for (const QString& c : Columns)
        parts << db::Connection::quoteIdentifier(c.toLower()) + QStringLiteral(" = :") + c;
    return parts.join(QStringLiteral(", "));
}

} // namespace

// A column listed here is both read and written. One with no control in the window, such as UWAGI,
// must still travel in the map, or the save would empty it.
const QStringList& PodmiotColumns()
{
    static const QStringList columns = {
        QStringLiteral("NAZWA"),        QStringLiteral("NIP"),          QStringLiteral("REGON"),
        QStringLiteral("ADRES"),        QStringLiteral("UWAGI"),        QStringLiteral("TELEFON"),
        QStringLiteral("FAX"),          QStringLiteral("WWW"),          QStringLiteral("EMAIL"),
        QStringLiteral("NIPE"),         QStringLiteral("KRAJ"),         QStringLiteral("ULICA"),
        QStringLiteral("NR_DOMU"),      QStringLiteral("NR_LOKALU"),    QStringLiteral("KOD_POCZTOWY"),
        QStringLiteral("MIEJSCOWOSC"),  QStringLiteral("GMINA"),        QStringLiteral("POWIAT"),
        QStringLiteral("WOJEWODZTWO"),  QStringLiteral("POCZTA"),       QStringLiteral("KOD_WALUTY"),
        QStringLiteral("KOD_URZEDU_SKARBOWEGO"), QStringLiteral("KOD_KRAJU")};
    return columns;
}

const QStringList& MirtFlagColumns()
{
    static const QStringList flags = {
        QStringLiteral("AKCEPTACJAFS"),     QStringLiteral("DODATKOWEPOZYCJEFS"), QStringLiteral("ZKART"),
        QStringLiteral("WGWYSTAWIAJACYCH"), QStringLiteral("B_MMAG"),             QStringLiteral("B_LOG"),
        QStringLiteral("B_DATYWGTYPU"),     QStringLiteral("ZO_ALARM"),           QStringLiteral("B_BRAKIMAGAZYNOWE"),
        QStringLiteral("B_VATBRUTTO"),      QStringLiteral("B_VATBRUTTOFZ"),      QStringLiteral("B_LASTVATFS"),
        QStringLiteral("B_VATKLIENT"),      QStringLiteral("B_DO_ROZLICZENIA"),   QStringLiteral("B_AKCEPTACJA_BRAKOW"),
        QStringLiteral("B_VATWGPKWIU")};
    return flags;
}

const QStringList& MirtColumns()
{
    // Built once, on first use: the twelve ids, numbers and texts first, then the flags. A new
    // flag therefore needs adding to MirtFlagColumns() alone.
    static const QStringList columns = [] {
        QStringList c = {QStringLiteral("DOCNR"),          QStringLiteral("MIASTO_DOK"),
                         QStringLiteral("MIASTO_KLIENT"),  QStringLiteral("KRAJ_KLIENT"),
                         QStringLiteral("SCIEZKA_LOGO"),   QStringLiteral("X_KONTOBANKOWE"),
                         QStringLiteral("X_FIRMA"),        QStringLiteral("KURSY_WALUT"),
                         QStringLiteral("KURSY_WALUT_ZAKUPU"), QStringLiteral("X_WALUTA"),
                         QStringLiteral("X_FORMAPLATNOSCI"), 
                         QStringLiteral("X_MAGAZYN")};
        c += MirtFlagColumns();
        return c;
    }();
    return columns;
}

// Takes the row with the lowest ID from each table. An empty MIRT is an error, as there is nothing
// to update later; an empty PODMIOT is allowed and leaves PodmiotId at 0 with empty texts, which
// makes the save insert the row.
TCompanySettings LoadCompanySettings(db::Connection& Connection)
{
    TCompanySettings s;
    db::Query mirt(Connection, QStringLiteral("SELECT * FROM MIRT ORDER BY ID LIMIT 1"));
    mirt.open();
    if (mirt.isEmpty())
        throw db::DbError(QStringLiteral("Brak ustawień firmy (tabela MIRT jest pusta)."));
    s.MirtId = mirt[QStringLiteral("ID")].asInteger();
    for (const QString& c : MirtColumns()) {
        const db::Field f = mirt[c];
        // The same test order as in mirtValue(), so that a column is read and written as one type.
        if (mirtIds().contains(c) || mirtInts().contains(c))
            s.Mirt[c] = f.asInteger();
        else if (mirtTexts().contains(c))
            s.Mirt[c] = f.asString();
        else
            s.Mirt[c] = f.asBoolean();
    }
    db::Query podmiot(Connection, QStringLiteral("SELECT * FROM PODMIOT ORDER BY ID LIMIT 1"));
    podmiot.open();
    if (!podmiot.isEmpty())
        s.PodmiotId = podmiot[QStringLiteral("ID")].asInteger();
    for (const QString& c : PodmiotColumns())
        s.Podmiot[c] = podmiot.isEmpty() ? QString() : podmiot[c].asString();
    return s;
}

// Keeps only the characters 0 to 9: "123-456-78-90" gives "PL1234567890", and a prefix already
// typed is dropped rather than doubled. A NIP without digits gives "PL" alone.
QString EuropeanVatNumber(const QString& Nip)
{
    QString digits;
    for (QChar ch : Nip)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    return QStringLiteral("PL") + digits;
}

// Settings is changed as well as stored: the logo path is emptied, NIPE is worked out again from
// NIP, and a newly inserted PODMIOT row leaves its id there. Pass a copy if the values from before
// the call are still needed after a failure.
bool SaveCompanySettings(db::Connection& Connection, TCompanySettings& Settings, QString* Error)
{
    Settings.Mirt[QStringLiteral("SCIEZKA_LOGO")] = QString();
    Settings.Podmiot[QStringLiteral("NIPE")] = EuropeanVatNumber(Settings.Podmiot.value(QStringLiteral("NIP")).toString());
    try {
        db::TransactionGuard tx(Connection);
        // MIRT first, then PODMIOT: the order every writer of both keeps.
        db::Query m(Connection, QStringLiteral("UPDATE MIRT SET ") + setList(MirtColumns())
                                    + QStringLiteral(" WHERE ID = :MIRT_ID"));
        // The parameters come from the same list as the SET clause, so none is left unset; a
        // column absent from the map is written as 0, NULL, false or empty text according to its
        // type.
        for (const QString& c : MirtColumns())
            m.setParam(c, mirtValue(c, Settings.Mirt.value(c)));
        m.setParam(QStringLiteral("MIRT_ID"), Settings.MirtId);
        m.exec();
        // No row was found at loading. A bare one is inserted inside the transaction, and the
        // update below then fills it exactly as it would an existing row.
        if (Settings.PodmiotId == 0) {
            db::Query ins(Connection, QStringLiteral("INSERT INTO PODMIOT (NAZWA) VALUES ('') RETURNING ID"));
            ins.open();
            Settings.PodmiotId = ins[QStringLiteral("ID")].asInteger();
        }
        db::Query p(Connection, QStringLiteral("UPDATE PODMIOT SET ") + setList(PodmiotColumns())
                                    + QStringLiteral(" WHERE ID = :PODMIOT_ID"));
        for (const QString& c : PodmiotColumns())
            p.setParam(c, nonNull(Settings.Podmiot.value(c).toString()));
        p.setParam(QStringLiteral("PODMIOT_ID"), Settings.PodmiotId);
        p.exec();
        // Reached only when both updates went through; a DbError thrown earlier skips it and ends
        // in the handler below.
        tx.commit();
    } catch (const db::DbError& e) {
        if (Error)
            *Error = e.message();
        return false;
    }
    return true;
}

// DOCNR, X_MAGAZYN and SCIEZKA_LOGO are not copied here.
void ApplyCompanySettingsToGlobals(const TCompanySettings& Settings)
{
    const QVariantMap& m = Settings.Mirt;
    // The three readers look a column up by name. A name missing from the map raises no error but
    // gives false, 0 or empty text, so a misspelt one goes unnoticed.
    auto b = [&](const char* c) { return m.value(QLatin1String(c)).toBool(); };
    auto i = [&](const char* c) { return m.value(QLatin1String(c)).toInt(); };
    auto t = [&](const char* c) { return m.value(QLatin1String(c)).toString(); };
    MirtValues.MIASTO_DOK = t("MIASTO_DOK");
    MirtValues.MIASTO_KLIENT = t("MIASTO_KLIENT");
    MirtValues.KRAJ_KLIENT = t("KRAJ_KLIENT");
    MirtValues.AKCEPTACJAFS = b("AKCEPTACJAFS");
    MirtValues.DODATKOWEPOZYCJEFS = b("DODATKOWEPOZYCJEFS");
    MirtValues.ZKART = b("ZKART");
    MirtValues.B_MMAG = b("B_MMAG");
    MirtValues.X_FORMAPLATNOSCI = i("X_FORMAPLATNOSCI");
    MirtValues.KONTOBANKOWE_DEFAULT = i("X_KONTOBANKOWE");
    MirtValues.X_FIRMA = i("X_FIRMA");
    AuditLogActive = b("B_LOG");
    MirtValues.X_WALUTA = i("X_WALUTA");
    MirtValues.B_DATYWGTYPU = b("B_DATYWGTYPU");
    MirtValues.ZO_ALARM = b("ZO_ALARM");
    MirtValues.B_BRAKIMAGAZYNOWE = b("B_BRAKIMAGAZYNOWE");
    MirtValues.WGWYSTAWIAJACYCH = b("WGWYSTAWIAJACYCH");
    MirtValues.B_VATBRUTTO = b("B_VATBRUTTO");
    MirtValues.B_VATBRUTTOFZ = b("B_VATBRUTTOFZ");
    MirtValues.B_LASTVATFS = b("B_LASTVATFS");
    MirtValues.B_VATKLIENT = b("B_VATKLIENT");
    MirtValues.B_DO_ROZLICZENIA = b("B_DO_ROZLICZENIA");
    MirtValues.KURSY_WALUT = i("KURSY_WALUT");
    MirtValues.KURSY_WALUT_ZAKUPU = i("KURSY_WALUT_ZAKUPU");
    MirtValues.B_AKCEPTACJA_BRAKOW = b("B_AKCEPTACJA_BRAKOW");
    MirtValues.B_VatWgPKWIU = b("B_VATWGPKWIU");
}

// "Przelew" with 14 days gives "Przelew (płatność dni: 14)"; with 0 or a negative term it stays
// "Przelew".
QString PaymentFormCaption(const QString& Name, int Days)
{
    if (Days <= 0)
        return Name;
    return Name + QStringLiteral(" (płatność dni: ") + QString::number(Days) + u')';
}

} // namespace kel::settings
