/*
 * Composes fixed-width printer lines and sends them to a raw print queue. PlaceItems is the base
 * of the layout: Cell, RightCell and the number and date helpers make the texts it positions.
 * TRawTextJob then takes the finished lines, turns them into bytes with PrinterBytes and writes
 * them in order. After the first failed write the job ignores further lines, so callers can write
 * everything and look at the result of Finish alone.
 */
#include "reports/rawtext/RawTextLayout.h"

#include "core/MirtDM.h"
#include "core/MirtUtils.h"
#include "platform/base/CodePage.h"
#include "platform/base/NumberFormat.h"
#include "platform/rawprint/RAWPrinter.h"
#include "platform/report/ReportRender.h"
#include "ui/MirtDialog.h"

#include <QPrinter>

namespace kel::rawtext {

// Builds the text from character codes one by one, so the zero in Master0 is kept; a plain C
// string would end there.
static QString esc(std::initializer_list<int> Bytes)
{
    QString s;
    for (int b : Bytes)
        s.append(QChar(b));
    return s;
}

// These are filled while the program starts up, so static initialisers in other source files must
// not rely on them.
const QString BoldOn = esc({0x1B, 0x45});
const QString BoldOff = esc({0x1B, 0x46});
const QString Master0 = esc({0x1B, 0x21, 0x00});
const QString Master4 = esc({0x1B, 0x21, 0x04});
const QString Master5 = esc({0x1B, 0x21, 0x05});
const QString Master8 = esc({0x1B, 0x21, 0x08});
const QString FormFeed = esc({0x0C});

// Items must come in ascending column order, because each insert moves everything behind it to the
// right. A column outside the line is clamped to its start or end. The line begins with 145 blanks
// and can only grow, so up to that width the result has exactly Width characters, trailing blanks
// included. Control is added after the cut and takes none of them.
QString PlaceItems(const QString& Control, int Width, const QList<Item>& Items)
{
    QString line(LineRoom, QLatin1Char(' '));
    for (const Item& item : Items) {
        const int at = qBound(0, item.Column - 1, int(line.size()));
        line.insert(at, item.Text);
    }
    return Control + line.left(Width);
}

QString PlaceItems(const QString& Control, int Width, std::initializer_list<Item> Items)
{
    return PlaceItems(Control, Width, QList<Item>(Items));
}

// A short value is not padded; the blanks of the line fill the cell. The bar makes the cell one
// column wider than Width.
QString Cell(const QString& Value, int Width) { return QLatin1Char('|') + Value.left(Width); }

QString RightCell(const QString& Value, int Width) { return QLatin1Char('|') + PadLeftStr(Value, Width); }

static bool breaksAfter(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('\t'); }

// Break characters stay at the end of the line they close, so no text is lost. At width 5, "ab cd
// efg" gives "ab ", "cd " and "efg", while "abcde f" gives "abcde " and "f", the first one column
// over. Empty text gives no lines at all, but an empty row inside the text is kept.
QStringList WrapLines(const QString& Text, int Width)
{
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    if (text.isEmpty())
        return out;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (rest.size() > Width) {
            // The last break that keeps the line within Width; without one
            // the word runs on to its own end.
            int cut = -1;
            for (int i = Width - 1; i >= 0; --i)
                if (breaksAfter(rest.at(i))) {
                    cut = i + 1;
                    break;
                }
            // cut is at least 1 whenever it is set, so rest shrinks on each pass. With no break
            // left in the text the loop ends and the remainder goes out whole.
            if (cut < 0) {
                for (int i = Width; i < rest.size(); ++i)
                    if (breaksAfter(rest.at(i))) {
                        cut = i + 1;
                        break;
                    }
                if (cut < 0)
                    break;
            }
            out << rest.left(cut);
            rest = rest.mid(cut);
        }
        out << rest;
    }
    return out;
}

