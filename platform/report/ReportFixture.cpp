/*
 * Fills a report with the data of one run, read from a JSON file. ApplyReportFixture reads and
 * parses the file, then apply checks the top-level keys and hands over variables, datasets,
 * pictures and backgrounds in that order. The converters turn a JSON value into the variant that
 * its declared type asks for. Bad content found below apply is thrown as a Fault, which
 * ApplyReportFixture catches and turns into a ReportError and a false return. Nothing is rolled
 * back, so values set before the fault stay in the report.
 */
#include "platform/report/ReportFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kel::report {

namespace {

// Holds the message alone; the catch in ApplyReportFixture adds the fixture's path. It has no base
// class, so a handler for std::exception would not stop it.
struct Fault {
    QString message;
};

// Being noreturn, it lets the converters below end in a fault() call without a return value after
// it.
[[noreturn]] void fault(const QString& message)
{
    throw Fault{message};
}

QVariant decimalOf(const QJsonValue& v, const QString& where)
{
    // A JSON number has already become a double here. Writing the amount as a text, such as
    // "12.30", takes it straight to Decimal::parse without that step.
    if (v.isDouble())
        return QVariant::fromValue(Decimal::fromDouble(v.toDouble()));
    if (v.isString()) {
        // A text that does not parse falls through to the fault at the end.
        if (auto d = Decimal::parse(v.toString().trimmed()))
            return QVariant::fromValue(*d);
    }
    fault(QStringLiteral("%1: „%2” nie jest kwotą (liczba z kropką dziesiętną)").arg(where, v.toVariant().toString()));
}

QVariant dateOf(const QJsonValue& v, const QString& where)
{
    // A JSON value that is not a string reads as an empty text, gives an invalid date and so ends
    // in the same fault as a badly written one.
    const QDate d = QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
    if (!v.isString() || !d.isValid())
        fault(QStringLiteral("%1: „%2” nie jest datą rrrr-mm-dd").arg(where, v.toVariant().toString()));
    return d;
}

QVariant dateTimeOf(const QJsonValue& v, const QString& where)
{
    // The form with a blank is tried first, then ISO, so both "2017-10-26 08:30:00" and
    // "2017-10-26T08:30:00" are accepted.
    QDateTime d = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!v.isString() || !d.isValid())
        fault(QStringLiteral("%1: „%2” nie jest datą z godziną rrrr-mm-dd gg:mm:ss").arg(where, v.toVariant().toString()));
    return d;
}

QVariant typed(const QJsonValue& v, const QString& type, const QString& where)
{
    // Null means "no value" in a column of whatever type, so it is settled before the type name is
    // looked at.
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (type == QLatin1String("string")) {
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return Decimal::fromDouble(v.toDouble()).toString();
        fault(QStringLiteral("%1: oczekiwano tekstu").arg(where));
    }
    if (type == QLatin1String("decimal"))
        return decimalOf(v, where);
    if (type == QLatin1String("integer")) {
        const QVariant d = decimalOf(v, where);
        // Comparing with the truncated value refuses 3.5 but accepts 3.0. The result stays a
        // Decimal, the number type of the expression language, and does not become an int.
        if (d.value<Decimal>() != d.value<Decimal>().truncate(0))
            fault(QStringLiteral("%1: oczekiwano liczby całkowitej").arg(where));
        return d;
    }
    if (type == QLatin1String("date"))
        return dateOf(v, where);
    if (type == QLatin1String("datetime"))
        return dateTimeOf(v, where);
    if (type == QLatin1String("boolean")) {
        if (!v.isBool())
            fault(QStringLiteral("%1: oczekiwano true albo false").arg(where));
        return v.toBool();
    }
    if (type == QLatin1String("bytes")) {
        if (!v.isString())
            fault(QStringLiteral("%1: oczekiwano danych w base64").arg(where));
        return QByteArray::fromBase64(v.toString().toLatin1());
    }
    fault(QStringLiteral("%1: nieznany typ „%2” (dozwolone: string, decimal, integer, date, datetime, boolean, bytes)")
              .arg(where, type));
}

