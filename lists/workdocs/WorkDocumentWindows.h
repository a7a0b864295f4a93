#pragma once

// Registers the launcher of the work-document list, "ShowDokumentRoboczyForm".
void RegisterWorkDocumentWindows();
