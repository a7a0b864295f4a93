/*
 * Answers whether a code, NIP or date fits the types a tax file accepts, and normalises text for
 * it. Each code array is turned once into a QStringList that keeps its order, and each Is... check
 * builds its QSet from that list, so the list a caller shows and the test it applies cannot
 * differ. Lists and sets are function-local statics, made at the first call and kept until the
 * program ends. JpkToken, JpkLength, JpkNip and IsJpkDate keep no state of their own.
 */
#include "exchange/jpk/JpkValueTypes.h"

#include "core/NipCheck.h"

#include <QSet>

#include <iterator>

namespace {

// The enumerations of the published code lists, in their order.
const char* const taxOffices[] = {
    "0202", "0203", "0204", "0205", "0206", "0207", "0208", "0209", "0210", "0211", "0212", "0213", "0214", "0215",
    "0216", "0217", "0218", "0219", "0220", "0221", "0222", "0223", "0224", "0225", "0226", "0227", "0228", "0229",
    "0230", "0231", "0232", "0233", "0234", "0271", "0402", "0403", "0404", "0405", "0406", "0407", "0408", "0409",
    "0410", "0411", "0412", "0413", "0414", "0415", "0416", "0417", "0418", "0419", "0420", "0421", "0422", "0423",
    "0471", "0602", "0603", "0604", "0605", "0606", "0607", "0608", "0609", "0610", "0611", "0612", "0613", "0614",
    "0615", "0616", "0617", "0618", "0619", "0620", "0621", "0622", "0671", "0802", "0803", "0804", "0805", "0806",
    "0807", "0808", "0809", "0810", "0811", "0812", "0813", "0814", "0871", "1002", "1003", "1004", "1005", "1006",
    "1007", "1008", "1009", "1010", "1011", "1012", "1013", "1014", "1015", "1016", "1017", "1018", "1019", "1020",
    "1021", "1022", "1023", "1024", "1025", "1026", "1027", "1028", "1029", "1071", "1202", "1203", "1204", "1205",
    "1206", "1207", "1208", "1209", "1210", "1211", "1212", "1213", "1214", "1215", "1216", "1217", "1218", "1219",
    "1220", "1221", "1222", "1223", "1224", "1225", "1226", "1227", "1228", "1271", "1402", "1403", "1404", "1405",
    "1406", "1407", "1408", "1409", "1410", "1411", "1412", "1413", "1414", "1415", "1416", "1417", "1418", "1419",
    "1420", "1421", "1422", "1423", "1424", "1425", "1426", "1427", "1428", "1429", "1430", "1431", "1432", "1433",
    "1434", "1435", "1436", "1437", "1438", "1439", "1440", "1441", "1442", "1443", "1444", "1445", "1446", "1447",
    "1448", "1449", "1471", "1472", "1473", "1602", "1603", "1604", "1605", "1606", "1607", "1608", "1609", "1610",
    "1611", "1612", "1613", "1671", "1802", "1803", "1804", "1805", "1806", "1807", "1808", "1809", "1810", "1811",
    "1812", "1813", "1814", "1815", "1816", "1817", "1818", "1819", "1820", "1821", "1822", "1823", "1871", "2002",
    "2003", "2004", "2005", "2006", "2007", "2008", "2009", "2010", "2011", "2012", "2013", "2014", "2015", "2071",
    "2202", "2203", "2204", "2205", "2206", "2207", "2208", "2209", "2210", "2211", "2212", "2213", "2214", "2215",
    "2216", "2217", "2218", "2219", "2220", "2221", "2271", "2402", "2403", "2404", "2405", "2406", "2407", "2408",
    "2409", "2410", "2411", "2412", "2413", "2414", "2415", "2416", "2417", "2418", "2419", "2420", "2421", "2422",
    "2423", "2424", "2425", "2426", "2427", "2428", "2429", "2430", "2431", "2432", "2433", "2434", "2435", "2436",
    "2471", "2472", "2602", "2603", "2604", "2605", "2606", "2607", "2608", "2609", "2610", "2611", "2612", "2613",
    "2614", "2615", "2671", "2802", "2803", "2804", "2805", "2806", "2807", "2808", "2809", "2810", "2811", "2812",
    "2813", "2814", "2815", "2816", "2871", "3002", "3003", "3004", "3005", "3006", "3007", "3008", "3009", "3010",
    "3011", "3012", "3013", "3014", "3015", "3016", "3017", "3018", "3019", "3020", "3021", "3022", "3023", "3025",
    "3026", "3027", "3028", "3029", "3030", "3031", "3032", "3033", "3034", "3035", "3036", "3037", "3038", "3039",
    "3071", "3072", "3202", "3203", "3204", "3205", "3206", "3207", "3208", "3209", "3210", "3211", "3212", "3213",
    "3214", "3215", "3216", "3217", "3218", "3219", "3220", "3271",
};

// Codes are compared exactly as they stand here, in upper case: "PLN" is found, "pln" is not.
const char* const currencies[] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN",
    "BHD", "BIF", "BMD", "BND", "BOB", "BOV", "BRL", "BSD", "BTN", "BWP", "BYR", "BZD", "CAD", "CDF",
    "CHF", "CLF", "CLP", "CNY", "COP", "COU", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP",
    "DZD", "EEK", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS", "GIP", "GMD", "GNF",
    "GTQ", "GWP", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR", "ILS", "INR", "IQD", "IRR", "ISK",
    "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP",
    "LKR", "LRD", "LSL", "LTL", "LVL", "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRO",
    "MUR", "MVR", "MWK", "MXN", "MXV", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR",
    "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD",
    "SCR", "SDG", "SEK", "SGD", "SHP", "SLL", "SOS", "SRD", "STD", "SVC", "SYP", "SZL", "THB", "TJS",
    "TMT", "TND", "TOP", "TRY", "TTD", "TVD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VEF",
    "VND", "VUV", "WST", "XAF", "XCD", "XOF", "XPD", "XPF", "YER", "ZAR", "ZMK", "ZWL",
};