// A variable: a JSON text, number, true/false or null, or an object
// naming its type: {"decimal": "12.30"}, {"date": "2017-10-26"}, ...
QVariant variableOf(const QJsonValue& v, const QString& where)
{
    // A plain text stays a text even when it looks like a date; a real date needs the object form.
    if (v.isString() || v.isNull())
        return v.isNull() ? QVariant() : QVariant(v.toString());
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return decimalOf(v, where);
    if (v.isObject() && v.toObject().size() == 1) {
        // With exactly one key, that key is the type name: {"date": "2017-10-26"} goes to typed as
        // the text "2017-10-26" with type "date", just like a dataset cell.
        const QString type = v.toObject().begin().key();
        return typed(v.toObject().begin().value(), type, where);
    }
    fault(QStringLiteral("%1: wartość zmiennej to tekst, liczba, true/false, null albo {\"typ\": wartość}").arg(where));
}

// Returns the undecoded bytes of an image; the caller finds out whether they really are one. When
// an object has both keys, "file" wins over "base64".
QByteArray imageBytes(const QJsonValue& v, const QDir& folder, const QString& where)
{
    QString file;
    if (v.isString()) {
        file = v.toString();
    } else if (v.isObject() && v.toObject().contains(QStringLiteral("file"))) {
        file = v.toObject().value(QStringLiteral("file")).toString();
    } else if (v.isObject() && v.toObject().contains(QStringLiteral("base64"))) {
        return QByteArray::fromBase64(v.toObject().value(QStringLiteral("base64")).toString().toLatin1());
    } else {
        fault(QStringLiteral("%1: obraz podaje się nazwą pliku, {\"file\": …} albo {\"base64\": …}").arg(where));
    }
    // A relative name is taken from the given folder; QDir::filePath leaves an absolute path as it
    // is.
    QFile f(folder.filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        fault(QStringLiteral("%1: nie można odczytać pliku „%2”").arg(where, file));
    return f.readAll();
}

void apply(Report& report, const QJsonObject& root, const QDir& folder, PdfInfo* info)
{
    // This check comes before the first change to the report, so a misspelt key leaves the report
    // and Info untouched.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key != QLatin1String("variables") && key != QLatin1String("datasets") && key != QLatin1String("pictures")
            && key != QLatin1String("backgrounds") && key != QLatin1String("title") && key != QLatin1String("author"))
            fault(QStringLiteral("nieznany klucz „%1” (dozwolone: variables, datasets, pictures, backgrounds, title, author)").arg(key));
    }
    if (info) {
        // The present value serves as the default, so a title that is missing or not a text keeps
        // what the caller had set.
        info->title = root.value(QStringLiteral("title")).toString(info->title);
        info->author = root.value(QStringLiteral("author")).toString(info->author);
    }
    // A missing section reads as an empty object and its loop does nothing, which makes the
    // sections optional.
    const QJsonObject variables = root.value(QStringLiteral("variables")).toObject();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        report.setVariable(it.key(), variableOf(it.value(), QStringLiteral("zmienna „%1”").arg(it.key())));

    const QJsonObject datasets = root.value(QStringLiteral("datasets")).toObject();
    for (auto it = datasets.begin(); it != datasets.end(); ++it) {
        const QString name = it.key();
        const QJsonObject d = it.value().toObject();
        if (!it.value().isObject() || !d.value(QStringLiteral("fields")).isArray())
            fault(QStringLiteral("zestaw danych „%1”: brak listy pól „fields”").arg(name));
        // The two lists run in parallel: the cell loop below uses one index for a field's name and
        // its type.
        QStringList fields, types;
        for (const QJsonValue& f : d.value(QStringLiteral("fields")).toArray()) {
            const QString spec = f.toString();
            // "amount:decimal" gives the field "amount" of type "decimal"; "amount" alone gives a
            // string field.
            const qsizetype colon = spec.indexOf(QLatin1Char(':'));
            fields << (colon < 0 ? spec : spec.left(colon)).trimmed();
            types << (colon < 0 ? QStringLiteral("string") : spec.mid(colon + 1).trimmed());
            if (fields.last().isEmpty())
                fault(QStringLiteral("zestaw danych „%1”: pole bez nazwy").arg(name));
        }
        auto table = std::make_shared<TableDataset>(fields);
        const QJsonArray rows = d.value(QStringLiteral("rows")).toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows[r].toArray();
            // A row may be shorter than the field list but not longer, which keeps types[c] and
            // fields[c] below in range.
            if (!rows[r].isArray() || row.size() > fields.size())
                fault(QStringLiteral("zestaw danych „%1”, wiersz %2: oczekiwano tablicy co najwyżej %3 wartości")
                          .arg(name).arg(r + 1).arg(fields.size()));
            QVariantList values;
            for (qsizetype c = 0; c < row.size(); ++c)
                values << typed(row[c], types[c],
                                QStringLiteral("zestaw danych „%1”, wiersz %2, pole „%3”").arg(name).arg(r + 1).arg(fields[c]));
            table->addRow(values);
        }
        // Handed over once its rows have been read, so a fault in a row leaves this dataset out
        // while earlier ones are already set.
        report.setDataset(name, table);
    }

    const QJsonObject pictures = root.value(QStringLiteral("pictures")).toObject();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        const QString where = QStringLiteral("obraz „%1”").arg(it.key());
        ReportObject* object = report.findObject(it.key());
        // The kind must be tested before the static_cast below, since findObject may return an
        // object of another kind under that name.
        if (!object || object->kind() != ObjectKind::Picture)
            fault(QStringLiteral("%1: szablon nie ma takiego obrazu").arg(where));
        if (!static_cast<Picture*>(object)->loadFromBytes(imageBytes(it.value(), folder, where)))
            fault(QStringLiteral("%1: dane nie są obrazem").arg(where));
    }
    const QJsonObject backgrounds = root.value(QStringLiteral("backgrounds")).toObject();
    for (auto it = backgrounds.begin(); it != backgrounds.end(); ++it) {
        const QString where = QStringLiteral("tło strony „%1”").arg(it.key());
        Page* page = report.findPage(it.key());
        if (!page)
            fault(QStringLiteral("%1: szablon nie ma takiej strony").arg(where));
        if (!page->setBackgroundBytes(imageBytes(it.value(), folder, where)))
            fault(QStringLiteral("%1: dane nie są obrazem").arg(where));
    }
}

} // namespace

bool ApplyReportFixture(Report& report, const QString& fixturePath, ReportError* error, PdfInfo* info)
{
    // Returns false so that a caller can write "return failed(...)". Line and column stay 0 for
    // faults that are not JSON syntax errors.
    auto failed = [&](const QString& message, int line = 0, int column = 0) {
        if (error)
            *error = ReportError{message, fixturePath, line, column};
        return false;
    };
    QFile file(fixturePath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("nie można otworzyć pliku danych"));
    const QByteArray data = file.readAll();
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError) {
        const QByteArray before = data.left(parse.offset);
        const int line = int(before.count('\n')) + 1;
        const int column = int(parse.offset - (before.lastIndexOf('\n') + 1)) + 1;
        return failed(QStringLiteral("błąd JSON: %1").arg(parse.errorString()), line, column);
    }
    if (!doc.isObject())
        return failed(QStringLiteral("plik danych musi zawierać obiekt JSON"));
    try {
        // Image files are looked up beside the fixture, not in the working directory.
        apply(report, doc.object(), QFileInfo(fixturePath).absoluteDir(), info);
    } catch (const Fault& f) {
        return failed(f.message);
    }
    return true;
}

} // namespace kel::report
