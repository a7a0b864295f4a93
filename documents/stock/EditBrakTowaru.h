#pragma once

// "Brak towaru": shown before an issue would take a warehouse below zero.
// It lists the goods that are short and lets the user issue anyway
// ("Zdejmij wszystko", offered only when negative stock is allowed, and
// then perhaps only with the acceptance of an entitled person) or not
// create the issue. An accepted shortage is written to the audit log with
// the accepting user and the document.
//
// The routines that issue goods build the dialog through TStockShortage:
// they hand it their lines (or rows they computed), and it shows the
// dialog only when something is short.

#include "core/Rights.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "ui/BaseModalForm.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QStandardItemModel;
class QTableView;

struct TShortageRow {
    QString Name;
    QString Symbol;
    kel::Decimal Missing;  // positive
};

class TEditBrakTowaruForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Connection: the document's, on which the acceptance checks the
    // accepting user (the main one when null).
    TEditBrakTowaruForm(QWidget* Owner, kel::db::Connection* Connection);

    void AddRow(const TShortageRow& Row);
    int RowCount() const;
    TShortageRow Row(int Index) const;

    // Set by the creator when the shortage needs acceptance.
    void SetAcceptanceRequired(bool Value) { m_acceptance = Value; }
    bool AcceptanceRequired() const { return m_acceptance; }
    // Negative stock allowed: "Zdejmij wszystko" is offered and is the
    // default button; otherwise only not issuing remains.
    void SetNegativeStockAllowed(bool Value);
    bool NegativeStockAllowed() const { return m_negativeAllowed; }
    // What the audit entry of an acceptance names as the document.
    void SetDocumentText(const QString& Text) { m_documentText = Text; }

    static QString AcceptanceMessage();
    static QString FooterText();
    static QString NoStockFooterText();
    static constexpr Right AcceptanceRight = Right::AcceptStockShortages;

    QGroupBox* grpBraki = nullptr;
    QTableView* grdBraki = nullptr;
    QLabel* lblPytanie = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;
    void btnCancelClick() override;

private:
    void writeAudit(int AcceptedUserId);

    QStandardItemModel* m_rows = nullptr;
    kel::db::Connection* m_connection = nullptr;
    bool m_acceptance = false;
    bool m_negativeAllowed = false;
    QString m_documentText;
};

// A goods line of an issue, for the stock check.
struct TIssueQuantity {
    int GoodsId = 0;
    kel::Decimal Quantity;
};

// The builder the issuing routines use: collects the short lines, then
// shows the dialog (created at the first short line only) with the
// company's settings.
class TStockShortage {
public:
    // NegativeStock: MIRT.B_BRAKIMAGAZYNOWE; Acceptance: MIRT.B_AKCEPTACJA_BRAKOW.
    TStockShortage(kel::db::Connection& Connection, bool NegativeStock, bool Acceptance);
    // With the company's settings read at login.
    explicit TStockShortage(kel::db::Connection& Connection);
    ~TStockShortage();

    // Checks the lines, in their order, against the stock of the warehouse
    // as the connection sees it; every line that leaves the stock below
    // zero adds a row with what it lacks. Services are never checked. One
    // statement; throws kel::db::DbError.
    void CheckLines(int WarehouseId, const QList<TIssueQuantity>& Lines);
    // A row a creator computed itself.
    void Add(const TShortageRow& Row);

    bool Short() const { return !m_rows.isEmpty(); }
    const QList<TShortageRow>& Rows() const { return m_rows; }
    // The dialog of the rows so far (null when nothing is short), ready to
    // be shown: acceptance flag and default button set.
    TEditBrakTowaruForm* Dialog(QWidget* Owner);

    // True when the goods may be issued: nothing short, or the dialog
    // ended with OK. DocumentText goes into the audit entry of an acceptance.
    bool Confirm(QWidget* Owner, const QString& DocumentText);

    // How the dialog is shown modally (tests put their own).
    using TModalRunner = std::function<int(TEditBrakTowaruForm&)>;
    static void SetModalRunner(TModalRunner Runner);

private:
    kel::db::Connection& m_c;
    bool m_negativeStock;
    bool m_acceptance;
    QList<TShortageRow> m_rows;
    QPointer<TEditBrakTowaruForm> m_form;
};
