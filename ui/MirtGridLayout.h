#pragma once

// Layouts of grid views kept per user under
// \Software\VORN\KEL\Grids\<form name>\<view name>: column order, widths,
// hidden columns and the sort column. Columns are matched by their header
// (Qt::UserRole text when the model gives one, else the display text), so a
// model that gained or lost columns keeps the layout of the others; columns
// the store does not know keep their design place.
//
// The view's Tag says what may be done with its layout:
//   0 normal, 1 never stored or restored, 2 reset pending (not stored again
//   until the window is opened anew).

#include <QString>

class QTableView;
class QWidget;

enum GridViewTag { GridTagNormal = 0, GridTagNoStore = 1, GridTagResetPending = 2 };

int GetGridViewTag(const QTableView* View);
void SetGridViewTag(QTableView* View, int Tag);

// The settings key of the view's layout; Form defaults to the view's
// window. Empty when the form or the view has no usable object name.
QString GridLayoutKey(const QTableView* View, const QWidget* Form = nullptr);

// Stores the layout unless the Tag is 1 (or a reset is pending).
void StoreGridLayout(QTableView* View, const QWidget* Form = nullptr);
// Restores the stored layout unless the Tag is 1; no stored layout leaves
// the design layout.
void RestoreGridLayout(QTableView* View, const QWidget* Form = nullptr);
// Deletes the stored layout, marks the view reset-pending and tells the
// user the design layout comes back when the window is opened again.
void ResetGridLayout(QWidget* Form, QTableView* View);
