#pragma once

// The yearly sales reports: the months of one year side by side, "I" to
// "XII" and "Suma", per customer (TRaportKlientRocznieForm) or per goods
// group (TRaportGrupaRocznieForm). Opened by the document opener (window
// types 29 and 30): the year's dialog comes first, owned by the main
// window, and a Cancel there leaves no window; "Wykonaj ponownie" asks
// again, owned by the report.

#include "reports/base/ReportGrid.h"
#include "reports/yearly/RaportDokumentForm.h"

class TRaportRocznieForm : public TRaportDokumentForm {
    Q_OBJECT
public:
    TRaportRocznieForm(const TDocumentWindowInputs& In, const QString& GridName, const QString& Caption);

    int Year = 0;  // the server's year when the window was made
    QLabel* lblParametry = nullptr;

    void PrepareShow(bool& CanShow) override;

protected:
    // "<caption> [<year>]".
    QString AuditText() const override;
    // The grid's columns: the name under FixedBand, then for every month and
    // the year the two fields of Pair under the month's band.
    struct TPairColumn {
        QChar Prefix;
        QString Caption;
        int Decimals;
    };
    static QVector<TReportColumn> YearColumns(const QString& FixedBand, const TPairColumn& First,
                                              const TPairColumn& Second);
    // The parameters page's text of the current values.
    virtual QString ParametersText() const;
    void ShowParametersText();
};

class TRaportKlientRocznieForm : public TRaportRocznieForm {
    Q_OBJECT
public:
    explicit TRaportKlientRocznieForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Roczne sprzedaż dla kontrahentów - ZESTAWIENIA"); }

    int GroupId = 0;          // the customer group, 0 for all
    QString GroupName;
    QString GroupFragment;    // "\r\nGrupa kontrahentów: <name> ", empty for all

    // "Raport miesięcznych obrotów klientów za rok <year>".
    QString PrintTitle() const override;

protected:
    bool AskParams(QWidget* Owner) override;
    void OpenQuery() override;
    QString ResultCaption() const override;
    // Print and export only with rows.
    bool OutputAllowed() const override;
    QString ParametersText() const override;
};

class TRaportGrupaRocznieForm : public TRaportRocznieForm {
    Q_OBJECT
public:
    explicit TRaportGrupaRocznieForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Roczna sprzedaż grup towarów - ZESTAWIENIA"); }

    // "Raport obrotu towarów z podziałem na grupy za rok <year>".
    QString PrintTitle() const override;

protected:
    bool AskParams(QWidget* Owner) override;
    void OpenQuery() override;
    QString ResultCaption() const override;
};
