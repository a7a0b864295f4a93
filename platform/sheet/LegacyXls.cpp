/*
 * Turns the first worksheet of a BIFF5 or BIFF8 .xls file into rows of text. TCompoundFile follows
 * sector chains to pull the workbook stream out of the container, TRecords cuts that stream into
 * typed records, and TSegments joins data that runs on into CONTINUE records. TWorkbookReader
 * works in two stages: the workbook globals give the code page, date system, formats and shared
 * strings, and the sheet's cells are then rendered with them, so the order matters. The readers
 * hold references and views, not copies, so the file and stream bytes must outlive them.
 */
#include "platform/sheet/LegacyXls.h"

#include "platform/base/CodePage.h"

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace kel::sheet::detail {
namespace {

// Little-endian whatever the host is: bytes 34 12 give 0x1234. Here and in u32 and f64 nothing
// checks the range, so the caller must have made sure that the bytes from at onwards lie inside d.
quint16 u16(QByteArrayView d, qsizetype at)
{
    return static_cast<quint16>(static_cast<uchar>(d[at]) | (static_cast<uchar>(d[at + 1]) << 8));
}

quint32 u32(QByteArrayView d, qsizetype at)
{
    return static_cast<quint32>(u16(d, at)) | (static_cast<quint32>(u16(d, at + 2)) << 16);
}

double f64(QByteArrayView d, qsizetype at)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<uchar>(d[at + i]);
    double v;
    // memcpy rather than a pointer cast, which would break the aliasing rules and could read a
    // misaligned address.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- The compound document ----

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Both markers are far above the sector numbers a file reaches, so a plain "is it in range" test
// on a sector number also stops at them.
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// The container is a small file system: a table (FAT) gives for each sector the number of the next
// one, and a directory names the streams and their first sectors. Streams below a cutoff size live
// in 64-byte pieces of one shared "mini stream" that has a table of its own.
class TCompoundFile {
public:
    explicit TCompoundFile(const QByteArray& file) : m_file(file) {}

    // Loads the tables in the order they depend on each other: the list of FAT sectors, the FAT,
    // then the directory and mini FAT, which are themselves chains in the FAT. Call it once,
    // before stream(): it appends to m_fat without clearing it.
    bool open()
    {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_file.size() < 512 || std::memcmp(m_file.constData(), signature, 8) != 0)
            return false;
        const QByteArrayView h(m_file.constData(), 512);
        const quint16 sectorShift = u16(h, 0x1E);
        if (sectorShift != 9 && sectorShift != 12)
            return false;
        m_sectorSize = 1 << sectorShift;
        // The shift 6 means mini sectors of 64 bytes, the size that stream() and miniSectorData()
        // have written in as a constant.
        if (u16(h, 0x20) != 6)
            return false;
        m_miniCutoff = u32(h, 0x38);
        // Sectors that exist in the file; every chain and table is bounded by it.
        m_sectorCount = static_cast<quint32>((m_file.size() - 512 + m_sectorSize - 1) / m_sectorSize);

        QList<quint32> fatSectors;
        // The header has room for 109 FAT sector numbers, which fill it exactly: 0x4C + 4 * 109 =
        // 512. Longer lists go on in the DIFAT sectors read below.
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(h, 0x4C + 4 * i);
            if (s == kFreeSector || s == kEndOfChain)
                break;
            fatSectors << s;
        }
        quint32 difat = u32(h, 0x44);
        // The last number in a DIFAT sector is the link to the next one, so a 512-byte sector
        // carries 512 / 4 - 1 = 127 FAT sector numbers.
        const int perDifat = m_sectorSize / 4 - 1;
        for (quint32 steps = 0; difat < m_sectorCount; ++steps) {
            // A chain that links back to itself would keep difat in range for ever; more steps
            // than the file has sectors proves such a loop.
            if (steps > m_sectorCount)
                return false;
            const QByteArray sector = sectorData(difat);
            if (sector.isEmpty())
                return false;
            for (int i = 0; i < perDifat; ++i) {
                const quint32 s = u32(sector, 4 * i);
                if (s != kFreeSector && s != kEndOfChain)
                    fatSectors << s;
            }
            difat = u32(sector, 4 * perDifat);
        }
        // A list longer than the file must name some sector twice. Refusing it here also bounds
        // how large m_fat can grow.
        if (fatSectors.size() > qsizetype(m_sectorCount))
            return false;
        for (quint32 s : fatSectors) {
            // A bad FAT sector fails the whole file instead of being skipped, because m_fat is
            // indexed by sector number: leaving out one block would shift the entries after it and
            // join unrelated sectors.
            if (s >= m_sectorCount)
                return false;
            const QByteArray sector = sectorData(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << u32(sector, 4 * i);
        }

        m_directory = chainData(m_fat, u32(h, 0x30), m_sectorCount, [this](quint32 s) { return sectorData(s); });
        // One directory entry takes 128 bytes, and loadMiniStream() reads the first one without a
        // check of its own.
        if (m_directory.size() < 128)
            return false;
        m_miniFat.clear();
        const QByteArray miniFatBytes = chainData(m_fat, u32(h, 0x3C), m_sectorCount, [this](quint32 s) { return sectorData(s); });
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat << u32(miniFatBytes, i);
        return true;
    }

    // The named stream (compared without letter case), or nullopt.
    std::optional<QByteArray> stream(const QStringList& names)
    {
        // Entries are tried in directory order, not in the order of names, so the first stream
        // that matches one of the names decides the result.
        const qsizetype entries = m_directory.size() / 128;
        for (qsizetype e = 0; e < entries; ++e) {
            const QByteArrayView entry(m_directory.constData() + e * 128, 128);
            if (static_cast<uchar>(entry[0x42]) != 2)  // a stream
                continue;
            // The name field has 64 bytes, so a larger stored length is cut to that. The length is
            // in bytes and counts the closing null, at which the loop stops.
            const int nameBytes = std::min<int>(u16(entry, 0x40), 64);
            QString name;
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const QChar ch(u16(entry, i));
                if (ch.isNull())
                    break;
                name += ch;
            }
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            const quint32 start = u32(entry, 0x74);
            const quint64 size = u32(entry, 0x78);
            QByteArray data;
            // The size alone tells which table start belongs to. The same number means a 64-byte
            // mini sector below the cutoff and a full sector from the cutoff up.
            if (size < m_miniCutoff) {
                if (!loadMiniStream())
                    return std::nullopt;
                data = chainData(m_miniFat, start, m_miniStream.size() / 64, [this](quint32 s) { return miniSectorData(s); });
            } else {
                data = chainData(m_fat, start, m_sectorCount, [this](quint32 s) { return sectorData(s); });
            }
            // Chains give whole sectors, so the data is normally longer than size and is cut: a
            // 5000-byte stream in 512-byte sectors arrives as 5120 bytes. Less than size means the
            // chain broke off, and no partial stream is returned.
            if (quint64(data.size()) < size)
                return std::nullopt;
            data.truncate(static_cast<qsizetype>(size));
            return data;
        }
        return std::nullopt;
    }

private:
    // A sector past the end of the file ends its chain; the last sector of
    // a file cut short is padded with zeros.
    QByteArray sectorData(quint32 s) const
    {
        if (s >= m_sectorCount)
            return {};
        QByteArray out(m_sectorSize, '\0');
        const qint64 at = 512 + qint64(s) * m_sectorSize;
        if (at < m_file.size())
            std::memcpy(out.data(), m_file.constData() + at, std::min<qint64>(m_sectorSize, m_file.size() - at));
        return out;
    }

    QByteArray miniSectorData(quint32 s) const
    {
        const qint64 at = qint64(s) * 64;
        // Unlike sectorData(), a piece that is not complete is not padded; the empty result ends
        // the chain.
        if (at + 64 > m_miniStream.size())
            return {};
        return m_miniStream.mid(at, 64);
    }

    // A chain visits every sector of the file once at most: a loop in a
    // damaged table, or a table longer than the file, ends at that count.
    template <typename Read>
    QByteArray chainData(const QList<quint32>& table, quint32 start, qsizetype maxSteps, Read read) const
    {
        QByteArray out;
        quint32 s = start;
        // The end marker is not below the table size, so the normal end of a chain needs no test
        // of its own. An empty start value of that kind gives an empty result.
        for (qsizetype steps = 0; s < quint32(table.size()) && steps < maxSteps; ++steps) {
            const QByteArray part = read(s);
            if (part.isEmpty())
                break;
            out += part;
            s = table[s];
        }
        return out;
    }

    // The mini stream of small streams is the root entry's own stream.
    bool loadMiniStream()
    {
        // A failure is remembered as well: m_miniLoaded is set before the root entry is checked,
        // so later calls return false without trying again.
        if (m_miniLoaded)
            return m_miniOk;
        m_miniLoaded = true;
        const QByteArrayView root(m_directory.constData(), 128);
        // The first directory entry must have type 5, the root storage; its start sector then
        // leads to the mini stream through the ordinary FAT.
        if (static_cast<uchar>(root[0x42]) != 5)
            return false;
        m_miniOk = true;
        m_miniStream = chainData(m_fat, u32(root, 0x74), m_sectorCount, [this](quint32 s) { return sectorData(s); });
        return true;
    }

    const QByteArray& m_file;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
    bool m_miniLoaded = false;
    bool m_miniOk = false;
};

