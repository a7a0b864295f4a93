#include "lists/receivables/ListOrder.h"

#include "platform/db/QueryModel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

namespace kel::openitems {

namespace {

constexpr qsizetype kRun = 20;

bool isDigit(QChar C) { return C >= u'0' && C <= u'9'; }

int kindClass(int Kind)
{
    switch (Kind) {
    case 3:
    case 5:
        return 0;
    case 4:
    case 6:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 7:
        return 4;
    case 8:
        return 5;
    default:
        return 6;
    }
}

// The company database's collation (an ICU Polish one). Made once: making
// a collator costs far more than a compare.
const QCollator& polishCollator()
{
    static const QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    return collator;
}

// A text that may be empty (NULL), empty ones last.
struct TText {
    QString Text;
    bool Null = true;
};

int compareNullable(const TText& A, const TText& B)
{
    if (A.Null || B.Null)
        return int(A.Null) - int(B.Null);
    return CompareTexts(A.Text, B.Text);
}

TText textOf(const QVariant& Value, bool NaturalKey)
{
    if (Value.isNull())
        return {};
    const QString text = Value.toString();
    return {NaturalKey ? NaturalSortKey(text) : text, false};
}

} // namespace

QString NaturalSortKey(const QString& Text)
{
    QString key;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n;) {
        const bool digits = isDigit(Text[i]);
        qsizetype j = i + 1;
        while (j < n && isDigit(Text[j]) == digits)
            ++j;
        const qsizetype length = std::min(j - i, kRun);
        if (digits)
            key.append(QString(kRun - length, u' '));
        key.append(QStringView(Text).mid(i, length));
        if (!digits)
            key.append(QString(kRun - length, u' '));
        i = j;
    }
    return key;
}

int CompareTexts(const QString& A, const QString& B)
{
    // Two natural-sort keys of one series ("FS      12/...", "FS      13/...")
    // first differ where both hold a digit or a blank: the collation puts
    // the blank before the digits and the digits in their order, and what
    // comes after no longer counts, so the collator is not asked.
    const qsizetype n = std::min(A.size(), B.size());
    qsizetype i = 0;
    while (i < n && A[i] == B[i])
        ++i;
    if (i < n) {
        const auto blankOrDigit = [](QChar C) { return C == u' ' || isDigit(C); };
        if (blankOrDigit(A[i]) && blankOrDigit(B[i]))
            return A[i] < B[i] ? -1 : 1;
    }
    const int c = polishCollator().compare(A, B);
    if (c != 0)
        return c;
    // The database breaks the collation's ties by the characters.
    return A.compare(B);
}

QVector<int> ListOrder(const kel::db::QueryModel& Model)
{
    const int n = Model.sourceRowCount();
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const int name = Model.fieldIndex(QStringLiteral("nazwazwyczajowa"));
    const int customer = Model.fieldIndex(QStringLiteral("x_firma"));
    const int kind = Model.fieldIndex(QStringLiteral("typdokumentu"));
    const int group = Model.fieldIndex(QStringLiteral("faktura_grupowanie"));
    const int date = Model.fieldIndex(QStringLiteral("data_klucz"));
    const int document = Model.fieldIndex(QStringLiteral("dokument"));
    const int side = Model.fieldIndex(QStringLiteral("nalzobtyp"));
    const int id = Model.fieldIndex(QStringLiteral("id"));
    if (n < 2 || name < 0 || customer < 0 || kind < 0 || group < 0 || date < 0 || document < 0 || side < 0 || id < 0)
        return order;

    // The keys are read level by level, each only for the rows the levels
    // before leave tied.
    struct TFirst {
        int Name;  // rank of the customer's name
        qint64 Customer;
        int Class;
        bool operator==(const TFirst&) const = default;
    };
    struct TLast {
        qint64 Date = 0;  // data_klucz, kLast when empty
        TText Document;
        int Side = 0;
        int Id = 0;
    };
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    QVector<TFirst> first(n);
    // The names are few against the rows: each distinct one is ranked once.
    // A row's name is its customer's, so it is read once per customer.
    QHash<QString, int> names;
    QHash<qint64, int> nameOfCustomer;
    QVector<QString> distinct;
    for (int r = 0; r < n; ++r) {
        TFirst& row = first[r];
        const QVariant customerValue = Model.sourceValue(r, customer);
        row.Customer = customerValue.isNull() ? kLast : customerValue.toLongLong();
        row.Class = kindClass(Model.sourceValue(r, kind).toInt());
        if (const auto known = nameOfCustomer.constFind(row.Customer); known != nameOfCustomer.constEnd()) {
            row.Name = known.value();
            continue;
        }
        const QVariant nameValue = Model.sourceValue(r, name);
        if (nameValue.isNull()) {
            row.Name = -1;
        } else {
            const QString text = nameValue.toString();
            auto it = names.constFind(text);
            if (it == names.constEnd()) {
                it = names.insert(text, int(distinct.size()));
                distinct.append(text);
            }
            row.Name = it.value();
        }
        // Rows without a customer may differ in their names (none is the
        // customer's): each is read.
        if (!customerValue.isNull())
            nameOfCustomer.insert(row.Customer, row.Name);
    }
    QVector<int> byName(distinct.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](int a, int b) { return CompareTexts(distinct[a], distinct[b]) < 0; });
    QVector<int> rank(distinct.size());
    for (int i = 0; i < int(byName.size()); ++i)
        rank[byName[i]] = i;
    for (TFirst& row : first)
        row.Name = row.Name < 0 ? std::numeric_limits<int>::max() : rank[row.Name];
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const TFirst& x = first[a];
        const TFirst& y = first[b];
        if (x.Name != y.Name)
            return x.Name < y.Name;
        if (x.Customer != y.Customer)
            return x.Customer < y.Customer;
        return x.Class < y.Class;
    });

    // Runs of rows equal by Equal, each of more than one row, to Each.
    const auto runs = [&](auto Begin, auto End, auto Equal, auto Each) {
        for (auto b = Begin; b != End;) {
            auto e = std::next(b);
            while (e != End && Equal(*b, *e))
                ++e;
            if (e - b > 1)
                Each(b, e);
            b = e;
        }
    };
    QVector<TText> groups(n);
    QVector<TLast> last(n);
    runs(order.begin(), order.end(), [&](int a, int b) { return first[a] == first[b]; }, [&](auto b, auto e) {
        for (auto it = b; it != e; ++it)
            groups[*it] = textOf(Model.sourceValue(*it, group), true);
        std::sort(b, e, [&](int x, int y) { return compareNullable(groups[x], groups[y]) < 0; });
        runs(b, e, [&](int x, int y) { return compareNullable(groups[x], groups[y]) == 0; }, [&](auto b2, auto e2) {
            for (auto it = b2; it != e2; ++it) {
                TLast& row = last[*it];
                const QVariant dateValue = Model.sourceValue(*it, date);
                row.Date = dateValue.isNull() ? kLast : dateValue.toLongLong();
                row.Document = textOf(Model.sourceValue(*it, document), true);
                row.Side = Model.sourceValue(*it, side).toInt();
                row.Id = Model.sourceValue(*it, id).toInt();
            }
            std::sort(b2, e2, [&](int a, int b) {
                const TLast& x = last[a];
                const TLast& y = last[b];
                if (x.Date != y.Date)
                    return x.Date < y.Date;
                if (const int c = compareNullable(x.Document, y.Document))
                    return c < 0;
                if (x.Side != y.Side)
                    return x.Side < y.Side;
                return x.Id < y.Id;
            });
        });
    });
    return order;
}

} // namespace kel::openitems
