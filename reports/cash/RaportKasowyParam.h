#pragma once

// The cash report's parameter dialog: the period and one cash desk, the
// desk remembered between runs (the home desk -1 at first; a remembered
// desk since deleted falls back to it). "Wykonaj" needs a desk.

#include "reports/base/ReportParamDialog.h"

class QComboBox;

class TRaportKasowyParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportKasowyParamForm(QWidget* Owner);

    static QString StoredDeskValue() { return QStringLiteral("WALUTA_ID"); }
    static QString DeskIdResult() { return QStringLiteral("KasaId"); }
    static QString DeskNameResult() { return QStringLiteral("KasaNazwa"); }

    QComboBox* edtKasa = nullptr;

    // The chosen desk: 0 when none is chosen.
    int KasaId() const { return m_kasaId; }
    QString KasaNazwa() const { return m_kasaNazwa; }
    // Chooses the desk of Id (no desk when it is not listed).
    void SetKasaId(int Id);

    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    QVariantMap Results() const override;
    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void openDesks();
    void deskChanged();

    int m_kasaId = 0;
    QString m_kasaNazwa;
};