// ---- BIFF records ----

enum : quint16 {
    // Only the types the reader acts on or has to step over. Others need no entry, since a record
    // carries its own length and can be passed without being understood.
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCONTINUE = 0x003C,
    rCODEPAGE = 0x0042,
    rDATEMODE = 0x0022,
    rFILEPASS = 0x002F,
    rBOUNDSHEET = 0x0085,
    rSST = 0x00FC,
    rFORMAT = 0x041E,
    rFORMAT_BIFF5 = 0x001E,
    rXF = 0x00E0,
    rLABELSST = 0x00FD,
    rLABEL = 0x0204,
    rRSTRING = 0x00D6,
    rNUMBER = 0x0203,
    rRK = 0x027E,
    rMULRK = 0x00BD,
    rFORMULA = 0x0006,
    rSTRING = 0x0207,
    rBOOLERR = 0x0205,
    rSHRFMLA = 0x04BC,
    rARRAY = 0x0221,
    rTABLE = 0x0236,
};

// A view into the stream, valid only as long as the stream's bytes are.
struct TRecord {
    quint16 type = 0;
    QByteArrayView data;
};

// Walks records laid end to end, each with a 2-byte type, a 2-byte length and then the data.
class TRecords {
public:
    explicit TRecords(const QByteArray& stream) : m_stream(stream) {}
    void seek(qsizetype at) { m_at = at; }
    bool next(TRecord& r)
    {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        r.type = u16(m_stream, m_at);
        const quint16 len = u16(m_stream, m_at + 2);
        // A length that points past the end stops the walk, so data is always a full record. The
        // type has been overwritten by then, so r may be used only when the result is true.
        if (m_at + 4 + len > m_stream.size())
            return false;
        r.data = QByteArrayView(m_stream.constData() + m_at + 4, len);
        m_at += 4 + len;
        return true;
    }
    // The record after the current one, without moving.
    bool peek(TRecord& r)
    {
        const qsizetype at = m_at;
        const bool ok = next(r);
        m_at = at;
        return ok;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_at = 0;
};

// Bytes of a record and the CONTINUE records after it, read across their
// borders; a string's characters start every CONTINUE with a new flag byte.
class TSegments {
public:
    void add(QByteArrayView d) { m_segs << d; }
    // Looks only at the last segment: an earlier one that is used up still has data after it.
    bool atEnd() const { return m_seg >= m_segs.size() || (m_seg == m_segs.size() - 1 && m_pos >= m_segs[m_seg].size()); }

