#pragma once

// Registers the windows of user and rights administration behind their
// launcher rows.
void RegisterUserWindows();
