#pragma once

// Registers every window family's windows with the launcher catalogue and
// the document opener, and connects the printouts and hooks the windows
// use. The program calls it once at start-up; kel_window_status calls the
// same function, so what it reports is what the program offers. Opens no
// database and shows no window.
void RegisterProgramWindows();
