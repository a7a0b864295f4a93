/*
 * Holds a table of barcode symbologies and works in two ways from the entry a caller picks.
 * EnabledParams runs an ordered rule list over the entry's parameters and the caller's values to
 * say which may be edited. DrawBarcode refuses an entry with no library number, lets CheckBarcode
 * judge the characters and length, then hands the code to zint and returns the picture as a
 * QImage. The table and the rules are built once, on first use, and are not changed afterwards.
 * Parameter names tie the parts together: they are looked up in upper case, so values must be
 * keyed that way.
 */
#include "masterdata/goodstools/BarcodeSymbologies.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>

#include <zint.h>

#include <memory>

namespace kel::goodstools {

namespace {

const QStringList kBool{QStringLiteral("False"), QStringLiteral("True")};
const QStringList kDisplayText{QStringLiteral("dtNone"), QStringLiteral("dtBarcode"), QStringLiteral("dtFullEncoded")};
const QStringList kTextPosition{QStringLiteral("tpTopOut"), QStringLiteral("tpTopIn"), QStringLiteral("tpBottomOut"),
                                QStringLiteral("tpBottomIn")};
const QStringList kTextAlignment{QStringLiteral("taLeft"), QStringLiteral("taRight"), QStringLiteral("taCenter"),
                                 QStringLiteral("taJustify"), QStringLiteral("taLeftQuietZone"),
                                 QStringLiteral("taRightQuietZone"), QStringLiteral("taCenterQuietZone"),
                                 QStringLiteral("taJustifyQuietZone"), QStringLiteral("taCustom")};
// The order matters beyond the display: DrawBarcode uses an entry's position here as the index
// into its msiOption table, so a change here needs the same change there.
const QStringList kCheckMethod{QStringLiteral("cmMod10"), QStringLiteral("cmMod11"), QStringLiteral("cmMod1010"),
                               QStringLiteral("cmMod1110"), QStringLiteral("cmMod103")};

// The parameters every symbology has; Barcode's default is the sample.
QList<TBarcodeParam> commonParams(const QString& sample, bool retail)
{
    using K = TParamKind;
    // Defaults are text whatever the kind, and numbers are parsed only when drawing. rules() and
    // DrawBarcode find these parameters by name, and a rule whose name is not found is skipped
    // without a message, so a rename has to be made in all three places. The retail flag changes
    // nothing but the default of TextAlignment.
    return {
        {QStringLiteral("Barcode"), K::Text, sample, {}},
        {QStringLiteral("Module"), K::Integer, QStringLiteral("1"), {}},
        {QStringLiteral("Ratio"), K::Float, QStringLiteral("2.0"), {}},
        {QStringLiteral("Height"), K::Integer, QStringLiteral("90"), {}},
        {QStringLiteral("LeftMargin"), K::Integer, QStringLiteral("5"), {}},
        {QStringLiteral("TopMargin"), K::Integer, QStringLiteral("5"), {}},
        {QStringLiteral("Stretch"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("BarcodeWidth"), K::Integer, QStringLiteral("-5"), {}},
        {QStringLiteral("BarcodeHeight"), K::Integer, QStringLiteral("-5"), {}},
        {QStringLiteral("StretchTextHeight"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("DisplayText"), K::Enumeration, QStringLiteral("dtBarcode"), kDisplayText},
        {QStringLiteral("TextFont"), K::Font, QStringLiteral("Arial,9"), {}},
        {QStringLiteral("ExtraFontSize"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("TextPosition"), K::Enumeration, QStringLiteral("tpBottomOut"), kTextPosition},
        {QStringLiteral("TextAlignment"), K::Enumeration, retail ? QStringLiteral("taCustom") : QStringLiteral("taCenter"),
         kTextAlignment},
        {QStringLiteral("TextCSpacing"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("TextHSpacing"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("TextVSpacing"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("ShowQuietZoneMark"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("LeftQuietZoneSpacing"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("RightQuietZoneSpacing"), K::Integer, QStringLiteral("0"), {}},
        {QStringLiteral("SplitText"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("ShowGuards"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("HideCheckDigitsText"), K::Boolean, QStringLiteral("False"), kBool},
        {QStringLiteral("BarColor"), K::Colour, QStringLiteral("(Default)"), {}},
        {QStringLiteral("SpaceColor"), K::Colour, QStringLiteral("(Default)"), {}},
        {QStringLiteral("Locked"), K::Boolean, QStringLiteral("False"), kBool},
    };
}

// Turns each table row into a TSymbology: the common parameters first, then the extra ones chosen
// by name. The extras are appended, so they come after Locked in the parameter list.
QList<TSymbology> build()
{
    // One row of the table below. A library of 0 keeps the name and its parameters available while
    // supported() answers false, so DrawBarcode refuses it. Several rows share one library number,
    // such as the four EAN rows with BARCODE_EANX, where zint tells the variants apart by the
    // length of the data; a symbology must therefore be identified by its name, not by the number.
    struct TEntry {
        const char* name;
        int library;
        const char* sample;
    };
    // Names and order as the definitions' ids 1..52.
    const TEntry entries[] = {
        {"Codabar", BARCODE_CODABAR, "A12345B"},
        {"Code11", BARCODE_CODE11, "1234567890"},
        {"Code25Industrial", BARCODE_C25IND, "1234567890"},
        {"Code25Invert", 0, "1234567890"},
        {"IATA", BARCODE_C25IATA, "1234567890"},
        {"Code25Interleaved", BARCODE_C25INTER, "1234567890"},
        {"Code25Matrix", BARCODE_C25STANDARD, "1234567890"},
        {"Code25Datalogic", BARCODE_C25LOGIC, "1234567890"},
        {"Coop25", 0, "1234567890"},
        {"Leitcode", BARCODE_DPLEIT, "1234567890123"},
        {"Identcode", BARCODE_DPIDENT, "12345678901"},
        {"ITF-6", 0, "12345"},
        {"ITF-14", BARCODE_ITF14, "1234567890123"},
        {"ITF-16", 0, "123456789012345"},
        {"Code39", BARCODE_CODE39, "1234567890"},
        {"UPU", 0, "1234567890"},
        {"Code39Extension", BARCODE_EXCODE39, "1234567890"},
        {"Code32", BARCODE_CODE32, "12345678"},
        {"PZN", BARCODE_PZN, "123456"},
        {"Code93", BARCODE_CODE93, "1234567890"},
        {"Code93Extension", BARCODE_CODE93, "1234567890"},
        {"Plessey", BARCODE_PLESSEY, "1234567890"},
        {"MSI", BARCODE_MSI_PLESSEY, "1234567890"},
        {"Telepen", BARCODE_TELEPEN, "1234567890"},
        {"PharmacodeOneTrack", BARCODE_PHARMA, "1234"},
        {"PharmacodeTwoTrack", BARCODE_PHARMA_TWO, "1234"},
        {"Upc-A", BARCODE_UPCA, "01234567890"},
        {"Upc-E", BARCODE_UPCE, "123456"},
        {"Upc-E0", BARCODE_UPCE, "0123456"},
        {"Upc-E1", BARCODE_UPCE, "1123456"},
        {"EAN-2", BARCODE_EANX, "12"},
        {"EAN-5", BARCODE_EANX, "12345"},
        {"EAN-13", BARCODE_EANX, "590123412345"},
        {"EAN-8", BARCODE_EANX, "1234567"},
        {"Code-128", BARCODE_CODE128, "1234567890"},
        {"EAN-128", BARCODE_GS1_128, "[10]1234567890"},
        {"Flattermarken", BARCODE_FLAT, "1234567890"},
        {"BC309", 0, "1234567890"},
        {"BC412", BARCODE_BC412, "AQ45670"},
        {"Clocked-35", 0, "1234567890"},
        {"FIM", BARCODE_FIM, "A"},
        {"Patch Code", 0, "1"},
        {"PlaNet", BARCODE_PLANET, "12345678901"},
        {"PostNet", BARCODE_POSTNET, "12345"},
        {"Channel Code", BARCODE_CHANNEL, "123456"},
        {"KIX4S", BARCODE_KIX, "1234567890"},
        {"JapanPost", BARCODE_JAPANPOST, "1234567890"},
        {"RM4SCC", BARCODE_RM4SCC, "1234567890"},
        {"AP4SC", BARCODE_AUSPOST, "12345678"},
        {"CPC Binary", 0, "1234567890"},
        {"PostBar", 0, "1234567890"},
        {"OneCode", BARCODE_USPS_IMAIL, "01234567094987654321"},
    };
    // Compared with the row names by exact case, so the spelling must match the table. These eight
    // get taCustom as the default alignment, the others taCenter.
    const QStringList retail{QStringLiteral("Upc-A"), QStringLiteral("Upc-E"), QStringLiteral("Upc-E0"),
                             QStringLiteral("Upc-E1"), QStringLiteral("EAN-2"), QStringLiteral("EAN-5"),
                             QStringLiteral("EAN-13"), QStringLiteral("EAN-8")};
    QList<TSymbology> list;
    for (const TEntry& e : entries) {
        TSymbology s{QString::fromLatin1(e.name), e.library, {}};
        s.Params = commonParams(QString::fromLatin1(e.sample), retail.contains(s.Name));
        using K = TParamKind;
        // Three symbologies carry check digit settings, and the starting CheckMethod differs:
        // cmMod10 for MSI, cmMod11 for Code11 and cmMod103 for EAN-128. The rule on AutoCheckDigit
        // in rules() names the same three and must be kept in step.
        if (s.Name == QLatin1String("Code11") || s.Name == QLatin1String("MSI") || s.Name == QLatin1String("EAN-128")) {
            const QString method = s.Name == QLatin1String("MSI")     ? QStringLiteral("cmMod10")
                                   : s.Name == QLatin1String("Code11") ? QStringLiteral("cmMod11")
                                                                       : QStringLiteral("cmMod103");
            s.Params << TBarcodeParam{QStringLiteral("AutoCheckDigit"), K::Boolean, QStringLiteral("True"), kBool}
                     << TBarcodeParam{QStringLiteral("CheckStart"), K::Integer, QStringLiteral("0"), {}}
                     << TBarcodeParam{QStringLiteral("CheckLength"), K::Integer, QStringLiteral("-1"), {}}
                     << TBarcodeParam{QStringLiteral("CheckMethod"), K::Enumeration, method, kCheckMethod}
                     << TBarcodeParam{QStringLiteral("Mod11Weighting"), K::Integer, QStringLiteral("7"), {}}
                     << TBarcodeParam{QStringLiteral("NumberCheckDigit"), K::Integer, QStringLiteral("1"), {}};
        }
        if (s.Name == QLatin1String("Plessey"))
            s.Params << TBarcodeParam{QStringLiteral("Bidirectional"), K::Boolean, QStringLiteral("False"), kBool}
                     << TBarcodeParam{QStringLiteral("UKMode"), K::Boolean, QStringLiteral("False"), kBool};
        // The prefix matches both PharmacodeOneTrack and PharmacodeTwoTrack.
        if (s.Name.startsWith(QLatin1String("Pharmacode")))
            s.Params << TBarcodeParam{QStringLiteral("BarColors"), K::ColourList, QStringLiteral("(Default)"), {}};
        list << s;
    }
    return list;
}

// One dependency: when param is enabled and its value is among values, the rule matches, and mode
// says what that does to the dependents. Plain sets them to the outcome either way, DisableOnly
// switches them off on a mismatch and otherwise leaves them alone, EnableOnly switches them on at
// a match and otherwise leaves them alone.
struct TRule {
    QStringList symbologies;  // empty: all
    QString param;
    QStringList values;
    QStringList dependents;
    enum { Plain, DisableOnly, EnableOnly } mode = Plain;
};

const QList<TRule>& rules()
{
    // The order is part of the meaning. EnabledParams applies the rules from first to last on one
    // map, so a later rule sees and may overwrite what an earlier one set. A rule that decides
    // whether a parameter is enabled must stand before the rules that read that parameter.
    static const QList<TRule> list = [] {
        const QStringList six{QStringLiteral("UPC-E"), QStringLiteral("UPC-E0"), QStringLiteral("UPC-E1"),
                              QStringLiteral("UPC-A"), QStringLiteral("EAN-8"), QStringLiteral("EAN-13")};
        const QStringList eight = six + QStringList{QStringLiteral("EAN-2"), QStringLiteral("EAN-5")};
        const QStringList aligned{QStringLiteral("taLeft"), QStringLiteral("taRight"), QStringLiteral("taCenter"),
                                  QStringLiteral("taLeftQuietZone"), QStringLiteral("taRightQuietZone"),
                                  QStringLiteral("taCenterQuietZone")};
        QList<TRule> r;
        r << TRule{{}, QStringLiteral("Stretch"), {QStringLiteral("True")},
                   {QStringLiteral("BarcodeWidth"), QStringLiteral("BarcodeHeight"), QStringLiteral("StretchTextHeight")}};
        // Stands before the rules on TextAlignment, TextPosition and ShowQuietZoneMark because it
        // can disable all three. With dtNone those then count as not matching, and their own
        // dependents stay off.
        r << TRule{{}, QStringLiteral("DisplayText"), {QStringLiteral("dtBarcode"), QStringLiteral("dtFullEncoded")},
                   {QStringLiteral("TextFont"), QStringLiteral("ExtraFontSize"), QStringLiteral("TextPosition"),
                    QStringLiteral("TextAlignment"), QStringLiteral("TextCSpacing"), QStringLiteral("TextHSpacing"),
                    QStringLiteral("TextVSpacing"), QStringLiteral("ShowQuietZoneMark"),
                    QStringLiteral("LeftQuietZoneSpacing"), QStringLiteral("RightQuietZoneSpacing"),
                    QStringLiteral("SplitText"), QStringLiteral("ShowGuards"), QStringLiteral("HideCheckDigitsText")}};
        r << TRule{{}, QStringLiteral("TextAlignment"), aligned,
                   {QStringLiteral("TextCSpacing"), QStringLiteral("TextHSpacing")}};
        // Narrows the rule before it: TextHSpacing stays on only if the text also lies inside the
        // bars. With taCenter and tpBottomOut the previous rule enables it and this one takes it
        // away; with taCenter and tpBottomIn it stays. As a Plain rule it would enable
        // TextHSpacing for taJustify too.
        TRule inside{{}, QStringLiteral("TextPosition"), {QStringLiteral("tpTopIn"), QStringLiteral("tpBottomIn")},
                     {QStringLiteral("TextHSpacing")}};
        inside.mode = TRule::DisableOnly;
        r << inside;
        // Gives TextHSpacing back for the six symbologies under taCustom, whatever the text
        // position, so it has to follow the two rules that switch it off. EAN-13 with its
        // defaults, taCustom and tpBottomOut, ends with TextHSpacing enabled.
        TRule custom{six, QStringLiteral("TextAlignment"), {QStringLiteral("taCustom")}, {QStringLiteral("TextHSpacing")}};
        custom.mode = TRule::EnableOnly;
        r << custom;
        // For these six, taCustom is missing from the values, so choosing it disables
        // TextPosition.
        r << TRule{six, QStringLiteral("TextAlignment"),
                   aligned + QStringList{QStringLiteral("taJustify"), QStringLiteral("taJustifyQuietZone")},
                   {QStringLiteral("TextPosition")}};
        r << TRule{eight, QStringLiteral("TextAlignment"), {QStringLiteral("taCustom")},
                   {QStringLiteral("ExtraFontSize"), QStringLiteral("ShowQuietZoneMark"),
                    QStringLiteral("LeftQuietZoneSpacing"), QStringLiteral("RightQuietZoneSpacing")}};
        // Runs after the taCustom rule, which first decides whether ShowQuietZoneMark itself is
        // enabled. For EAN-13 with taCustom and the mark off, LeftQuietZoneSpacing stays enabled
        // and RightQuietZoneSpacing does not.
        r << TRule{{QStringLiteral("EAN-2"), QStringLiteral("EAN-5"), QStringLiteral("EAN-13")},
                   QStringLiteral("ShowQuietZoneMark"), {QStringLiteral("True")}, {QStringLiteral("RightQuietZoneSpacing")}};
        r << TRule{{QStringLiteral("EAN-8")}, QStringLiteral("ShowQuietZoneMark"), {QStringLiteral("True")},
                   {QStringLiteral("LeftQuietZoneSpacing"), QStringLiteral("RightQuietZoneSpacing")}};
        r << TRule{{QStringLiteral("EAN-128"), QStringLiteral("MSI"), QStringLiteral("Code11")},
                   QStringLiteral("AutoCheckDigit"), {QStringLiteral("True")},
                   {QStringLiteral("CheckStart"), QStringLiteral("CheckLength"), QStringLiteral("CheckMethod"),
                    QStringLiteral("Mod11Weighting"), QStringLiteral("NumberCheckDigit")}};
        // Refines the rule above for MSI alone. With AutoCheckDigit on and cmMod10, Mod11Weighting
        // is first enabled with the other check settings and then disabled here. With
        // AutoCheckDigit off, CheckMethod is already disabled, so this rule cannot match.
        r << TRule{{QStringLiteral("MSI")}, QStringLiteral("CheckMethod"),
                   {QStringLiteral("cmMod11"), QStringLiteral("cmMod1110")}, {QStringLiteral("Mod11Weighting")}};
        r << TRule{{QStringLiteral("Plessey")}, QStringLiteral("Bidirectional"), {QStringLiteral("True")},
                   {QStringLiteral("UKMode")}};
        return r;
    }();
    return list;
}

bool containsIgnoringCase(const QStringList& list, const QString& value)
{
    return list.contains(value, Qt::CaseInsensitive);
}

// Characters a symbology takes; empty: any printable ASCII.
QString charsetOf(const QString& name)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString n = name.toUpper();
    // The caller tests characters with regard to case, so the Codabar letters must be capitals:
    // A12345B passes, a12345b fails at its first character.
    if (n == QLatin1String("CODABAR"))
        return digits + QStringLiteral("-$:/.+ABCD");
    if (n == QLatin1String("CODE11"))
        return digits + QStringLiteral("-");
    if (n == QLatin1String("CODE39"))
        return digits + upper + QStringLiteral("-. $/+%");
    if (n == QLatin1String("PLESSEY"))
        return digits + QStringLiteral("ABCDEF");
    // Works on a copy, because remove() changes the string it is called on and upper is shared by
    // every call.
    if (n == QLatin1String("BC412"))
        return digits + QString(upper).remove(QLatin1Char('O'));
    if (n == QLatin1String("FIM"))
        return QStringLiteral("ABCDE");
    if (n == QLatin1String("KIX4S") || n == QLatin1String("RM4SCC"))
        return digits + upper;
    if (n == QLatin1String("JAPANPOST"))
        return digits + upper + QStringLiteral("-");
    // The square brackets are needed because zint's GS1 input marks application identifiers with
    // them, as in the sample [10]1234567890.
    if (n == QLatin1String("EAN-128"))
        return digits + upper + QStringLiteral("[]()!\"%&'*+,-./:;<=>?_ abcdefghijklmnopqrstuvwxyz");
    static const QStringList any{QStringLiteral("CODE39EXTENSION"), QStringLiteral("CODE93"),
                                 QStringLiteral("CODE93EXTENSION"), QStringLiteral("TELEPEN"), QStringLiteral("CODE-128")};
    // An empty answer means printable ASCII here, not that nothing is accepted. A name without a
    // case of its own falls through to digits only, so a new symbology that takes letters needs an
    // entry.
    if (any.contains(n))
        return {};
    return digits;
}

// Lengths a symbology takes; empty: any from 1.
QList<int> lengthsOf(const QString& name)
{
    const QString n = name.toUpper();
    // Where two neighbouring lengths are given, as 12 and 13 for EAN-13, the shorter is the code
    // without its check digit and the longer the code with it.
    if (n == QLatin1String("EAN-13")) return {12, 13};
    if (n == QLatin1String("EAN-8")) return {7, 8};
    if (n == QLatin1String("EAN-2")) return {1, 2};
    if (n == QLatin1String("EAN-5")) return {1, 2, 3, 4, 5};
    if (n == QLatin1String("UPC-A")) return {11, 12};
    if (n == QLatin1String("UPC-E") || n == QLatin1String("UPC-E0") || n == QLatin1String("UPC-E1")) return {6, 7, 8};
    if (n == QLatin1String("ITF-14")) return {13, 14};
    if (n == QLatin1String("IDENTCODE")) return {11};
    if (n == QLatin1String("LEITCODE")) return {13};
    if (n == QLatin1String("POSTNET")) return {5, 9, 11};
    if (n == QLatin1String("PLANET")) return {11, 13};
    if (n == QLatin1String("ONECODE")) return {20, 25, 29, 31};
    if (n == QLatin1String("AP4SC")) return {8};
    if (n == QLatin1String("FIM")) return {1};
    return {};
}

// Reads a colour value and gives the fallback for empty text, "(Default)" or anything QColor does
// not recognise, so a bad value never stops the drawing. A leading "cl" is dropped first: clRed is
// looked up as Red, while #FF0000 goes through as it is.
QColor colourOf(const QString& text, const QColor& fallback)
{
    if (text.isEmpty() || text.compare(QLatin1String("(Default)"), Qt::CaseInsensitive) == 0)
        return fallback;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        t = t.mid(2);
    const QColor c = QColor::fromString(t);
    return c.isValid() ? c : fallback;
}

}  // namespace

const QList<TSymbology>& Symbologies()
{
    // Built on the first call and never changed, so pointers into it, such as those from
    // FindSymbology, stay valid while the program runs. build() uses the namespace-scope lists
    // above, so a call from another source file's static initialiser could come before they exist.
    static const QList<TSymbology> list = build();
    return list;
}

const TSymbology* FindSymbology(const QString& Name)
{
    // Compares without regard to case and ignores spaces around Name, so " ean-13 " finds EAN-13.
    for (const TSymbology& s : Symbologies())
        if (s.Name.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Starts with every parameter enabled and lets the rules change that. Values is read as given: a
// parameter missing from it counts as empty text, which matches no rule, and its default is not
// filled in. Callers should therefore pass a complete set.
QMap<QString, bool> EnabledParams(const TSymbology& Symbology, const TParamValues& Values)
{
    QMap<QString, bool> enabled;
    for (const TBarcodeParam& p : Symbology.Params)
        enabled.insert(p.Name.toUpper(), true);
    for (const TRule& rule : rules()) {
        if (!rule.symbologies.isEmpty() && !containsIgnoringCase(rule.symbologies, Symbology.Name))
            continue;
        const QString key = rule.param.toUpper();
        if (!enabled.contains(key))
            continue;
        // A disabled parameter never matches, whatever value it still holds. Without that test,
        // EAN-13 with dtNone and taCustom would have ExtraFontSize switched on again by the later
        // taCustom rule.
        const bool matches = enabled.value(key) && containsIgnoringCase(rule.values, Values.value(key));
        for (const QString& d : rule.dependents) {
            const QString dk = d.toUpper();
            // The map must keep to the parameters the symbology has; assigning through operator[]
            // would otherwise add a new key.
            if (!enabled.contains(dk))
                continue;
            if (rule.mode == TRule::Plain)
                enabled[dk] = matches;
            else if (rule.mode == TRule::DisableOnly && !matches)
                enabled[dk] = false;
            else if (rule.mode == TRule::EnableOnly && matches)
                enabled[dk] = true;
        }
    }
    return enabled;
}

QString EscapeBarcodeText(const QString& Text)
{
    QString out;
    for (QChar ch : Text) {
        const ushort code = ch.unicode();
        if (ch == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (code < 32 || code > 127)
            out += QLatin1Char('%') + QString::number(code, 16).toUpper().rightJustified(code > 0xFF ? 4 : 2, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

QString DecodeBarcodeText(const QString& Text)
{
    QString out;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // The doubled sign is tested before the hexadecimal form, so %%41 gives the text %41 and
        // not a percent sign followed by A.
        if (Text[i] == QLatin1Char('%') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Needs two characters after the sign: %41 gives A. A sign too near the end, as in 100%,
        // or one followed by something that is not a number, as in %ZZ, is copied unchanged by the
        // last line of the loop.
        if (Text[i] == QLatin1Char('%') && i + 2 < Text.size()) {
            bool ok = false;
            const int code = Text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += Text[i];
    }
    return out;
}

// Characters are checked before the length, so 12A under EAN-13 is reported for its third
// character and not for being too short. Positions in the message count from 1.
std::optional<QString> CheckBarcode(const TSymbology& Symbology, const QString& Code)
{
    const QString charset = charsetOf(Symbology.Name);
    for (qsizetype i = 0; i < Code.size(); ++i) {
        const QChar ch = Code[i];
        const bool ok = charset.isEmpty() ? (ch.unicode() >= 32 && ch.unicode() <= 126) : charset.contains(ch);
        // The escaped character has to be the last arg(). Its text may itself look like a
        // placeholder, as %1F does for code 31, and a further arg() would replace it.
        if (!ok)
            return QStringLiteral("Nieprawidłowy znak(%1): %2").arg(i + 1).arg(EscapeBarcodeText(QString(ch)));
    }
    const QList<int> lengths = lengthsOf(Symbology.Name);
    // An empty code is refused even where lengthsOf sets no limit.
    if (Code.isEmpty() || (!lengths.isEmpty() && !lengths.contains(static_cast<int>(Code.size()))))
        return QStringLiteral("Nieprawidłowa długość kodu kreskowego: %1").arg(Code.size());
    return std::nullopt;
}

// Error is written only on failure and not cleared on success, so the returned image, null or not,
// tells the outcome.
QImage DrawBarcode(const TSymbology& Symbology, const TParamValues& Values, const QString& Code, QString& Error)
{
    if (!Symbology.supported()) {
        Error = QStringLiteral("Kod „%1” nie jest obsługiwany.").arg(Symbology.Name);
        return {};
    }
    if (const auto bad = CheckBarcode(Symbology, Code)) {
        Error = *bad;
        return {};
    }
    // The deleter frees the symbol, together with the bitmap zint allocates in it, on every return
    // below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    const auto value = [&](const char* name) { return Values.value(QString::fromLatin1(name).toUpper()); };
    // A missing or unreadable value parses as 0 and is raised to the lower bound. Module must not
    // be 0, as the height is divided by it.
    const int module = std::clamp(value("Module").toInt(), 1, 20);
    const int height = std::clamp(value("Height").toInt(), 10, 2000);
    symbol->symbology = Symbology.Library;
    symbol->input_mode = UNICODE_MODE;
    // The raster's X-dimension is twice the scale in pixels; below scale 1
    // the library leaves the text out, so a module is two pixels.
    symbol->scale = static_cast<float>(module);
    // Zint counts the height in X-dimensions, so pixels are divided by the pixels per module: 90
    // with Module 3 gives 90 / 6 = 15, which is 90 pixels again at 6 pixels each.
    symbol->height = static_cast<float>(height) / (2.0f * module);
    symbol->show_hrt = value("DisplayText").compare(QLatin1String("dtNone"), Qt::CaseInsensitive) != 0;
    if (Symbology.Name == QLatin1String("MSI")) {
        const bool check = value("AutoCheckDigit").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        const int method = kCheckMethod.indexOf(value("CheckMethod"));
        // Maps positions in kCheckMethod to zint's MSI options, where 1 is mod 10, 2 is mod 10
        // twice, 3 is mod 11 and 4 is mod 11 then mod 10. So cmMod1010, at position 2, gives 2. An
        // unknown method has index -1 and is treated as the first entry.
        static const int msiOption[] = {1, 3, 2, 4, 1};
        symbol->option_2 = check ? msiOption[std::max(0, method)] : 0;
    } else if (Symbology.Name == QLatin1String("Code11")) {
        // For Code 11 zint takes 1 as one check digit and 2 as none; leaving 0 would give two.
        symbol->option_2 = value("AutoCheckDigit").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : 2;
    }
    const QColor bars = colourOf(value("BarColor"), Qt::black);
    const QColor space = colourOf(value("SpaceColor"), Qt::white);
    // QColor names look like #rrggbb, while zint's colour fields are filled with the six digits
    // alone, so the first character is cut off.
    qstrncpy(symbol->fgcolour, bars.name().mid(1).toLatin1().constData(), sizeof symbol->fgcolour);
    qstrncpy(symbol->bgcolour, space.name().mid(1).toLatin1().constData(), sizeof symbol->bgcolour);
    const QByteArray data = Code.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                  static_cast<int>(data.size()), 0);
    // Results below ZINT_ERROR are warnings and the symbol is still drawn. The message is copied
    // into Error before the symbol that owns it is freed.
    if (result >= ZINT_ERROR || !symbol->bitmap) {
        Error = QString::fromUtf8(symbol->errtxt);
        return {};
    }
    // Zint packs three bytes per pixel with no padding between rows. The row length must be given,
    // since QImage otherwise expects rows aligned to four bytes and the picture would come out
    // skewed.
    const QImage bitmap(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, symbol->bitmap_width * 3,
                        QImage::Format_RGB888);
    // The QImage above only borrows zint's buffer, which goes away with symbol on return, so a
    // deep copy is handed out.
    return bitmap.copy();
}

}  // namespace kel::goodstools