    // Reads or, without out, skips n bytes. A used-up or empty segment is stepped over with no
    // flag byte taken, which is right for numbers and formatting data but not for characters;
    // those go through chars(). On failure the bytes before the end are already consumed.
    bool bytes(qsizetype n, QByteArray* out = nullptr)
    {
        while (n > 0) {
            if (m_seg >= m_segs.size())
                return false;
            const qsizetype left = m_segs[m_seg].size() - m_pos;
            if (left <= 0) {
                ++m_seg;
                m_pos = 0;
                continue;
            }
            const qsizetype take = std::min(left, n);
            if (out)
                out->append(m_segs[m_seg].data() + m_pos, take);
            m_pos += take;
            n -= take;
        }
        return true;
    }
    bool u8(quint8& v)
    {
        QByteArray b;
        if (!bytes(1, &b))
            return false;
        v = static_cast<quint8>(b[0]);
        return true;
    }
    bool u16v(quint16& v)
    {
        QByteArray b;
        if (!bytes(2, &b))
            return false;
        v = u16(b, 0);
        return true;
    }
    bool u32v(quint32& v)
    {
        QByteArray b;
        if (!bytes(4, &b))
            return false;
        v = u32(b, 0);
        return true;
    }

    // A BIFF8 unicode string of cch characters whose flags byte was read.
    bool chars(quint16 cch, bool high, QString& out)
    {
        int left = cch;
        while (left > 0) {
            // The test runs only while characters are left. A string that ends exactly on a border
            // therefore leaves the position there, and the next read crosses it through bytes()
            // without taking a flag byte.
            if (m_seg < m_segs.size() && m_pos >= m_segs[m_seg].size()) {
                if (++m_seg >= m_segs.size())
                    return false;
                m_pos = 0;
                quint8 flags = 0;
                if (!u8(flags))
                    return false;
                // The width can change in the middle of a string: the part before the border may
                // have one byte per character and the part after it two.
                high = flags & 1;
            }
            if (m_seg >= m_segs.size())
                return false;
            const QByteArrayView seg = m_segs[m_seg];
            // Counts whole characters only. With 5 bytes left and two bytes per character, 2 fit;
            // the odd byte then gives fit 0 and the string is refused, which also keeps the loop
            // from standing still.
            const qsizetype fit = (seg.size() - m_pos) / (high ? 2 : 1);
            if (fit <= 0)
                return false;
            const int take = static_cast<int>(std::min<qsizetype>(fit, left));
            for (int i = 0; i < take; ++i)
                out += high ? QChar(u16(seg, m_pos + 2 * i)) : QChar(static_cast<uchar>(seg[m_pos + i]));
            m_pos += take * (high ? 2 : 1);
            left -= take;
        }
        return true;
    }

