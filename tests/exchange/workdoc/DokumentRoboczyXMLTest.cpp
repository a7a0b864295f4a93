// The work-document binding and its value texts, without a database.
#include "exchange/workdoc/DokumentRoboczyXML.h"
#include "exchange/workdoc/WorkDocumentValues.h"

#include "core/KelException.h"
#include "platform/base/Decimal.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using kel::Decimal;
using kel::xml::XmlConversionError;
using kel::xml::XmlError;

namespace {

// Wraps a body in the declaration and CRLF line ends that the writer produces. The same helper
// makes both the expected output and the input for the parser, so a change in the writer's framing
// has to be made here too.
QByteArray file(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\r\n" + body + "\r\n";
}

// Goes through the whole document, not just the root element, so the declaration and the closing
// line break are part of each comparison.
QString text(const TXMLWORK_DOCUMENT& root)
{
    return QString::fromUtf8(root.Document().ToBytes());
}

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

// The output is compared as one text, which fixes the order of the elements, the order NAME, TYPE,
// VALUE of the attributes, and the short form of empty elements.
TEST(DokumentRoboczyXML, WriterPutsNameKindSubtypeFieldsAndOneList)
{
    TWorkDocumentContent c;
    c.Name = QStringLiteral("Oferta.ZEZ");
    c.Kind = 11;
    c.Subtype = 2;
    // The line break has to come out as a character reference, because an XML parser turns a raw
    // line break inside an attribute into a space and the remark would lose its lines.
    c.Header = {{QStringLiteral("id"), QStringLiteral("57"), QStringLiteral("Integer")},
                {QStringLiteral("uwagi"), QStringLiteral("a\nb \"c\" <d>"), QStringLiteral("String")}};
    // The second item has no fields. It is still written, as a bare ITEM without ITEM_FIELDS, so
    // the number and positions of the items survive.
    c.Items = {{{QStringLiteral("ilosc"), QStringLiteral("2.5"), QStringLiteral("Float")}}, {}};
    EXPECT_EQ(text(BuildWORK_DOCUMENT(c)),
              text(file("<WORK_DOCUMENT><DOCUMENT_NAME>Oferta.ZEZ</DOCUMENT_NAME><DOCUMENT_TYPE>11</DOCUMENT_TYPE>"
                   "<DOCUMENT_SUBTYPE>2</DOCUMENT_SUBTYPE><DOCUMENT_FIELDS>"
                   "<DOCUMENT_FIELD NAME=\"id\" TYPE=\"Integer\" VALUE=\"57\"/>"
                   "<DOCUMENT_FIELD NAME=\"uwagi\" TYPE=\"String\" VALUE=\"a&#10;b &quot;c&quot; &lt;d&gt;\"/>"
                   "</DOCUMENT_FIELDS><LISTS><LIST><ITEMS><ITEM><ITEM_FIELDS>"
                   "<ITEM_FIELD NAME=\"ilosc\" TYPE=\"Float\" VALUE=\"2.5\"/></ITEM_FIELDS></ITEM><ITEM/></ITEMS>"
                   "</LIST></LISTS></WORK_DOCUMENT>")));

    // Without fields and lines: no DOCUMENT_FIELDS, an empty LIST.
    TWorkDocumentContent empty;
    // Only the kind is set. The expected text therefore also shows that a fresh content has
    // subtype 0 and that an empty name still gets its DOCUMENT_NAME element.
    empty.Kind = 7;
    EXPECT_EQ(text(BuildWORK_DOCUMENT(empty)),
              text(file("<WORK_DOCUMENT><DOCUMENT_NAME/><DOCUMENT_TYPE>7</DOCUMENT_TYPE>"
                   "<DOCUMENT_SUBTYPE>0</DOCUMENT_SUBTYPE><LISTS><LIST/></LISTS></WORK_DOCUMENT>")));
}

TEST(DokumentRoboczyXML, ReadingGivesBackWhatWasWrittenLineBreaksIncluded)
{
    TWorkDocumentContent c;
    c.Name = QStringLiteral("x.FS");
    c.Kind = 3;
    // The value mixes CR LF, a tab and Polish letters, which an attribute keeps only when the
    // white space is escaped. The second field has no value at all but must keep its type.
    c.Header = {{QStringLiteral("uwagi"), QStringLiteral("pierwsza\r\ndruga\tzażółć"), QStringLiteral("String")},
                {QStringLiteral("x_firma"), QString(), QStringLiteral("Integer")}};
    c.Items = {{{QStringLiteral("lp"), QStringLiteral("1"), QStringLiteral("Integer")}},
               {{QStringLiteral("lp"), QStringLiteral("2"), QStringLiteral("Integer")}}};
    const QByteArray bytes = BuildWORK_DOCUMENT(c).Document().ToBytes();
    const TWorkDocumentContent r = ReadWORK_DOCUMENT(ParseWORK_DOCUMENT(bytes));
    EXPECT_EQ(r.Name, c.Name);
    EXPECT_EQ(r.Kind, 3);
    // Never set above: the default 0 was written to the file and read from it.
    EXPECT_EQ(r.Subtype, 0);
    ASSERT_EQ(r.Header.size(), 2);
    EXPECT_EQ(r.Header[0].Value, c.Header[0].Value);
    // QString compares null and empty as equal, so this accepts either of them for a field written
    // without a value.
    EXPECT_EQ(r.Header[1].Value, QString());
    EXPECT_EQ(r.Header[1].Type, QStringLiteral("Integer"));
    ASSERT_EQ(r.Items.size(), 2);
    EXPECT_EQ(r.Items[1][0].Value, QStringLiteral("2"));
}

// The numbers are cut to one byte, not refused: 259 is 256 + 3 and reads as 3, and 514 is 2 * 256
// + 2 and reads as 2. The spaces around 514 do no harm.
TEST(DokumentRoboczyXML, KindAndSubtypeKeepTheirLowByteAndMissingOnesReadZero)
{
    const TXMLWORK_DOCUMENT wide = ParseWORK_DOCUMENT(
        file("<WORK_DOCUMENT><DOCUMENT_TYPE>259</DOCUMENT_TYPE><DOCUMENT_SUBTYPE> 514 </DOCUMENT_SUBTYPE></WORK_DOCUMENT>"));
    // The cut is already made in the binding's own getter, before ReadWORK_DOCUMENT comes into
    // play.
    EXPECT_EQ(wide.DOCUMENT_TYPE(), 3);
    EXPECT_EQ(ReadWORK_DOCUMENT(wide).Subtype, 2);

    // Both numbers and the header are missing, and LISTS holds no LIST. The text comparison at the
    // end would show any element that reading had created on the way.
    const QByteArray bare = file("<WORK_DOCUMENT><LISTS/></WORK_DOCUMENT>");
    const TXMLWORK_DOCUMENT root = ParseWORK_DOCUMENT(bare);
    const TWorkDocumentContent r = ReadWORK_DOCUMENT(root);
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.Subtype, 0);
    EXPECT_TRUE(r.Header.isEmpty());
    EXPECT_TRUE(r.Items.isEmpty());
    // Reading added nothing to the file in memory.
    EXPECT_EQ(text(root), text(bare));
}

