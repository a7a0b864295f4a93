#pragma once

// What a document window's transaction holds while one of its dialogs
// waits for the user: the save's claim of the document (a write to
// DOKUMENT_WERSJA) and any advisory lock (numbering scopes, goods items),
// looked up from another connection in pg_locks. While it lives, every
// message the recorder shows is checked; modal windows of their own (the
// shortage and cost-batch windows) call Check from their runners.

#include "documents/stock/EditBrakTowaru.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/MessageRecorder.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kel::warehousetest {

class TDialogLocks {
public:
    TDialogLocks(kel::db::Connection& Probe, kel::db::Connection& Window)
        : m_probe(Probe)
    {
        kel::db::Query pid(Window, QStringLiteral("SELECT pg_backend_pid()"));
        pid.open();
        m_pid = pid.field(0).asInteger();
        kel::test::recorder().onShow = [this](const kel::ui::DialogRequest& R) { Check(R.text); };
    }
    ~TDialogLocks() { kel::test::recorder().onShow = nullptr; }
    TDialogLocks(const TDialogLocks&) = delete;
    TDialogLocks& operator=(const TDialogLocks&) = delete;

    // Notes the dialog What and what the window holds as it shows.
    void Check(const QString& What)
    {
        Seen << What;
        kel::db::Query q(m_probe, QStringLiteral(
                                      "SELECT string_agg(CASE WHEN L.locktype = 'advisory' THEN 'advisory' "
                                      "                       ELSE L.relation::regclass::text || ' ' || L.mode END, ', ') "
                                      "FROM pg_locks L WHERE L.pid = :P AND L.granted AND (L.locktype = 'advisory' "
                                      "  OR (L.locktype = 'relation' AND L.relation = CAST('dokument_wersja' AS regclass) "
                                      "      AND L.mode = 'RowExclusiveLock'))"));
        q.setParam(QStringLiteral("P"), m_pid);
        q.open();
        if (!q.field(0).isNull())
            Held << What + QStringLiteral(" [") + q.field(0).asString() + QStringLiteral("]");
    }

    // Runs Save with the stock shortage window, when it shows, checked as
    // "brak towaru" and answered OK (Accept) or Cancel.
    void WithShortageAnswered(bool Accept, const std::function<void()>& Save)
    {
        TStockShortage::SetModalRunner([this, Accept](TEditBrakTowaruForm&) {
            Check(QStringLiteral("brak towaru"));
            return int(Accept ? mrOk : mrCancel);
        });
        Save();
        TStockShortage::SetModalRunner(nullptr);
    }

    // Every dialog checked, and those shown while something was held.
    QStringList Seen;
    QStringList Held;

private:
    kel::db::Connection& m_probe;
    int m_pid = 0;
};

} // namespace kel::warehousetest
