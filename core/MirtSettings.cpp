/*
 * Keeps per-user values in QSettings files that are addressed by registry-style paths. locate()
 * splits a path into organisation, application and group, and each call then opens that file for
 * itself, so calls share only constants and the fixed table of defaults. Reads run through
 * readValue(), whose invalid variant means "use the default", and then through a converter that
 * checks the type; writes run through writeValue(). The Setting functions are the same calls bound
 * to the Settings key, and their overloads without a default look it up in the table by name and
 * type.
 */
#include "core/MirtSettings.h"

#include "core/KelException.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <stdexcept>

namespace {

// The spellings used to open the files; locate() puts them in place of any other casing of the
// same names.
const QString kOrganisation = QStringLiteral("VORN");
const QString kApplication = QStringLiteral("KEL");

// Where a registry key path lives in the settings files.
struct RegLocation {
    // Stays false for a path that names no key; the other fields are then empty and must not be
    // used.
    bool valid = false;
    QString organisation;
    // Empty when the path ends at the organisation, which makes QSettings open the organisation's
    // own file.
    QString application;
    // The levels below the application joined with "/", or empty for the top of the file.
    QString group;
};

RegLocation locate(const QString& Key)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    // Skipping empty parts drops the leading backslash and doubled separators. For example
    // "\software\vorn\kel\A\B" gives software, vorn, kel, A, B, and so organisation VORN,
    // application KEL and group "A/B".
    const QStringList parts = Key.split(separators, Qt::SkipEmptyParts);
    RegLocation l;
    // The size is tested first, so parts[0] is not read from an empty list.
    if (parts.size() < 2 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return l;
    l.valid = true;
    // Without this, "vorn" and "VORN" would be two different files on a case-sensitive file
    // system. An organisation other than VORN keeps the caller's spelling.
    l.organisation = parts[1].compare(kOrganisation, Qt::CaseInsensitive) == 0 ? kOrganisation : parts[1];
    if (parts.size() >= 3)
        l.application = parts[2].compare(kApplication, Qt::CaseInsensitive) == 0 ? kApplication : parts[2];
    // mid(3) of a shorter list is empty, so a path of two or three levels gets an empty group.
    l.group = parts.mid(3).join(QLatin1Char('/'));
    return l;
}

// QSettings takes a slash in a name as a step into a group, so "A/B" would reach a value of the
// subkey A instead of one in this key.
bool validName(const QString& Name)
{
    return !Name.isEmpty() && !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

// One opened key: the settings file of its organisation and application,
// positioned on its group.
class OpenKey {
public:
    // The location must be valid: callers test that first, because QSettings needs an organisation
    // name.
    explicit OpenKey(const RegLocation& l)
        : m_settings(l.organisation, l.application)
    {
        // A key holds only its own values: no look-up in the organisation's
        // file or the system-wide files.
        m_settings.setFallbacksEnabled(false);
        if (!l.group.isEmpty())
            m_settings.beginGroup(l.group);
    }
    QSettings& settings() { return m_settings; }
    // Both lists are relative to the opened group. QSettings keeps no empty groups, so a key stops
    // existing when its last value and subgroup are gone.
    bool exists() { return !m_settings.childKeys().isEmpty() || !m_settings.childGroups().isEmpty(); }

private:
    QSettings m_settings;
};

// Marked noreturn so that the converters can end with this call and need no return value after it.
[[noreturn]] void wrongType(const QString& Key, const QString& Name, const QString& typeName)
{
    throw kel::KelException(QStringLiteral("Wartość „%1” w kluczu %2 nie jest %3.").arg(Name, Key, typeName));
}

// The stored value, or an invalid variant when the key or value is missing.
QVariant readValue(const QString& Key, const QString& Name)
{
    const RegLocation l = locate(Key);
    if (!l.valid || !validName(Name))
        return {};
    OpenKey key(l);
    // A missing value ends here as an invalid variant, while a stored but unreadable one goes on
    // to the converter and raises an error; the default never hides it.
    if (!key.settings().contains(Name))
        return {};
    return key.settings().value(Name);
}

void writeValue(const QString& Key, const QString& Name, const QVariant& Value)
{
    const RegLocation l = locate(Key);
    if (!l.valid || !validName(Name))
        return;
    OpenKey key(l);
    key.settings().setValue(Name, Value);
    // Brings the file up to date before returning, and merges in what other processes have changed
    // in it.
    key.settings().sync();
}

// Bool is left out on purpose of the callers: toInt() handles it before asking here, and toFloat()
// refuses it.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Settings files in text form return numbers as strings, so the string branch is needed for values
// this code wrote itself. Text such as " 12 " gives 12; "2.5", blank text or "3000000000", which
// does not fit an int, raises KelException. A stored double is refused too, rather than cut to a
// whole number.
int toInt(const QVariant& v, const QString& Key, const QString& Name)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isNumberType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return v.toInt();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    wrongType(Key, Name, QStringLiteral("liczbą całkowitą"));
}

bool toBool(const QVariant& v, const QString& Key, const QString& Name)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Values written by other Qt code as true/false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Text like "2" becomes true through toInt(). Text like "yes" fails there, and the error is
    // raised again so that the message speaks of a logical value and not of an integer.
    try {
        return toInt(v, Key, Name) != 0;
    } catch (const kel::KelException&) {
        wrongType(Key, Name, QStringLiteral("wartością logiczną"));
    }
}