QString AsciiUpper(const QString& Text)
{
    QString s = Text;
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

// The shorter side is filled up with empty texts. A left text of at most 59 characters leaves
// column 60 blank before the right one at 61.
QStringList SideBySide(const QString& Control, int Width, const QStringList& Left, const QStringList& Right,
                       int RightColumn)
{
    QStringList out;
    const qsizetype n = qMax(Left.size(), Right.size());
    for (qsizetype i = 0; i < n; ++i)
        out << PlaceItems(Control, Width,
                          {{1, i < Left.size() ? Left.at(i) : QString()},
                           {RightColumn, i < Right.size() ? Right.at(i) : QString()}});
    return out;
}

// Normalizing drops trailing zeros first, so 2.50 prints as "2,5".
QString PlainNumber(const Decimal& Value)
{
    return Value.normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Fixed2(const Decimal& Value) { return FormatNumber(Value, u"#0.00"); }
QString Grouped2(const Decimal& Value) { return FormatNumber(Value, u",#0.00"); }
QString Fixed3(const Decimal& Value) { return FormatNumber(Value, u"#0.000"); }

Decimal ToDecimal(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull())
        return {};
    // A value that already holds a Decimal is taken as it is, without a detour through text.
    if (Value.canConvert<Decimal>() && Value.metaType() == QMetaType::fromType<Decimal>())
        return Value.value<Decimal>();
    if (auto d = Decimal::parse(Value.toString().trimmed()))
        return *d;
    return {};
}

// Other types are read from their first ten characters, so "2024-03-05T10:00" gives 5 March 2024.
// Unreadable text gives an invalid date, which the callers turn into an empty string.
static QDate dateOf(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull())
        return {};
    if (Value.metaType() == QMetaType::fromType<QDateTime>())
        return Value.toDateTime().date();
    if (Value.metaType() == QMetaType::fromType<QDate>())
        return Value.toDate();
    return QDate::fromString(Value.toString().left(10), Qt::ISODate);
}

QString ShortDate(const QVariant& Value)
{
    const QDate d = dateOf(Value);
    return d.isValid() ? ShortDateText(d) : QString();
}

QString IsoDate(const QVariant& Value)
{
    const QDate d = dateOf(Value);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QByteArray PrinterBytes(const QString& Line)
{
    // The no-break space between thousands goes to the printer as a blank:
    // the text is laid out in fixed columns that never wrap, and the code
    // table of a dot-matrix printer may hold a letter at 0xA0.
    return ToCp1250Lossy(QString(Line).replace(kThousandsSeparator, QLatin1Char(' ')));
}

QString ChosenPrinterName()
{
    const QPrinter& p = kel::report::ReportPrinter();
    // A printer set to write a file, such as a PDF, has no queue for raw bytes, so the default
    // queue is used.
    if (p.outputFormat() != QPrinter::NativeFormat)
        return {};
    return p.printerName();
}

// ---- the job

TRawTextJob::TRawTextJob(const QString& Title, QWidget* Parent, kel::rawprint::TRAWPrinter* Printer)
    : m_printer(Printer ? Printer : (DM ? DM->RAWPrinter : nullptr))
    , m_parent(Parent)
{
    // Without a printer m_ok stays false: lines are ignored and Finish reports the error.
    if (!m_printer)
        return;
    m_printer->DocumentTitle = Title;
    // Every job asks anew: the printer chosen for this print, or the
    // default queue as it is now.
    m_printer->PrinterName = ChosenPrinterName();
    m_ok = m_printer->BeginDoc();
}

TRawTextJob::~TRawTextJob()
{
    // Finish sets m_done and does its own abort, so a finished job is not aborted again here.
    if (m_printer && !m_done)
        m_printer->Abort();
}

void TRawTextJob::Line(const QString& Text)
{
    // This test also guards the pointer, since m_ok is never true without a printer.
    if (!m_ok)
        return;
    if (Text == FormFeed ? !m_printer->NewPage() : !m_printer->WriteLine(PrinterBytes(Text)))
        m_ok = false;
}

void TRawTextJob::Lines(const QStringList& Texts)
{
    for (const QString& t : Texts)
        Line(t);
}

bool TRawTextJob::Finish()
{
    // A second call returns the first result and shows no second error box.
    if (m_done)
        return m_ok;
    m_done = true;
    // The last page is ejected before the job is closed, and a failure at either step leads to the
    // abort below.
    if (m_ok && !m_printer->NewPage())
        m_ok = false;
    if (m_ok && !m_printer->EndDoc())
        m_ok = false;
    if (!m_ok) {
        if (m_printer)
            m_printer->Abort();
        ShowError(QStringLiteral("Nie udało się wydrukować dokumentu na drukarce „%1”.")
                      .arg(m_printer ? m_printer->PrinterName : QString()),
                  m_parent);
    }
    return m_ok;
}

} // namespace kel::rawtext
