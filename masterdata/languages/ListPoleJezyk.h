#pragma once

// The translation window: every text of one kind of printout with its
// translation into one language. A typed translation is stored when the
// cursor leaves its row, and one still being typed when the window closes
// is stored then, so nothing typed is lost.

#include "masterdata/languages/Translations.h"
#include "ui/BaseModalForm.h"

#include <QAbstractTableModel>
#include <QTableView>

class QMenu;

// The rows of the window; the translation column is editable and each
// edit is written at once.
class TTranslationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TTranslationModel(kel::db::Connection& Connection, QObject* Parent);

    void Load(int LanguageId, int DocumentType);
    const QList<kel::lang::Translation>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
    // A translation could not be stored (the server's text).
    void WriteFailed(const QString& Message);

private:
    kel::db::Connection& m_connection;
    QList<kel::lang::Translation> m_rows;
};

// A grid that can hand over the text still being typed in its cell.
class TTranslationGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void CommitPending();
};

class TListPole_JezykForm : public TBaseModalForm {
    Q_OBJECT
public:
    TListPole_JezykForm(QWidget* Owner, int LanguageId, const QString& LanguageName, int DocumentType,
                        const QString& DocumentName);

    TTranslationGrid* Grid = nullptr;
    TTranslationModel* Model = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* actOdswiez = nullptr;
    QAction* actEksport = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actKopiuj = nullptr;

    // Reloads the rows, keeping the current one.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void FormShow() override;

private:
    int m_language;
    int m_type;
};