    // A whole BIFF8 string: length, flags, runs and extension skipped.
    bool unicodeString(QString& out, bool longLength = true)
    {
        quint16 cch = 0;
        if (longLength) {
            if (!u16v(cch))
                return false;
        } else {
            quint8 c = 0;
            if (!u8(c))
                return false;
            cch = c;
        }
        quint8 flags = 0;
        if (!u8(flags))
            return false;
        quint16 runs = 0;
        quint32 ext = 0;
        // Both counts come before the characters, but the data they measure comes after them, in
        // the same order: 4 bytes for each formatting run, then ext bytes. The skip at the end
        // must be exact, as the next shared string starts right there.
        if ((flags & 0x08) && !u16v(runs))
            return false;
        if ((flags & 0x04) && !u32v(ext))
            return false;
        return chars(cch, flags & 1, out) && bytes(4 * qsizetype(runs)) && bytes(ext);
    }

private:
    QList<QByteArrayView> m_segs;
    qsizetype m_seg = 0;
    qsizetype m_pos = 0;
};

// Whether a number format shows a date, a time or both.
enum class TDateShape { None, Date, Time, DateTime };

// Judges by the letters left in the first section once quoted, escaped and bracketed parts are
// dropped. In [$-415]yyyy-mm-dd the bracket goes and y and d give Date; in 0" szt. dni" the quoted
// d and s do not count, so the shape is None.
TDateShape dateShapeOfCode(const QString& code)
{
    QString plain;
    bool quoted = false, bracket = false, escaped = false;
    for (QChar ch : code.section(QLatin1Char(';'), 0, 0)) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (ch == QLatin1Char('\\') && !quoted)
            escaped = true;
        else if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket)
            plain += ch.toLower();
    }
    if (plain.contains(QLatin1String("general")))
        return TDateShape::None;
    // The letter m is not asked about, because it stands for months as well as minutes; the
    // letters around it decide.
    const bool date = plain.contains(QLatin1Char('d')) || plain.contains(QLatin1Char('y'));
    const bool time = plain.contains(QLatin1Char('h')) || plain.contains(QLatin1Char('s'));
    if (date && time)
        return TDateShape::DateTime;
    if (date)
        return TDateShape::Date;
    if (time)
        return TDateShape::Time;
    return TDateShape::None;
}

