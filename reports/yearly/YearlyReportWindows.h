#pragma once

// Registers the yearly sales reports (window types 29 and 30), the goods
// demand report (type 33) and the year dialogs behind their launcher rows.
void RegisterYearlyReportWindows();
