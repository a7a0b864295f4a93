#pragma once

// "Użytkownicy i uprawnienia": the accounts of the program. New accounts,
// changes and passwords go through the user editor; the list deletes
// accounts and turns them on and off. No stored password reaches it.

#include "ui/BaseListForm.h"

#include <QColor>

class QLabel;

class TListUzytkownikForm : public TBaseListForm {
    Q_OBJECT
public:
    TListUzytkownikForm(QWidget* Owner, TBaseListMode Mode, int AppWindow);

    QAction* actAktywuj = nullptr;
    QAction* actDeaktywuj = nullptr;
    QLabel* lblPozycji = nullptr;

    void UpdateActions() override;
    // Rows of inactive accounts are grey in every cell.
    QColor RowBackground(int Row) const;

    void NowyUzytkownik();
    void ZmienDane();
    void Usun();
    void Aktywuj(bool Active);

private:
    QVariant currentValue(const QString& Field) const;
    void listReset();
};