// The numbers of the date and time formats built into Excel, which a file may use without a FORMAT
// record to describe them.
TDateShape builtinDateShape(int id)
{
    if (id >= 14 && id <= 17)
        return TDateShape::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return TDateShape::Time;
    if (id == 22)
        return TDateShape::DateTime;
    return TDateShape::None;
}

// A serial day number as a date, time or both; empty when out of range.
QString dateText(double serial, TDateShape shape, bool base1904)
{
    // 2958465 is 9999-12-31, the last day Excel can show. The caller gets an empty text for
    // anything outside the range and writes the plain number instead.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    qint64 days = static_cast<qint64>(std::floor(serial));
    // Rounded to whole seconds, since a time is a binary fraction of a day and seldom exact. For
    // 45292.5 the days give 2024-01-01 and 0.5 * 86400 = 43200 seconds give 12:00:00.
    qint64 seconds = std::llround((serial - std::floor(serial)) * 86400.0);
    // A fraction such as 0.999999 rounds up to 86400 seconds. Without the carry the time would
    // wrap to 00:00:00 while the date stayed a day behind.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // In the 1900 system serial 59 is 1900-02-28 and serial 61 is 1900-03-01, each from its own
    // base date. Serial 60, the day that never was, comes out as 1900-02-28 too.
    QDate date;
    if (base1904)
        date = QDate(1904, 1, 1).addDays(days);
    else  // the 1900 system counts a 29 February 1900 that never was
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
    switch (shape) {
    case TDateShape::Date: return d;
    case TDateShape::Time: return t;
    case TDateShape::DateTime: return d + QLatin1Char(' ') + t;
    case TDateShape::None: break;
    }
    return {};
}

// An RK value packs a number into 32 bits. Bit 1 marks a 30-bit signed integer, otherwise the
// upper 30 bits are the top of a double; bit 0 asks for division by 100. For 0xC0E7 both bits are
// set: 49383 >> 2 = 12345, then / 100 = 123.45.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The cast to a signed type comes before the shift, so that negative integers keep their
        // sign.
        v = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100.0 : v;
}

// Meant for one read() per object: the tables and cells gather in the members and are not cleared.
class TWorkbookReader {
public:
    explicit TWorkbookReader(const QByteArray& stream) : m_stream(stream), m_records(stream) {}

