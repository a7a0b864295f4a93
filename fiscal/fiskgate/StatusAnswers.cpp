/*
 * Turns the printer's fixed-position answer records into labelled text lines. Each public function
 * first checks the marker and the length through valid(), then cuts fields out by byte offset with
 * the small helpers, which do no bounds checks of their own. The minimum length passed to valid()
 * therefore has to stay one above the highest offset the function reads. No state is kept between
 * calls.
 */
#include "fiscal/fiskgate/StatusAnswers.h"

#include "fiscal/fiskgate/PrinterRoutines.h"
#include "platform/base/CodePage.h"

namespace kel::fiscal {

namespace {

// The length test is what makes the unchecked answer[i] reads in the callers legal, so it must
// pass before any helper is used.
bool valid(const QByteArray& answer, qsizetype minimum, const char* marker)
{
    return answer.size() >= minimum && answer.startsWith(marker);
}

// Bytes from..to (inclusive) as text.
QString bytes(const QByteArray& answer, int from, int to)
{
    // Both ends count, hence the + 1: from 2 to 5 takes four bytes.
    return FromCp1250(answer.mid(from, to - from + 1));
}

// The character that means yes is a parameter because the records are not uniform: some flags are
// reported as yes on '1', others on '0'. Any other character reads as no.
QString flag(const QByteArray& answer, int at, char set)
{
    return YesNoText(answer[at] == set ? 1 : 0);
}

bool allFF(const QByteArray& answer, int from, int to)
{
    // The cast matters where char is signed: there a byte FF would compare as -1 and never equal
    // 0xFF.
    for (int i = from; i <= to; ++i)
        if (static_cast<unsigned char>(answer[i]) != 0xFF)
            return false;
    return true;
}

QString hex(const QByteArray& answer, int at)
{
    // Two digits with a leading zero, so byte 0A gives "0A" and two calls in a row join into four
    // digits. The cast keeps bytes from 80 up from turning negative.
    return QStringLiteral("%1").arg(static_cast<unsigned char>(answer[at]), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<QStringList> TaxRateLines(const QByteArray& answer)
{
    // 39 bytes because the last one read is at offset 38.
    if (!valid(answer, 39, "O0"))
        return std::nullopt;
    QStringList lines;
    for (int rate = 0; rate < 9; ++rate) {
        // Nine rates of four bytes follow the two-byte marker: A is at 2 to 5, B at 6 to 9, and
        // the last, I, at 34 to 37. That leaves offset 38 for the single byte of the exempt line.
        const int from = 2 + 4 * rate;
        lines << QString(QChar(u'A' + rate)) + QStringLiteral(":") + bytes(answer, from, from + 3);
    }
    lines << QStringLiteral("ZWOLNIONA:") + bytes(answer, 38, 38);
    return lines;
}

std::optional<QStringList> SoftwareStatusLines(const QByteArray& answer)
{
    // The highest offset read is 47. The lines below do not follow the order of the record, so a
    // new field has to be checked against this minimum wherever it is added.
    if (!valid(answer, 48, "O0"))
        return std::nullopt;
    return QStringList{
        QStringLiteral("AKTUALNA DATA: ") + bytes(answer, 2, 3) + QLatin1Char('-') + bytes(answer, 4, 5)
            + QLatin1Char('-') + bytes(answer, 6, 9),
        QStringLiteral("AKTUALNY CZAS: ") + bytes(answer, 10, 11) + QLatin1Char(':') + bytes(answer, 12, 13)
            + QLatin1Char(':') + bytes(answer, 14, 15),
        QStringLiteral("AKTUALNY NUMER PARAGONU: ") + bytes(answer, 16, 21),
        QStringLiteral("NALEZNOSCI: ") + StripLeadingZeros(bytes(answer, 22, 33)),
        QStringLiteral("BUFOR DRUKARKI: ") + StripLeadingZeros(bytes(answer, 40, 42)),
        QStringLiteral("WERSJA OPROGRAMOWANIA:") + bytes(answer, 43, 46),
        QStringLiteral("NIEZAMKNIETY PARAGON:") + flag(answer, 34, '1'),
        QStringLiteral("ROZLICZENIE ROZPOCZETE:") + flag(answer, 35, '1'),
        QStringLiteral("TRYB SERWISOWY:") + flag(answer, 36, '1'),
        QStringLiteral("TRYB FABRYCZNY:") + flag(answer, 38, '1'),
        QStringLiteral("PROGRAMOWANIE ZABLOKOWANE - RAPORT Z:") + flag(answer, 39, '1'),
        QStringLiteral("BLAD SUMY KONTROLNEJ RAM:") + flag(answer, 47, '1'),
    };
}

std::optional<QStringList> HardwareStatusLines(const QByteArray& answer)
{
    // The highest offset read is 61, the second digit of the battery voltage: '3' at 60 and '6' at
    // 61 give "3.6V".
    if (!valid(answer, 62, "O0"))
        return std::nullopt;
    // A printer not yet made fiscal holds FF bytes where its codes go.
    const QString code = QStringLiteral("KOD UNIKATOWY: ");
    // The two labels are named because each is used twice: alone when its bytes are all FF,
    // otherwise with the value after it. The line is written either way, so the number of lines
    // stays the same.
    const QString number = QStringLiteral("NUMER UNIKATOWY: ");
    return QStringList{
        allFF(answer, 2, 4) ? code : code + bytes(answer, 2, 4),
        allFF(answer, 5, 12) ? number : number + bytes(answer, 5, 12),
        QStringLiteral("ID FORMAT: ") + hex(answer, 23) + hex(answer, 24),
        QStringLiteral("NUMER NIP: ") + bytes(answer, 13, 22),
        QStringLiteral("RAPORTY WYKONANE: ") + StripLeadingZeros(bytes(answer, 32, 35)),
        QStringLiteral("RAPORTY POZOSTALE: ") + StripLeadingZeros(bytes(answer, 36, 39)),
        QStringLiteral("NAPIECIE BATERII: ") + bytes(answer, 60, 60) + QLatin1Char('.') + bytes(answer, 61, 61)
            + QLatin1Char('V'),
        QStringLiteral("TRYB FISKALNY:") + flag(answer, 25, '0'),
        QStringLiteral("BATERIA NISKI STAN:") + flag(answer, 27, '0'),
        QStringLiteral("RESET ROZWARTY:") + flag(answer, 28, '0'),
        QStringLiteral("PAMIEC RAM OK:") + flag(answer, 57, '0'),
        QStringLiteral("PAMIEC FLASH OK:") + flag(answer, 58, '1'),
        QStringLiteral("PAMIEC FISKALNA OK:") + flag(answer, 59, '0'),
        QStringLiteral("SEGMENTY PAMIECI FISKALNEJ MOGA BYC USZKODZONE:") + flag(answer, 56, '1'),
        QStringLiteral("PAMIEC FISKALNA PELNA:") + flag(answer, 26, '1'),
        QStringLiteral("PARAGON FISKALNY OTWARTY:") + flag(answer, 29, '1'),
        QStringLiteral("TEST PAMIECI:") + flag(answer, 30, '1'),
        QStringLiteral("WYKONANIE RAPORTU Z ZABLOKOWANE:") + flag(answer, 31, '1'),
    };
}

std::optional<QStringList> PrinterStateLines(const QByteArray& answer)
{
    if (!valid(answer, 3, "P0"))
        return std::nullopt;
    // A state outside '0' to '6' still gives a line, so the caller can tell an unknown state from
    // a record that was not valid, which gives nothing.
    switch (answer[2]) {
    case '0': return QStringList{QStringLiteral("DRUKARKA OK")};
    case '1': return QStringList{QStringLiteral("DRUKARKA ZAJETA")};
    case '2': return QStringList{QStringLiteral("BRAK PAPIERU W DRUKARCE PARAGONOW")};
    case '3': return QStringList{QStringLiteral("BRAK PAPIERU W DRUKARCE KOPII")};
    case '4': return QStringList{QStringLiteral("BRAK PAPIERU W OBU DRUKARKACH")};
    case '5': return QStringList{QStringLiteral("BLAD PINU")};
    case '6': return QStringList{QStringLiteral("DRUKARKA OFFLINE")};
    default: return QStringList{QStringLiteral("NIEZNANY STAN")};
    }
}

} // namespace kel::fiscal