double toFloat(const QVariant& v, const QString& Key, const QString& Name)
{
    if (isNumberType(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    wrongType(Key, Name, QStringLiteral("liczbą"));
}

// Has no failing case, unlike the other converters: a stored number is simply returned as text.
QString toText(const QVariant& v)
{
    // A text with unquoted commas, edited by hand, comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// Checks the type as well as the name, so asking for LOGO, a Bool entry, as an integer throws. The
// reference stays good because the table is never changed after it is built.
const WorkstationSetting& tableEntry(const QString& Name, SettingType type)
{
    const WorkstationSetting* s = FindWorkstationSetting(Name);
    if (!s || s->type != type)
        throw std::logic_error("not a workstation setting of this type: " + Name.toStdString());
    return *s;
}

} // namespace

void WriteRegBool(const QString& Key, const QString& Name, bool Value)
{
    // Stored as an integer so that ReadRegInt can read it too; a bool would be written to a text
    // file as "true", which toInt() refuses.
    writeValue(Key, Name, Value ? 1 : 0);
}

void WriteRegInt(const QString& Key, const QString& Name, int Value)
{
    writeValue(Key, Name, Value);
}

void WriteRegFloat(const QString& Key, const QString& Name, double Value)
{
    writeValue(Key, Name, Value);
}

void WriteRegString(const QString& Key, const QString& Name, const QString& Value)
{
    writeValue(Key, Name, Value);
}

bool ReadRegBool(const QString& Key, const QString& Name, bool Default)
{
    const QVariant v = readValue(Key, Name);
    return v.isValid() ? toBool(v, Key, Name) : Default;
}

int ReadRegInt(const QString& Key, const QString& Name, int Default)
{
    const QVariant v = readValue(Key, Name);
    return v.isValid() ? toInt(v, Key, Name) : Default;
}

double ReadRegFloat(const QString& Key, const QString& Name, double Default)
{
    const QVariant v = readValue(Key, Name);
    return v.isValid() ? toFloat(v, Key, Name) : Default;
}

void ReadRegString(const QString& Key, const QString& Name, const QString& Default, QString& Value)
{
    const QVariant v = readValue(Key, Name);
    // Value is set on both paths, so the caller need not clear it beforehand.
    Value = v.isValid() ? toText(v) : Default;
}

QString ReadRegString(const QString& Key, const QString& Name, const QString& Default)
{
    QString value;
    ReadRegString(Key, Name, Default, value);
    return value;
}

bool DeleteRegKey(const QString& Key)
{
    const RegLocation l = locate(Key);
    if (!l.valid)
        return true; // nothing can be stored there
    QSettings s(l.organisation, l.application);
    s.setFallbacksEnabled(false);
    // Without a group the path names the whole file, so everything in that file goes; otherwise
    // only the group and what lies under it.
    if (l.group.isEmpty())
        s.clear();
    else
        s.remove(l.group);
    // remove() and clear() change the data in memory; the status read below reflects the write
    // only once sync() has run.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegValueExists(const QString& Key, const QString& Name)
{
    const RegLocation l = locate(Key);
    if (!l.valid || !validName(Name))
        return false;
    OpenKey key(l);
    // Looks only for presence: a value of the wrong type gives true here and still throws when
    // read.
    return key.settings().contains(Name);
}

bool RegKeyExists(const QString& Key)
{
    const RegLocation l = locate(Key);
    if (!l.valid)
        return false;
    OpenKey key(l);
    return key.exists();
}

void WriteSettingBool(const QString& Name, bool Value)
{
    WriteRegBool(KelSettingsKey, Name, Value);
}

void WriteSettingInt(const QString& Name, int Value)
{
    WriteRegInt(KelSettingsKey, Name, Value);
}

void WriteSettingString(const QString& Name, const QString& Value)
{
    WriteRegString(KelSettingsKey, Name, Value);
}

bool ReadSettingBool(const QString& Name, bool Default)
{
    return ReadRegBool(KelSettingsKey, Name, Default);
}

int ReadSettingInt(const QString& Name, int Default)
{
    return ReadRegInt(KelSettingsKey, Name, Default);
}

void ReadSettingString(const QString& Name, const QString& Default, QString& Value)
{
    ReadRegString(KelSettingsKey, Name, Default, Value);
}

QString ReadSettingString(const QString& Name, const QString& Default)
{
    return ReadRegString(KelSettingsKey, Name, Default);
}

bool ReadSettingBool(const QString& Name)
{
    // The table is consulted before the store, so an unlisted name throws even when a value is
    // stored under it.
    return ReadSettingBool(Name, tableEntry(Name, SettingType::Bool).defaultValue.toBool());
}

int ReadSettingInt(const QString& Name)
{
    return ReadSettingInt(Name, tableEntry(Name, SettingType::Int).defaultValue.toInt());
}

QString ReadSettingString(const QString& Name)
{
    return ReadSettingString(Name, tableEntry(Name, SettingType::Text).defaultValue.toString());
}

const std::vector<WorkstationSetting>& WorkstationSettings()
{
    // Built once, on the first call, and kept until the program ends, so pointers and references
    // to its entries stay valid.
    static const std::vector<WorkstationSetting> table = [] {
        std::vector<WorkstationSetting> t;
        // Adds one entry for each name, all with the same type and default. Only the name's
        // pointer is kept, so names must be string literals.
        auto add = [&t](std::initializer_list<const char*> names, SettingType type, const QVariant& value) {
            for (const char* n : names)
                t.push_back({n, type, value});
        };
        const auto B = SettingType::Bool;
        const auto I = SettingType::Int;
        const auto T = SettingType::Text;
        add({"AktMag", "MF_Left", "MF_Top", "MF_Width", "MF_Height", "TOWTYP"}, I, 0);
        add({"ArchFolder", "RV"}, T, QString());
        add({"FVIEW", "FILTER_WORDS", "PDF_OSADZ_CZCIONKI"}, B, true);
        add({"NEWND", "BAR_PROFIL", "MOVE_ALL_WINDOW", "DIGLA", "OFFICE11", "DOCZZ", "ROKPG", "WYPZA", "WZDFS",
             "FSRGENERUJWZ", "ELZABKOL", "SERWER_PROXY"},
            B, false);
        add({"SIZ_FMAINL", "SIZ_FMAINT"}, I, 0);
        add({"DOKUMENT_ROBOCZY_KATALOG", "ELZABKAT", "SERWER_PROXY_ADRES", "SERWER_PROXY_PORT", "SERWER_PROXY_LOGIN",
             "SERWER_PROXY_HASLO", "PRNN1"},
            T, QString());
        // The data-collector program (empty: ciph8000 in ELZABKAT) and how
        // long it may run, in seconds.
        add({"ELZABPROG"}, T, QString());
        add({"ELZABCZAS"}, I, 300);
        add({"ODOK_KOPIE_0"}, I, 2);
        add({"ODOK_KOPIE_1"}, I, 1);
        add({"ODOK_KOPIE_2"}, I, 2);
        add({"ODOK_KOPIE_3", "ODOK_KOPIE_4"}, I, 1);
        add({"KFSPRNA", "FSPRNKP"}, B, true);
        add({"LOGO", "KLOGO", "KP2NA1", "KW2NA1", "SORTPOFS", "FIRMARW", "CZYTKOD", "MMZAMIEN"}, B, false);
        add({"FS_ZEROWE", "FS_PROFORMA_ZEROWE", "FS_ZALICZKOWA_ZEROWE", "WZ_ZEROWE", "MM_ZEROWE", "ZEROWE"}, B,
            false);
        add({"FZ_ZEROWE", "PZ_ZEROWE", "OS_ZEROWE", "ZMO_ZEROWE", "ZMW_ZEROWE", "TOWARY_ZEROWE"}, B, true);
        add({"GRUPATOWAROW", "MAGAZYN"}, T, QString());
        add({"TOWARY_BEZ_GRUPY"}, B, true);
        add({"NALKO", "ZOBKO"}, B, false);
        // The lower-case o in ZMo_STATUS_LISTA is part of the name; a lookup with a capital O does
        // not find it.
        add({"ZMW_STATUS_LISTA", "ZMo_STATUS_LISTA", "ZMW_ANALIZA_SPRZEDAZ_TYP", "ZMW_ANALIZA_SPRZEDAZ_OKRES",
             "ZMW_ANALIZA_REALIZACJA_TYP", "ZMW_ANALIZA_REALIZACJA_OKRES", "ZMW_ANALIZA_ZAPOTRZEBOWANIE_TYP",
             "ZMW_ANALIZA_ZAPOTRZEBOWANIE_OKRES", "ZMW_ANALIZA_ZAOKRAGLENIE_WARTOSCI"},
            I, 1);
        add({"ZMW_ANALIZA_STAN_MIN", "ZMW_ANALIZA_STAN_MAX"}, I, 0);
        add({"ZOALARM"}, T, QString());
        add({"JPK_FA_FAKTURA", "JPK_FA_KOREKTA", "JPK_FA_PLN", "JPK_FA_VAT_PLN", "JPK_FA_WSZYSTKIE"}, B, true);
        add({"JPK_FA_WALUTA_ID"}, I, -1);
        add({"JPK_VAT_SPRZEDAZ_FAKTURA", "JPK_VAT_SPRZEDAZ_KOREKTA", "JPK_VAT_SPRZEDAZ_PARAGON",
             "JPK_VAT_SPRZEDAZ_ZAKUP_FAKTURA", "JPK_VAT_SPRZEDAZ_ZAKUP_KOREKTA", "JPK_VAT_ZAKUP_FAKTURA",
             "JPK_VAT_ZAKUP_KOREKTA"},
            B, true);
        // Where the COM ports' devices are (ttyS<n-1> for COMn).
        add({"COM_DEVICE_FOLDER"}, T, QStringLiteral("/dev"));
        // Longest wait for the Elemis bridge program, in seconds.
        add({"FISKGATE_TIMEOUT"}, I, 120);
        // Longest run of one SQL report statement, in seconds.
        add({"SQL_REPORT_TIMEOUT"}, I, 300);
        // The folder of PostgreSQL's programs (pg_dump, pg_restore) when they
        // are not beside the program, and the archive password of the
        // temporary backup that a database copy makes.
        add({"PostgreSQLBin"}, T, QStringLiteral("/usr/lib/postgresql/15/bin"));
        add({"HasloKopiiBazy"}, T, QStringLiteral("938"));
        return t;
    }();
    return table;
}

const WorkstationSetting* FindWorkstationSetting(const QString& Name)
{
    // Compares exactly, case included, and returns the first match, so a name added twice would
    // keep its earlier default.
    for (const WorkstationSetting& s : WorkstationSettings())
        if (Name == QLatin1String(s.name))
            return &s;
    return nullptr;
}
