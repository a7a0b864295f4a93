#pragma once

// Registers the launcher of the SQL report.
void RegisterSqlReportWindows();
