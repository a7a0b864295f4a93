// Every shipped template loads, is named by a contract row, and holds
// what its routine touches; the shared fragments print their blocks.

#include "tests/reports/templates/TemplateContract.h"

#include "platform/report/ReportPrepare.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

using namespace kel::report;

namespace kel::test {

// Holds the list that the contract files fill during static initialisation and runs three tests
// over the templates. The first compares the shipped files with the rows in both directions, and
// the second loads the template of each row and looks up what the row names. The third needs no
// rows: it prepares a small template made of the shared fragments and inspects the printed text.
// Failures are mostly reported without stopping, so one run shows as many broken templates as
// possible.
std::vector<TemplateContract>& TemplateContracts()
{
    // A static inside the function is constructed on first use. The row objects live in other
    // source files, whose initialisation order is not fixed, so a namespace-scope vector might be
    // used before it exists.
    static std::vector<TemplateContract> rows;
    return rows;
}

namespace {

// The shipped templates, by file name; the shared fragments (in
// subfolders) are no templates of their own.
QStringList shippedTemplates()
{
    QStringList out;
    QDir dir(ReportTemplatesFolder());
    // The listing does not descend into subfolders, which is what keeps the shared fragments out.
    // It gives bare file names sorted by name, and an empty list if the folder cannot be read.
    for (const QString& f : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        out << f;
    return out;
}

std::unique_ptr<Report> loadShipped(const QString& name, QString& error)
{
    ReportError e;
    auto r = Report::load(ReportTemplatePath(name), &e);
    // The error text is written only on failure; the caller tells the outcome from the null
    // pointer.
    if (!r)
        error = e.text();
    return r;
}

// "Page/Name" or "Name" (on "Strona").
QPair<QString, QString> pageAndName(const QString& entry)
{
    const int slash = entry.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("Strona"), entry};
    // "Strona1/MEM_DATA" gives "Strona1" and "MEM_DATA".
    return {entry.left(slash), entry.mid(slash + 1)};
}

bool readsDataset(const Report& R, const QString& dataset)
{
    // The dot and quote end the dataset name, so looking for frZaliczka is not satisfied by a memo
    // that reads frZaliczkaSuma."...".
    const QString field = dataset + QStringLiteral(".\"");
    for (const auto& page : R.pages())
        for (const auto& band : page->bands()) {
            // A band bound to the dataset must match the whole name, though not its case.
            if (band->dataset().compare(dataset, Qt::CaseInsensitive) == 0)
                return true;
            // The kind is tested before the cast, because static_cast does no check of its own.
            // This branch serves datasets without a band, such as a document head.
            for (const auto& object : band->objects())
                if (object->kind() == ObjectKind::Memo &&
                    static_cast<const Memo&>(*object).text().contains(field, Qt::CaseInsensitive))
                    return true;
        }
    return false;
}

} // namespace

TEST(TemplateContracts, EveryShippedTemplateLoadsAndIsNamedByARow)
{
    const QStringList shipped = shippedTemplates();
    QSet<QString> named;
    // Rows say "WZ.fr3" while the folder lists .xml files, so both sides are compared by the
    // shipped file name.
    for (const TemplateContract& c : TemplateContracts())
        named.insert(ReportTemplateFileName(c.Template));
    for (const QString& file : shipped) {
        QString error;
        EXPECT_TRUE(loadShipped(file, error)) << error.toStdString();
        EXPECT_TRUE(named.contains(file)) << file.toStdString() << " has no contract row";
    }
    // The reverse direction catches a row left behind after its template was renamed or deleted.
    for (const TemplateContract& c : TemplateContracts())
        EXPECT_TRUE(shipped.contains(ReportTemplateFileName(c.Template)))
            << c.Template.toStdString() << " is named by a row but not shipped";
}

TEST(TemplateContracts, EveryTemplateHoldsWhatItsRoutineTouches)
{
    for (const TemplateContract& c : TemplateContracts()) {
        // Adds the template's name to each failure in this pass of the loop, since the messages
        // below name only the missing part.
        SCOPED_TRACE(c.Template.toStdString());
        QString error;
        auto R = loadShipped(c.Template, error);
        if (!R) {
            // A template that does not load is recorded and skipped, so the remaining rows are
            // still checked.
            ADD_FAILURE() << error.toStdString();
            continue;
        }
        for (const QString& p : c.Pages)
            EXPECT_TRUE(R->findPage(p)) << "page " << p.toStdString();
        for (const QString& b : c.Bands) {
            // "footer:SumaTowarow" splits into the kind "footer" and the name "SumaTowarow".
            const QString kindName = b.section(QLatin1Char(':'), 0, 0);
            const QString name = b.section(QLatin1Char(':'), 1);
            BandKind kind;
            // An unknown kind is a mistake in the row, not in the template. It ends the whole
            // test, because findBand would have no valid kind to search for.
            ASSERT_TRUE(BandKindFromName(kindName, kind)) << "row names the band kind " << kindName.toStdString();
            EXPECT_TRUE(R->findBand(name, kind)) << "band " << b.toStdString();
        }
        for (const QString& m : c.Memos) {
            const auto [page, name] = pageAndName(m);
            EXPECT_TRUE(R->findMemo(R->findPage(page), name)) << "memo " << m.toStdString();
        }
        for (const QString& p : c.Pictures) {
            const auto [page, name] = pageAndName(p);
            EXPECT_TRUE(R->findPicture(R->findPage(page), name)) << "picture " << p.toStdString();
        }
        for (const QString& d : c.Datasets)
            EXPECT_TRUE(readsDataset(*R, d)) << "dataset " << d.toStdString();
        for (const QString& v : c.Variables)
            EXPECT_TRUE(R->hasVariable(v)) << "variable " << v.toStdString();
    }
}

TEST(TemplateContracts, TheSharedFragmentsPrintTheirBlocks)
{
    // A template as the shipped ones use the fragments, placed in the
    // templates folder so that the includes resolve as theirs do.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Próba" units="mm">
  <variable name="ETYKIETA_SPRZEDAWCA">Wydający</variable>
  <variable name="SPRZEDAWCA"></variable>
  <variable name="ETYKIETA_NABYWCA">Odbiorca</variable>
  <variable name="NABYWCA"></variable>
  <variable name="PODPIS_LEWY">Wydał</variable>
  <variable name="PODPIS_PRAWY">Odebrał</variable>
  <page name="Strona">
    <masterData name="Strony" height="30">
      <include file="wspolne/sprzedawca.xml"/>
      <include file="wspolne/nabywca.xml"/>
    </masterData>
    <masterData name="Podpisy" height="18">
      <include file="wspolne/podpisy.xml"/>
    </masterData>
    <include file="wspolne/stopka.xml"/>
  </page>
</report>
)";
    ReportError error;
    auto R = Report::fromXml(xml, QDir(ReportTemplatesFolder()).filePath(QStringLiteral("Proba.xml")), &error);
    ASSERT_TRUE(R) << error.text().toStdString();
    // The values carry line breaks and square brackets on purpose: the breaks must appear as
    // separate lines, and "[Pod Dębem]" must come out as plain text instead of being evaluated as
    // an expression.
    R->setVariable(QStringLiteral("SPRZEDAWCA"), QStringLiteral("Hurtownia Żółw Sp. z o.o.\r\nul. Łąkowa 1\r\n90-001 Łódź"));
    R->setVariable(QStringLiteral("NABYWCA"), QStringLiteral("Sklep [Pod Dębem]\r\nul. Źródlana 2"));
    PreparedReport pages;
    ASSERT_TRUE(PrepareReport(*R, pages, &error)) << error.text().toStdString();
    const QString dump = DumpReport(pages);
    // The dump writes a line break as a backslash and n, hence the doubled backslashes. Quotes in
    // an expected string pin the start or end of a printed text: "\nWydał" must be the last line
    // of its block.
    for (const QString& expected :
         {QStringLiteral("\"Wydający\""), QStringLiteral("Hurtownia Żółw Sp. z o.o.\\nul. Łąkowa 1\\n90-001 Łódź"),
          QStringLiteral("\"Odbiorca\""), QStringLiteral("Sklep [Pod Dębem]"), QStringLiteral("\\nWydał\""),
          QStringLiteral("\\nOdebrał\""), QStringLiteral("\"Strona 1 z 1\""), QStringLiteral("Wydruk z programu Kel")})
        EXPECT_TRUE(dump.contains(expected)) << expected.toStdString() << "\n" << dump.toStdString();

    // A template that forgets a fragment's variable fails when prepared,
    // naming it: the contract rows list those variables for that reason.
    auto bad = Report::fromXml(QByteArray(xml).replace("<variable name=\"NABYWCA\"></variable>", ""),
                               QDir(ReportTemplatesFolder()).filePath(QStringLiteral("Proba.xml")), &error);
    // Loading still succeeds without the variable; only preparing the report brings the gap to
    // light.
    ASSERT_TRUE(bad);
    PreparedReport none;
    EXPECT_FALSE(PrepareReport(*bad, none, &error));
    EXPECT_TRUE(error.message.contains(QStringLiteral("NABYWCA"), Qt::CaseInsensitive)) << error.text().toStdString();
}

} // namespace kel::test