// These are VAT prefixes and not interchangeable with the country codes below: Greece is "EL" here
// but "GR" there, and "XI" is accepted here but is absent from the country list. A value must
// therefore be tested with the check that belongs to its field.
const char* const euCountries[] = {
    "AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "EL", "HR", "HU", "IE", "IT", "LV",
    "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", "IC", "XI", "XJ", "MC",
};

// The order is not alphabetical by code, and JpkCountryCodes hands it on unchanged. The membership
// test uses a hash set, so order matters only to those who show or walk the list.
const char* const countries[] = {
    "AF", "AX", "AL", "DZ", "AD", "AO", "AI", "AQ", "AG", "AN", "SA", "AR", "AM", "AW", "AU", "AT", "AZ", "BS",
    "BH", "BD", "BB", "BE", "BZ", "BJ", "BM", "BT", "BY", "BO", "BA", "BW", "BR", "BN", "IO", "BG", "BF", "BI",
    "XC", "CL", "CN", "HR", "CY", "TD", "ME", "DK", "DM", "DO", "DJ", "EG", "EC", "ER", "EE", "ET", "FK", "FJ",
    "PH", "FI", "FR", "TF", "GA", "GM", "GH", "GI", "GR", "GD", "GL", "GE", "GU", "GG", "GY", "GF", "GP", "GT",
    "GN", "GQ", "GW", "HT", "ES", "HN", "HK", "IN", "ID", "IQ", "IR", "IE", "IS", "IL", "JM", "JP", "YE", "JE",
    "JO", "KY", "KH", "CM", "CA", "QA", "KZ", "KE", "KG", "KI", "CO", "KM", "CG", "CD", "KP", "XK", "CR", "CU",
    "KW", "LA", "LS", "LB", "LR", "LY", "LI", "LT", "LV", "LU", "MK", "MG", "YT", "MO", "MW", "MV", "MY", "ML",
    "MT", "MP", "MA", "MQ", "MR", "MU", "MX", "XL", "FM", "UM", "MD", "MC", "MN", "MS", "MZ", "MM", "NA", "NR",
    "NP", "NL", "DE", "NE", "NG", "NI", "NU", "NF", "NO", "NC", "NZ", "PS", "OM", "PK", "PW", "PA", "PG", "PY",
    "PE", "PN", "PF", "PL", "GS", "PT", "PR", "CF", "CZ", "KR", "ZA", "RE", "RU", "RO", "RW", "EH", "BL", "KN",
    "LC", "MF", "VC", "SV", "WS", "AS", "SM", "SN", "RS", "SC", "SL", "SG", "SK", "SI", "SO", "LK", "PM", "US",
    "SZ", "SD", "SR", "SJ", "SH", "SY", "CH", "SE", "TJ", "TH", "TW", "TZ", "TG", "TK", "TO", "TT", "TN", "TR",
    "TM", "TV", "UG", "UA", "UY", "UZ", "VU", "WF", "VA", "HU", "VE", "GB", "VN", "IT", "TL", "CI", "BV", "CX",
    "IM", "CK", "VI", "VG", "HM", "CC", "MH", "FO", "SB", "ST", "TC", "ZM", "CV", "ZW", "AE",
};