// The items of all lists end up in one flat sequence: two from the first LIST, none from the empty
// one, one from the third. A field without a TYPE attribute is accepted as well.
TEST(DokumentRoboczyXML, ItemsOfEveryListAreReadInOrder)
{
    const TWorkDocumentContent r = ReadWORK_DOCUMENT(ParseWORK_DOCUMENT(file(
        "<WORK_DOCUMENT><DOCUMENT_TYPE>3</DOCUMENT_TYPE><DOCUMENT_SUBTYPE>0</DOCUMENT_SUBTYPE><LISTS>"
        "<LIST NAME=\"a\"><ITEMS><ITEM><ITEM_FIELDS><ITEM_FIELD NAME=\"lp\" VALUE=\"1\" TYPE=\"Integer\"/>"
        "</ITEM_FIELDS></ITEM><ITEM><ITEM_FIELDS><ITEM_FIELD NAME=\"lp\" VALUE=\"2\"/></ITEM_FIELDS></ITEM></ITEMS></LIST>"
        "<LIST/>"
        "<LIST><ITEMS><ITEM><ITEM_FIELDS><ITEM_FIELD NAME=\"lp\" VALUE=\"3\"/></ITEM_FIELDS></ITEM></ITEMS></LIST>"
        "</LISTS></WORK_DOCUMENT>")));
    ASSERT_EQ(r.Items.size(), 3);
    // value(0) gives an empty field when an item has none, so a lost field shows as a failed
    // comparison and not as an access out of range.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Items[i].value(0).Value, QString::number(i + 1));
}

