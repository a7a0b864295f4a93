#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kel::test {

// The built fiskgate copied into a program folder of its own, with the
// printer library stand-in beside it (or without it), a separate working
// folder, and the stand-in's script and call log.
class FiskgateRig {
public:
    enum class Library { Present, Missing };
    explicit FiskgateRig(Library library = Library::Present);

    bool IsValid() const { return m_valid; }
    QString ProgramFolder() const;
    QString WorkFolder() const;
    QString WorkFile(const QString& name) const;

    // The stand-in's script for the next runs (see FprnUserStandIn.cpp).
    void SetScript(const QByteArray& script);
    // Where the stand-in reads its script and writes its calls; a test that
    // lets another program start fiskgate (or loads the stand-in itself)
    // points KEL_FPRN_SCRIPT and KEL_FPRN_LOG at these.
    QString ScriptPath() const;
    QString CallLogPath() const;
    // The calls logged so far, decoded, with their times (ms since load).
    QStringList Calls(QList<qint64>* times = nullptr) const;
    // An instruction file in the working folder, in code page 1250.
    void WriteInstruction(const QString& name, const QString& text);
    void WriteInstructionBytes(const QString& name, const QByteArray& bytes);

    struct Run {
        bool Finished = false;
        int ExitCode = -1;
        QByteArray Result;   // the result file as written (empty when missing)
        bool ResultExists = false;
        QByteArray Log;      // what this run appended to the monthly log
        QStringList Calls;   // the printer calls of this run, decoded
        QList<qint64> CallTimes;  // ms since the library was loaded, per call
        QString Stderr;
    };
    Run Execute(const QStringList& arguments);

    // The monthly log's file name for today.
    static QString LogFileName();
    // Today as an instruction file writes it.
    static QString Today();

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};

// Calls with the names given only ("cmSaleItem", ...), in order.
QStringList CallsOf(const QStringList& calls, const QStringList& functions);

} // namespace kel::test
