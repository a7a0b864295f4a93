#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kel::fiscal {

// A write to the result file or the log failed: the run ends at once.
class TOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result file "fiskgate_wynik.txt" (new on every run) and the monthly
// log "<month>_<year>_logs.txt" (appended), both in the working folder, in
// code page 1250 with CR LF. Both are created readable by their owner only:
// the log keeps every instruction of the month.
class TResultFiles {
public:
    static constexpr const char* ResultFileName = "fiskgate_wynik.txt";
    static QString LogFileName(const QDate& today);

    TResultFiles() = default;
    ~TResultFiles();
    TResultFiles(const TResultFiles&) = delete;
    TResultFiles& operator=(const TResultFiles&) = delete;

    // The result file emptied, then the log opened; throws TOutputError.
    void Open(const QString& folder, const QDate& today);
    void Close();

    // The log's header of a run: time stamp, the instruction text as given
    // (passwords already masked) and the start of the output part.
    void WriteLogHeader(const QDateTime& now, const QString& instruction);
    // "0" and the lines that follow it, to both files.
    void WriteSuccess(const QStringList& lines = {});
    // "1", the messages, one more line end, to both files.
    void WriteFailure(const QStringList& messages);

private:
    void writeResult(const QByteArray& bytes);
    void writeLog(const QByteArray& bytes);

    int m_result = -1;
    int m_log = -1;
};

} // namespace kel::fiscal
