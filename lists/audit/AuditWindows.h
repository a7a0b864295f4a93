#pragma once

// Registers the launcher of the audit viewer.
void RegisterAuditWindows();
