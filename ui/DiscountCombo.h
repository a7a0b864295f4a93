#pragma once

// The discount picker of document and price windows, filled from RABAT.

#include "platform/db/Connection.h"

class QComboBox;

// The combo lists every discount ("12,50%") with its id as item data, in
// ascending order; SelectId, when not 0, is chosen.
void FillRabatCombo(kel::db::Connection& Connection, int SelectId, QComboBox* Combo);
