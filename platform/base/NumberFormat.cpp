/*
 * Turns decimals into text, either with fixed grouping or by a mask. A mask is split into
 * sections, the ones needed are parsed into prefix, number layout and suffix, and the digits of
 * the absolute value are laid out between the two. The sign is decided apart from the digits.
 * Nothing is kept between calls, so a mask is parsed anew each time.
 */
#include "platform/base/NumberFormat.h"

#include <QList>

namespace kel {

namespace {

bool isMaskChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// The sections of a mask split at ';' outside quotes.
QList<QStringView> sections(QStringView mask)
{
    // Even an empty mask yields one section, so the caller may take the first unchecked. The views
    // point into the mask.
    QList<QStringView> result;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            result << mask.mid(start, i - start);
            start = i + 1;
        }
    }
    result << mask.mid(start);
    return result;
}

struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minWhole = 0;      // zeros before the decimal point
    int required = 0;      // zeros after it
    int decimals = 0;      // every placeholder after it
    bool hasNumber = false;
};

// For ",#0.00 zł" the result is grouping on, minWhole 1, decimals 2, required 2 and the suffix "
// zł". Once the number has ended, further mask characters are plain text.
Section parseSection(QStringView text)
{
    Section s;
    QString* out = &s.prefix;
    bool inRun = false;
    bool runDone = false;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            if (inRun) {
                inRun = false;
                runDone = true;
                out = &s.suffix;
            }
            quote = c;
            continue;
        }
        if (!runDone && isMaskChar(c)) {
            if (!inRun) {
                // A run counts only when it holds a digit placeholder.
                qsizetype j = i;
                bool digit = false;
                while (j < text.size() && isMaskChar(text[j])) {
                    if (text[j] == u'0' || text[j] == u'#')
                        digit = true;
                    ++j;
                }
                // In "Nr. 0" the lone point goes to the prefix and the number starts at the 0.
                // Stepping to j - 1 lets the loop's own increment land on j.
                if (!digit) {
                    *out += text.mid(i, j - i);
                    i = j - 1;
                    continue;
                }
                inRun = true;
                s.hasNumber = true;
            }
            if (c == u'.') {
                afterPoint = true;  // a second point changes nothing
            } else if (c == u',') {
                if (!afterPoint)
                    s.grouping = true;
            } else if (afterPoint) {
                ++s.decimals;
                // The last 0 decides: "0.#0" requires both decimals, "0.0#" only one.
                if (c == u'0')
                    s.required = s.decimals;
            } else if (c == u'0') {
                ++s.minWhole;
            }
            continue;
        }
        if (inRun) {
            inRun = false;
            runDone = true;
            out = &s.suffix;
        }
        *out += c;
    }
    return s;
}

QString digitsOf(const Decimal& absValue, const Section& s)
{
    const QString plain = absValue.toString(s.decimals);  // "1234.50"
    const qsizetype dot = plain.indexOf(u'.');
    QString whole = dot < 0 ? plain : plain.left(dot);
    QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);
    // A zero whole part is left to minWhole: 0.5 gives ",50" by "#.00" but "0,50" by "0.00".
    if (whole == QLatin1String("0"))
        whole.clear();
    while (whole.size() < s.minWhole)
        whole.prepend(u'0');
    // Padding comes first, so its zeros are grouped too: 5 by "0,000" gives "0 005".
    if (s.grouping && whole.size() > 3) {
        QString grouped;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                grouped += kThousandsSeparator;
            grouped += whole[i];
        }
        whole = grouped;
    }
    // For 1.5 by "0.0##" the fraction "500" is cut to "5".
    while (fraction.size() > s.required && fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + u',' + fraction;
}

} // namespace

QString FormatAmount(const Decimal& Value, int Decimals)
{
    return formatGrouped(Value, Decimals, QStringView(&kThousandsSeparator, 1), u",");
}

QString FormatNumber(const Decimal& Value, QStringView Mask)
{
    const QList<QStringView> parts = sections(Mask);
    const Section positive = parseSection(parts[0]);
    const Decimal rounded = Value.round(positive.decimals);
    Section chosen = positive;
    bool minus = false;
    // Zero is judged by the first section's decimals and before the sign, so -0.004 by
    // "0.00;-0.00;zero" takes the third section.
    if (rounded.isZero() && parts.size() > 2 && !parts[2].isEmpty()) {
        chosen = parseSection(parts[2]);
    } else if (Value.sign() < 0 && parts.size() > 1 && !parts[1].isEmpty()) {
        chosen = parseSection(parts[1]);
    } else {
        minus = Value.sign() < 0;
    }
    // Without a number the parser never switches to the suffix, so the prefix is the section's
    // whole text.
    if (!chosen.hasNumber)
        return chosen.prefix;
    const Decimal magnitude = Value.abs().round(chosen.decimals);
    // Rounding may have left nothing of a negative value: -0.004 by "0.00" gives "0,00".
    if (magnitude.isZero())
        minus = false;
    return chosen.prefix + (minus ? QStringLiteral("-") : QString()) + digitsOf(magnitude, chosen) + chosen.suffix;
}

} // namespace kel
