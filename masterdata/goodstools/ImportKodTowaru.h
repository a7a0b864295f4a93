#pragma once

// "Import kodów towarów": goods codes read from a spreadsheet (.xls or
// .xlsx), matched to goods by code, corrected by hand and written into the
// goods. The window owns a connection of its own in auto-commit, on which
// a temporary table holds the sheet's rows; the codes are written in one
// transaction.

#include "platform/sheet/Workbook.h"
#include "ui/BaseModalForm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QTableWidget;
class QToolButton;
class TDM;

namespace kel::goodstools {

// The headers the import needs, in the order it looks for them.
enum class TImportColumn { Category = 0, Name = 1, Code = 2 };

struct TImportRow {
    int Id = 0;
    QString Category, Name, Code;
    int GoodsId = 0;  // 0: none assigned
};

// The rows the combo "Towary:" shows.
enum class TImportFilter { All = 0, Assigned = 1, Unassigned = 2 };

class TImportKodTowaruLogic {
public:
    TImportKodTowaruLogic(TDM& Dm, kel::db::Connection& Connection);

    void CreateTable();
    // The first column whose header, upper-cased, is the whole text asked
    // for ("KATEGORIA", "NAZWA", "KOD TOWARU"); -1 when none.
    static int FindColumn(const QStringList& Headers, TImportColumn Column);
    // Replaces the import rows by the sheet's data rows from the columns
    // given, drops the rows with all three cells empty and assigns the goods
    // whose code matches ignoring case. False when the server refused.
    bool Load(const kel::sheet::TSheet& Sheet, int CategoryColumn, int NameColumn, int CodeColumn, QWidget* Owner);
    void Clear();
    // One goods item is assigned to one row at most: a row that had it
    // loses it. GoodsId 0 takes the assignment away.
    bool Assign(int RowId, int GoodsId, QWidget* Owner);
    QList<TImportRow> Rows(TImportFilter Filter = TImportFilter::All) const;
    // The goods a row may be assigned (goods, not services), by name.
    QList<std::pair<int, QString>> Goods() const;
    // For every row in order: its code is taken away from every other goods
    // item and given to the assigned one. All or nothing; false with the
    // server's text.
    bool UpdateCodes(QString& Error);

private:
    TDM& m_dm;
    kel::db::Connection& m_connection;
};

}  // namespace kel::goodstools

// "Wybór kolumy": one of the sheet's headers; the column number or -1.
class TImportKodTowaruParamForm : public TBaseModalForm {
    Q_OBJECT
public:
    TImportKodTowaruParamForm(QWidget* Owner, const QStringList& Headers, const QString& Caption, const QString& Label);
    QComboBox* cbKolumna = nullptr;
    int ChosenColumn() const;
};

class TImportKodTowaruForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TImportKodTowaruForm(QWidget* Owner);
    ~TImportKodTowaruForm() override;

    QToolButton* btnOtworz = nullptr;
    QComboBox* cbTowary = nullptr;
    QTableWidget* Grid = nullptr;

    kel::goodstools::TImportKodTowaruLogic& Logic() { return *m_logic; }
    // "Otwórz" with the file already chosen (the button asks for it).
    void OpenFile(const QString& Path);
    void Reload();
    // The column dialog for a missing header; tests replace it.
    using TColumnChooser = std::function<int(const QStringList& Headers, const QString& Caption, const QString& Label)>;
    void SetColumnChooser(TColumnChooser Chooser) { m_chooser = std::move(Chooser); }

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void assignFromGrid(int Row, int GoodsId);
    std::unique_ptr<kel::db::Connection> m_own;
    std::unique_ptr<kel::goodstools::TImportKodTowaruLogic> m_logic;
    TColumnChooser m_chooser;
    bool m_filling = false;
};
