#pragma once

#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace routines_test {

// A data module on this binary's company database, with the stock-buffer
// function that CommitTransaction calls standing in when the catalogue has
// none yet.
inline TDM* connectDataModule()
{
    TDM* dm = new TDM();
    dm->ConnectMain(kel::test::companyDatabase());
    dm->MirtConnection->exec(QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'przelicz_towar_bufor') THEN "
        "CREATE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer LANGUAGE sql AS 'SELECT 0'; END IF; END $$"));
    return dm;
}

inline QVariant value(TDM& dm, const QString& sql)
{
    return dm.QueryValue(sql);
}

inline int intValue(TDM& dm, const QString& sql)
{
    return dm.QueryValue(sql, TNullAs::Zero).toInt();
}

inline QString textValue(TDM& dm, const QString& sql)
{
    return dm.QueryValue(sql, TNullAs::EmptyString).toString();
}

// Records the windows it is asked to open and keeps their connections, as
// a document window would until it closes.
class RecordingOpener : public TDocumentOpener {
public:
    std::vector<TOpenDocumentRequest> requests;
    std::vector<std::unique_ptr<kel::db::Connection>> connections;

    int OpenDocument(const TOpenDocumentRequest& Request) override
    {
        requests.push_back(Request);
        if (Request.OwnsConnection && Request.Connection)
            connections.emplace_back(Request.Connection);
        return 1;
    }
    // Closes every window without saving.
    void closeAll()
    {
        for (auto& c : connections)
            if (c->isOpen() && c->inTransaction())
                c->exec(QStringLiteral("ROLLBACK"));
        connections.clear();
        requests.clear();
    }
};

} // namespace routines_test