// The array arrives as a plain pointer and has lost its length, so Count must be the array's real
// size. The callers take it with std::size, which means a code added to an array needs no other
// change.
QStringList listOf(const char* const* Codes, size_t Count)
{
    QStringList list;
    // The codes are plain ASCII, so reading them as Latin-1 gives the same characters.
    for (size_t i = 0; i < Count; ++i)
        list << QString::fromLatin1(Codes[i]);
    return list;
}

// Duplicates would collapse and the order is lost, which is why the public lists are kept beside
// the sets.
QSet<QString> setOf(const QStringList& Codes)
{
    return QSet<QString>(Codes.cbegin(), Codes.cend());
}

} // namespace

const QStringList& JpkTaxOfficeCodes()
{
    // The language guarantees that a local static is initialised once, even when threads meet at
    // the first call. The returned reference therefore stays valid, and later calls cost no
    // rebuilding.
    static const QStringList list = listOf(taxOffices, std::size(taxOffices));
    return list;
}

const QStringList& JpkCurrencyCodes()
{
    static const QStringList list = listOf(currencies, std::size(currencies));
    return list;
}

const QStringList& JpkEuCountryCodes()
{
    static const QStringList list = listOf(euCountries, std::size(euCountries));
    return list;
}

const QStringList& JpkCountryCodes()
{
    static const QStringList list = listOf(countries, std::size(countries));
    return list;
}

bool IsJpkTaxOfficeCode(const QString& Code)
{
    // The lookup neither trims nor changes case: "0202" passes, while " 0202" and an empty text do
    // not. A caller with raw input has to clean it first, and must then write the cleaned text,
    // not the raw one.
    static const QSet<QString> set = setOf(JpkTaxOfficeCodes());
    return set.contains(Code);
}

bool IsJpkCurrencyCode(const QString& Code)
{
    static const QSet<QString> set = setOf(JpkCurrencyCodes());
    return set.contains(Code);
}

bool IsJpkEuCountryCode(const QString& Code)
{
    static const QSet<QString> set = setOf(JpkEuCountryCodes());
    return set.contains(Code);
}

bool IsJpkCountryCode(const QString& Code)
{
    static const QSet<QString> set = setOf(JpkCountryCodes());
    return set.contains(Code);
}

QString JpkToken(const QString& Text)
{
    // For example, a text with two blanks in front, a tab between "ul." and "Polna" and a line
    // break at the end becomes "ul. Polna". Text made only of white space becomes empty, so a test
    // for a missing value belongs after this call.
    return Text.simplified();
}

int JpkLength(const QString& Text)
{
    // A character outside the basic plane takes two QChars but one UCS-4 element: "A" followed by
    // an emoji of one code point has size() 3 and length 2 here. Using size() would refuse texts
    // that still fit a length limit.
    return int(Text.toUcs4().size());
}

std::optional<QString> JpkNip(const QString& Text)
{
    // The digits are extracted before the check, and they are also what is returned. A caller
    // should write this result and not its own text, which may still hold separators.
    const QString digits = kel::PolishNipDigits(Text);
    if (!kel::IsValidTaxpayerNip(digits))
        return std::nullopt;
    return digits;
}

bool IsJpkDate(const QDate& Date)
{
    // Both limits belong to the range: 2030-12-31 passes and 2031-01-01 does not. A null or
    // impossible date is refused by isValid before any comparison.
    return Date.isValid() && Date >= JpkFirstDate && Date <= JpkLastDate;
}
