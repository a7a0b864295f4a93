#pragma once

// The datasets an advance invoice and a final invoice print besides the
// invoice's own: what the advance collects per VAT rate, the earlier
// advance invoices of the chain (and their corrections, on a final
// invoice) and, on a final invoice, its lines and rates with what the
// advances took off them.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kel::reports {

struct TDatasetQuery {
    QString Dataset;
    QString Sql;
    std::vector<std::pair<QString, QVariant>> Params;
};

// Kind 1 (advance invoice): frZaliczka, frZaliczkaSuma, frFakturyZaliczkowe;
// kind 2 (final invoice): frPozycjeFSZaliczkaPo (LinesSql, the invoice's
// line query, with the advance taken off each line),
// frPozycjeFSZaliczkaPoGrupowanieVat, frPozycjeFSZaliczkaPoSumaVat,
// frZaliczkaPo, frZaliczkaPoSuma, frFakturyZaliczkoweKorekty; none for
// kind 0. ChainHead is the invoice's first advance invoice
// (X_FS_ZALICZKA_DODATKOWA).
std::vector<TDatasetQuery> AdvanceDatasets(int Kind, int FsId, int TTyp, int CustomerId, const QVariant& ChainHead,
                                           const QString& LinesSql);

} // namespace kel::reports