// Refusal comes at two stages. A foreign root, malformed XML and a missing file fail while the
// document is opened; a kind that is not a number fails only when the content is read.
TEST(DokumentRoboczyXML, OtherRootsBrokenFilesAndNonNumericKindsAreRefused)
{
    EXPECT_THROW(ParseWORK_DOCUMENT(file("<DOKUMENT><DOCUMENT_TYPE>3</DOCUMENT_TYPE></DOKUMENT>")), XmlError);
    EXPECT_THROW(ParseWORK_DOCUMENT(file("<WORK_DOCUMENT><DOCUMENT_TYPE>3</WORK_DOCUMENT>")), XmlError);
    EXPECT_THROW(GetWORK_DOCUMENT(QStringLiteral("/nonexistent/folder/x.FS")), XmlError);
    // Parsed outside the expectation, since this step has to succeed: "FS" is well-formed XML and
    // only its conversion to a number fails.
    const TXMLWORK_DOCUMENT bad =
        ParseWORK_DOCUMENT(file("<WORK_DOCUMENT><DOCUMENT_TYPE>FS</DOCUMENT_TYPE></WORK_DOCUMENT>"));
    EXPECT_THROW(ReadWORK_DOCUMENT(bad), XmlConversionError);
}

// The list covers the indexes 0 to 41. Index 42 is the first one past its end and gives the same
// name as index 0 instead of failing.
TEST(WorkDocumentValues, TypeNamesFollowTheFixedListOf42)
{
    EXPECT_EQ(WorkDocumentTypeName(0), QStringLiteral("Unknown"));
    EXPECT_EQ(WorkDocumentTypeName(25), QStringLiteral("LargeInt"));
    EXPECT_EQ(WorkDocumentTypeName(37), QStringLiteral("FMTBcdField"));
    EXPECT_EQ(WorkDocumentTypeName(40), QStringLiteral("SQLTimeStamp"));
    EXPECT_EQ(WorkDocumentTypeName(41), QStringLiteral("String"));
    EXPECT_EQ(WorkDocumentTypeName(42), QStringLiteral("Unknown"));
    // The name is also found from the Qt type of a value. QUuid stands for the types without a
    // name of their own, which fall back to "Unknown".
    const struct {
        QMetaType::Type type;
        const char* name;
    } map[] = {{QMetaType::QString, "String"},   {QMetaType::Short, "SmallInt"}, {QMetaType::Int, "Integer"},
               {QMetaType::LongLong, "LargeInt"}, {QMetaType::Bool, "Boolean"},  {QMetaType::Double, "Float"},
               {QMetaType::QDate, "Date"},        {QMetaType::QTime, "Time"},    {QMetaType::QDateTime, "DateTime"},
               {QMetaType::QByteArray, "Blob"},   {QMetaType::QUuid, "Unknown"}};
    for (const auto& m : map)
        EXPECT_EQ(WorkDocumentTypeNameOf(m.type), QLatin1String(m.name)) << QMetaType(m.type).name();
}

