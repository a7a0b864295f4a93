#pragma once

// The period and document-kind dialog of the VAT register files: the
// period panel and seven boxes in two groups, "Sprzedaż" and "Zakup". The
// export hands its flags in and gets them back after the dialog whether or
// not the user confirmed (after Cancel they are the flags it gave); the
// flags change only with "Wykonaj". The dialog remembers only its period.

#include "exchange/jpk/JpkVatFlags.h"
#include "exchange/jpk/RaportJPK.h"

class QCheckBox;
class QGroupBox;

class TRaportJPKVatParamForm : public TRaportJPKParamForm {
    Q_OBJECT
public:
    explicit TRaportJPKVatParamForm(QWidget* Owner);

    QGroupBox* gbSprzedaz = nullptr;
    QGroupBox* gbZakup = nullptr;
    QCheckBox* chkSprzedazFaktura = nullptr;
    QCheckBox* chkSprzedazParagon = nullptr;
    QCheckBox* chkSprzedazKorekta = nullptr;
    QCheckBox* chkSprzedazZakupFaktura = nullptr;
    QCheckBox* chkSprzedazZakupKorekta = nullptr;
    QCheckBox* chkZakupFaktura = nullptr;
    QCheckBox* chkZakupKorekta = nullptr;

    // The dialog's result: the flags as the last "Wykonaj" left them.
    TJpkVatFlags Flags;

    // The caption, the period (dates that are not null) and the flags.
    void SetParams(const QString& Caption, const QDateTime& DataOd, const QDateTime& DataDo, const TJpkVatFlags& Value);
    // The launcher's values: DateFrom, DateTo and the flags by their names.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    QVariantMap Results() const override;

protected:
    void btnOKClick() override;

private:
    std::array<QCheckBox*, 7> boxes() const;
};

// Registers the dialog behind its launcher.
void RegisterRaportJPKVatParamForm();

// The launcher's call with the export's own values: true only for
// "Wykonaj"; the period and the flags are copied back in any case.
bool ShowRaportJPKVatParamForm(QWidget* Owner, const QString& Caption, QDate& DataOd, QDate& DataDo,
                               TJpkVatFlags& Flags);
