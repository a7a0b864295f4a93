#pragma once

// Registers the receivables and payables lists behind their launcher rows.
void RegisterReceivablesListWindows();