// Under the Polish locale a locale-aware formatter would write 12,3 for 12.3, so any use of the
// default locale in the writer shows up here.
TEST(WorkDocumentValues, ValuesAreWrittenInFixedFormsWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const struct {
        QVariant value;
        // The column's type chooses the form, not the type held by the variant: the string
        // "12.3000" is written as 12.3 for a Double column, while a string column keeps its text
        // with all spaces and line breaks.
        QMetaType::Type type;
        // A date-time at midnight is written as the date alone, and binary data as Base64, so the
        // bytes 01 FF give "Af8=".
        const char* text;
    } cases[] = {
        {QVariant(), QMetaType::Int, ""},
        {QVariant(-1234567), QMetaType::Int, "-1234567"},
        {QVariant(qlonglong(9000000000LL)), QMetaType::LongLong, "9000000000"},
        {QVariant(QStringLiteral("12.3000")), QMetaType::Double, "12.3"},   // numeric text of the server
        {QVariant(QStringLiteral("-0.2300")), QMetaType::Double, "-0.23"},
        {QVariant(QStringLiteral("12.0000")), QMetaType::Double, "12"},
        {QVariant::fromValue(Decimal::fromUnits(1250, 2)), QMetaType::Double, "12.5"},
        {QVariant(0.1), QMetaType::Double, "0.1"},
        {QVariant(true), QMetaType::Bool, "True"},
        {QVariant(false), QMetaType::Bool, "False"},
        {QVariant(QDate(2017, 5, 10)), QMetaType::QDate, "2017-05-10"},
        {QVariant(QDateTime(QDate(2017, 5, 10), QTime(0, 0))), QMetaType::QDateTime, "2017-05-10"},
        {QVariant(QDateTime(QDate(2017, 5, 10), QTime(14, 5))), QMetaType::QDateTime, "2017-05-10 14:05:00"},
        {QVariant(QTime(9, 5, 7)), QMetaType::QTime, "09:05:07"},
        {QVariant(QStringLiteral(" zażółć\n ")), QMetaType::QString, " zażółć\n "},
        {QVariant(QByteArray("\x01\xff", 2)), QMetaType::QByteArray, "Af8="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkDocumentValueText(c.value, c.type), QString::fromUtf8(c.text)) << c.text;
    // The default locale belongs to the whole process, and tests that run later would otherwise
    // inherit the Polish one.
    QLocale::setDefault(QLocale::c());
}

TEST(WorkDocumentValues, ReadingTakesFixedAndPolishRegionalForms)
{
    // With the C locale as default, the decimal comma and the day-first dates can be accepted only
    // because the reader knows these forms itself.
    QLocale::setDefault(QLocale::c());
    const struct {
        const char* text;
        QMetaType::Type type;
        // For a Double column the expected value is a string, not a double: "1 234,50" becomes
        // 123450 units with two places, and "1E-5" one unit with five places. A date alone read as
        // a date-time means midnight.
        QVariant value;
    } cases[] = {
        {"57", QMetaType::Int, QVariant(57)},
        {" -3 ", QMetaType::Short, QVariant(-3)},
        {"9000000000", QMetaType::LongLong, QVariant(qlonglong(9000000000LL))},
        // Numbers become the exact text a numeric column holds.
        {"12.5", QMetaType::Double, QVariant(Decimal::fromUnits(125, 1).toString())},
        {"12,5", QMetaType::Double, QVariant(Decimal::fromUnits(125, 1).toString())},
        {"1 234,50", QMetaType::Double, QVariant(Decimal::fromUnits(123450, 2).toString())},
        {"1E-5", QMetaType::Double, QVariant(Decimal::fromUnits(1, 5).toString())},
        {"True", QMetaType::Bool, QVariant(true)},
        {"false", QMetaType::Bool, QVariant(false)},
        {"-1", QMetaType::Bool, QVariant(true)},
        {"2017-05-10", QMetaType::QDate, QVariant(QDate(2017, 5, 10))},
        {"10.05.2017", QMetaType::QDate, QVariant(QDate(2017, 5, 10))},
        {"10-05-2017", QMetaType::QDate, QVariant(QDate(2017, 5, 10))},
        {"2017-05-10", QMetaType::QDateTime, QVariant(QDateTime(QDate(2017, 5, 10), QTime(0, 0)))},
        {"2017-05-10 14:05:00", QMetaType::QDateTime, QVariant(QDateTime(QDate(2017, 5, 10), QTime(14, 5)))},
        {"10.05.2017 9:05", QMetaType::QDateTime, QVariant(QDateTime(QDate(2017, 5, 10), QTime(9, 5)))},
        {"14:05:00", QMetaType::QTime, QVariant(QTime(14, 5))},
        {"Af8=", QMetaType::QByteArray, QVariant(QByteArray("\x01\xff", 2))},
        {" as typed ", QMetaType::QString, QVariant(QStringLiteral(" as typed "))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkDocumentValueFromText(QString::fromUtf8(c.text), c.type, QStringLiteral("pole")), c.value)
            << c.text;
    }
}

TEST(WorkDocumentValues, TextThatDoesNotFitItsColumnIsRefusedByName)
{
    // Each text fails for its own reason: 3000000000 is above the int limit of 2147483647, 1.5 is
    // not rounded to an integer, 31 February does not exist, and @ is outside the Base64 alphabet.
    const struct {
        const char* text;
        QMetaType::Type type;
    } cases[] = {{"12a", QMetaType::Int},         {"3000000000", QMetaType::Int}, {"1.5", QMetaType::Int},
                 {"abc", QMetaType::Double},      {"tak", QMetaType::Bool},       {"2017-13-01", QMetaType::QDate},
                 {"31.02.2017", QMetaType::QDate}, {"2017-05-10 25:00", QMetaType::QDateTime},
                 {"@@", QMetaType::QByteArray}};
    for (const auto& c : cases) {
        try {
            WorkDocumentValueFromText(QString::fromUtf8(c.text), c.type, QStringLiteral("ilosc"));
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << c.text;
        } catch (const kel::KelException& e) {
            // The message has to quote the text as it was given and name the column passed in,
            // which lets a user find the field in the document.
            EXPECT_EQ(e.message(),
                      QStringLiteral("Nieprawidłowa wartość „%1” pola ilosc w dokumencie roboczym.")
                          .arg(QString::fromUtf8(c.text)));
        }
    }
}