    TXlsResult read()
    {
        TXlsResult result;
        TRecord r;
        if (!m_records.next(r) || r.type != rBOF || r.data.size() < 4)
            return result;
        const quint16 version = u16(r.data, 0);
        if (version != 0x0600 && version != 0x0500)
            return result;
        m_biff8 = version == 0x0600;
        // Wider than the 32-bit offset it takes, so -1 can mean that no worksheet has been seen
        // yet.
        qint64 firstSheet = -1;
        bool sawEof = false;
        while (m_records.next(r)) {
            if (r.type == rEOF) {
                sawEof = true;
                break;
            }
            switch (r.type) {
            // Reading stops at once, because the record contents after a FILEPASS are encrypted.
            case rFILEPASS: result.Error = TXlsError::Encrypted; return result;
            case rCODEPAGE:
                if (r.data.size() >= 2)
                    m_codepage = u16(r.data, 0);
                break;
            case rDATEMODE:
                if (r.data.size() >= 2)
                    m_base1904 = u16(r.data, 0) == 1;
                break;
            case rFORMAT:
            case rFORMAT_BIFF5: readFormat(r); break;
            case rXF:
                // XF records have no number of their own; cells refer to them by position, so
                // m_xfFormat must keep the file's order.
                if (r.data.size() >= 4)
                    m_xfFormat << u16(r.data, 2);
                break;
            case rBOUNDSHEET:
                // The first worksheet (sheet type 0), not a chart or macro sheet.
                if (firstSheet < 0 && r.data.size() >= 6 && static_cast<uchar>(r.data[5]) == 0)
                    firstSheet = u32(r.data, 0);
                break;
            case rSST: readSst(r); break;
            default: break;
            }
        }
        // Globals without their EOF were cut short, so the formats and strings may be incomplete
        // and no cells are read.
        if (!sawEof)
            return result;
        if (firstSheet < 0 || firstSheet >= m_stream.size()) {
            result.Error = TXlsError::NoSheet;
            return result;
        }
        m_records.seek(firstSheet);
        // The offset comes from the file, so it counts only if a BOF record really starts there.
        if (!m_records.next(r) || r.type != rBOF) {
            result.Error = TXlsError::NoSheet;
            return result;
        }
        readCells();
        result.Rows = rows();
        return result;
    }

private:
    // Decodes the 8-bit strings of BIFF5 with the code page known when the string is read. A page
    // without a decoder, or none given, falls back to Latin-1, which accepts all byte values.
    QString byteString(QByteArrayView bytes) const
    {
        if (m_codepage == 1250)
            return FromCp1250(bytes.toByteArray());
        if (m_codepage != 0 && m_codepage != 1200 && m_codepage != 1252 && m_codepage != 0x8000) {
            QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(m_codepage)).constData());
            if (decoder.isValid())
                return decoder.decode(bytes);
        }
        if (m_codepage == 1252) {
            QStringDecoder decoder("windows-1252");
            if (decoder.isValid())
                return decoder.decode(bytes);
        }
        return QString::fromLatin1(bytes);
    }

    // The string of a LABEL, STRING or FORMAT record at the offset.
    bool recordString(const TRecord& r, qsizetype at, QString& out, bool shortLength = false) const
    {
        if (at > r.data.size())
            return false;
        // BIFF8 strings carry a flags byte and may be 16-bit; the older ones are a length and
        // plain bytes. In both, shortLength means a 1-byte length.
        if (m_biff8) {
            TSegments s;
            s.add(r.data.sliced(at));
            return s.unicodeString(out, !shortLength);
        }
        const qsizetype lengthBytes = shortLength ? 1 : 2;
        if (at + lengthBytes > r.data.size())
            return false;
        const qsizetype n = shortLength ? static_cast<uchar>(r.data[at]) : u16(r.data, at);
        if (at + lengthBytes + n > r.data.size())
            return false;
        out = byteString(r.data.sliced(at + lengthBytes, n));
        return true;
    }

    void readFormat(const TRecord& r)
    {
        if (r.data.size() < 3)
            return;
        QString code;
        // The length of a format code takes two bytes in BIFF8 and one in BIFF5, hence !m_biff8.
        if (recordString(r, 2, code, !m_biff8))
            m_formats.insert(u16(r.data, 0), code);
    }

    void readSst(const TRecord& first)
    {
        TSegments s;
        s.add(first.data);
        TRecord r;
        // peek() first, so that the record after the last CONTINUE stays in place for the loop in
        // read().
        while (m_records.peek(r) && r.type == rCONTINUE) {
            m_records.next(r);
            s.add(r.data);
        }
        quint32 total = 0, unique = 0;
        if (!s.u32v(total) || !s.u32v(unique))
            return;
        // The count comes from the file and may be far too large; atEnd() stops the loop when the
        // data runs out.
        for (quint32 i = 0; i < unique && !s.atEnd(); ++i) {
            QString text;
            // Stops instead of skipping: cells refer to strings by index, so leaving one out would
            // give wrong texts to the cells that use later ones.
            if (!s.unicodeString(text))
                break;
            m_sst << text;
        }
    }

    TDateShape dateShapeOf(quint16 xf) const
    {
        if (xf >= m_xfFormat.size())
            return TDateShape::None;
        const quint16 id = m_xfFormat[xf];
        const auto custom = m_formats.constFind(id);
        // A FORMAT record in the file wins over the built-in meaning of the same number.
        if (custom != m_formats.cend())
            return dateShapeOfCode(*custom);
        return builtinDateShape(id);
    }

    void setCell(quint16 row, quint16 column, const QString& text)
    {
        if (column > 255 || text.isEmpty())
            return;
        // Row and column share one key, which rows() takes apart again: row 2, column 3 gives 2 *
        // 256 + 3 = 515. That works only for columns up to 255, hence the check above. A second
        // value for a cell replaces the first.
        m_cells[(quint32(row) << 8) | column] = text;
    }

    void setNumber(quint16 row, quint16 column, quint16 xf, double v)
    {
        const TDateShape shape = dateShapeOf(xf);
        QString text = shape == TDateShape::None ? QString() : dateText(v, shape, m_base1904);
        // A date format on a number that is no valid date, such as -5, shows the number itself.
        setCell(row, column, text.isEmpty() ? ShortestNumberText(v) : text);
    }

    void readCells()
    {
        TRecord r;
        while (m_records.next(r) && r.type != rEOF) {
            const QByteArrayView d = r.data;
            if (r.type == rBOF) {  // an embedded chart: skip to its end
                // Charts can hold further BOF and EOF pairs, so the depth is counted; stopping at
                // the first EOF could take chart records for cells of the sheet.
                int depth = 1;
                while (depth > 0 && m_records.next(r))
                    depth += r.type == rBOF ? 1 : r.type == rEOF ? -1 : 0;
                continue;
            }
            // The cell records handled below start with row, column and format index, two bytes
            // each; shorter ones cannot be cells.
            if (d.size() < 6)
                continue;
            const quint16 row = u16(d, 0), column = u16(d, 2), xf = u16(d, 4);
            switch (r.type) {
            case rLABELSST:
                if (d.size() >= 10) {
                    const quint32 index = u32(d, 6);
                    if (index < quint32(m_sst.size()))
                        setCell(row, column, m_sst[index]);
                }
                break;
            case rLABEL:
            case rRSTRING: {
                QString text;
                if (recordString(r, 6, text))
                    setCell(row, column, text);
                break;
            }
            case rNUMBER:
                if (d.size() >= 14)
                    setNumber(row, column, xf, f64(d, 6));
                break;
            case rRK:
                if (d.size() >= 10)
                    setNumber(row, column, xf, rkValue(u32(d, 6)));
                break;
            case rMULRK: {
                // row, first column, (xf, rk) pairs, last column
                const qsizetype pairs = (d.size() - 6) / 6;
                // The 6 bytes taken off before the division are row, first column and last column,
                // so a 24-byte record holds (24 - 6) / 6 = 3 cells. Each pair brings its own
                // format, so the xf read above is not used here.
                for (qsizetype i = 0; i < pairs; ++i) {
                    const qsizetype at = 4 + 6 * i;
                    const qsizetype c = column + i;
                    if (c > 255)
                        break;
                    setNumber(row, static_cast<quint16>(c), u16(d, at), rkValue(u32(d, at + 2)));
                }
                break;
            }
            case rFORMULA:
                if (d.size() >= 14)
                    readFormulaResult(r, row, column, xf);
                break;
            case rBOOLERR:
                // Byte 7 tells an error code from a truth value; cells with an error stay empty.
                if (d.size() >= 8 && d[7] == 0)
                    setCell(row, column, d[6] ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            default: break;
            }
        }
    }

    // Uses the result stored with the formula; the formula itself is not calculated. The 8 result
    // bytes at offset 6 are a double unless the top two are 0xFFFF, a pattern no finite number
    // has; then byte 6 gives the kind of result.
    void readFormulaResult(const TRecord& r, quint16 row, quint16 column, quint16 xf)
    {
        const QByteArrayView d = r.data;
        if (u16(d, 12) != 0xFFFF) {
            setNumber(row, column, xf, f64(d, 6));
            return;
        }
        switch (static_cast<uchar>(d[6])) {
        case 0: {  // a text result in the STRING record that follows
            TRecord next;
            // A shared or array formula's record may come between.
            while (m_records.peek(next) && (next.type == rSHRFMLA || next.type == rARRAY || next.type == rTABLE))
                m_records.next(next);
            // Only peeked at until the type is known: if the text is missing, the record here may
            // be the next cell, and readCells() must still see it.
            if (m_records.peek(next) && next.type == rSTRING) {
                m_records.next(next);
                QString text;
                if (recordString(next, 0, text))
                    setCell(row, column, text);
            }
            break;
        }
        case 1: setCell(row, column, d[8] ? QStringLiteral("1") : QStringLiteral("0")); break;
        default: break;  // an error or an empty text
        }
    }

    // Makes a full rectangle just large enough for the cells that were set: with cells in row 0,
    // column 0 and row 2, column 1 it gives 3 rows of 2 texts. Without cells both limits stay -1
    // and the list is empty.
    QList<QStringList> rows() const
    {
        int lastRow = -1, lastColumn = -1;
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            lastRow = std::max<int>(lastRow, it.key() >> 8);
            lastColumn = std::max<int>(lastColumn, it.key() & 0xFF);
        }
        // Rows share one empty line until a cell is set in them, so a lone
        // cell far down and right costs little.
        QStringList empty;
        empty.resize(lastColumn + 1);
        QList<QStringList> out(lastRow + 1, empty);
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            out[it.key() >> 8][it.key() & 0xFF] = it.value();
        return out;
    }

    const QByteArray& m_stream;
    TRecords m_records;
    bool m_biff8 = true;
    bool m_base1904 = false;
    quint16 m_codepage = 0;
    QStringList m_sst;
    QHash<quint16, QString> m_formats;
    QList<quint16> m_xfFormat;
    QHash<quint32, QString> m_cells;
};

}  // namespace

// Whole numbers below 1e15 are written with all their digits, and minus zero as 0. The rest get up
// to 15 significant digits, which hides binary rounding: 0.1 + 0.2 gives 0.3, not
// 0.30000000000000004.
QString ShortestNumberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

TXlsResult ReadXlsFirstSheet(const QByteArray& File)
{
    TCompoundFile compound(File);
    if (!compound.open())
        return {};
    // BIFF8 files call the stream Workbook, BIFF5 files Book. The bytes are held in this variable
    // because the reader only refers to them while read() runs.
    const std::optional<QByteArray> stream =
        compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream)
        return {};
    return TWorkbookReader(*stream).read();
}

}  // namespace kel::sheet::detail
