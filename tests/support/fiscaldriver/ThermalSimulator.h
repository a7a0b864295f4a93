#pragma once

// A Posnet Thermal printer at the far end of a pseudo-terminal pair. It
// reads frames (ESC "P" body checksum ESC "\") and single ENQ bytes on its
// own thread, checks every checksum, keeps the receipts it was sent and
// their numbers, answers ENQ with a scripted busy phase and the receipt
// number query with its last number, and can fall silent.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace kel::test {

class ThermalSimulator {
public:
    // Opens the device (the far end of the pair) and starts listening.
    explicit ThermalSimulator(const QString& Device, int LastReceiptNumber = 0);
    ~ThermalSimulator();
    ThermalSimulator(const ThermalSimulator&) = delete;
    ThermalSimulator& operator=(const ThermalSimulator&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // The number of ENQ answers with the lowest bit clear (busy) before the
    // printer reports ready.
    void SetBusyAnswers(int Count);
    // A silent printer reads everything and answers nothing.
    void SetSilent(bool Silent);
    // A delay before the number reply.
    void SetNumberReplyDelayMs(int Ms);

    struct Receipt {
        QList<QByteArray> Lines;  // line bodies
        QByteArray Closing;       // the closing body
        int Number = 0;
    };

    // Everything received so far, byte for byte.
    QByteArray Received() const;
    // The frames received, whole, in order.
    QList<QByteArray> Frames() const;
    // Frames whose checksum was wrong or missing, and bytes outside frames
    // other than ENQ.
    QList<QByteArray> Faults() const;
    int EnqCount() const;
    QList<Receipt> Receipts() const;
    bool ReceiptOpen() const;
    int LastNumber() const;
    int Cancels() const;
    // Waits until Received() has at least Bytes bytes (or Ms pass).
    bool WaitForBytes(qsizetype Bytes, int Ms) const;

private:
    void run();
    void handleByte(char c);
    void handleFrame(const QByteArray& frame);
    void reply(const QByteArray& bytes);

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    QByteArray m_frame;
    bool m_inFrame = false;
    QList<QByteArray> m_frames;
    QList<QByteArray> m_faults;
    int m_enq = 0;
    int m_busy = 0;
    bool m_silent = false;
    int m_numberDelay = 0;
    QList<Receipt> m_receipts;
    Receipt m_current;
    bool m_open = false;
    int m_number = 0;
    int m_cancels = 0;
};

} // namespace kel::test
