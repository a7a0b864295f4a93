#pragma once

// The printout of one payment demand through the print dialog, as the
// demand window and the demand list make it: the dialog with its PDF and
// e-mail drop-down and the demand's template, the calling window's
// "Liczba kopii:" panel inside it, started in the caller's output mode.

#include "core/OutputMode.h"

class QSpinBox;
class QWidget;

namespace kel::demands {

// A panel "Liczba kopii:" with its spin edit (1 at first), hidden, owned
// by Window; the panel and the edit are named PrintPanel and edtKopie.
QWidget* CreateCopiesPanel(QWidget* Window, QSpinBox** Copies);

// On OK the chosen mode becomes Window's output mode and the demand is
// printed on the main connection with the copies of the panel; the panel
// returns to Window hidden in every case. The output's result (0 printed,
// 1 mailed, 2 saved, 3 failed), or -1 when the dialog was cancelled. An
// error of the printout is shown and answers 3.
int PrintPaymentDemand(QWidget* Window, int DemandId, OutputMode Mode, QWidget* CopiesPanel, const QSpinBox* Copies);

} // namespace kel::demands
