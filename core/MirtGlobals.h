#pragma once

// Program-wide values. The workstation values are read from the settings
// store when the program starts (LoadWorkstationGlobals) and written back
// when it ends (SaveWorkstationGlobals); the program's main calls both, in
// place of unit start-up and shut-down code, so that they run after the
// application object (and a test's private settings folder) exists.

#include <QString>

// Workstation values (key Settings).
extern int AktMag;
extern int MF_Left;
extern int MF_Top;
extern int MF_Width;
extern int MF_Height;
extern QString ArchFolder;

// Floating-windows mode (setting FVIEW, read by the start-up).
extern bool FloatingWindows;

// Set at login.
extern int CurrentUserId;
extern QString CurrentUserName;
extern QString CurrentProfileName;
extern QString ProfileDatabase;
extern QString ProfileUser;
extern QString ProfilePort;
extern int SchemaVersion;
extern QString CompanyHeaderText;
extern QString CurrentWarehouseName;

// The current document profile (0 = none).
extern int CurrentProfileId;

// Proxy of the downloads; the password in clear, as the proxy needs it.
extern bool ProxyEnabled;
extern QString ProxyAddress;
extern QString ProxyPort;
extern QString ProxyLogin;
extern QString ProxyPassword;

// Flag of the calendar event editor; true from the start.
extern bool EventEditorFlag;

// Reads AktMag, MF_Left, MF_Top, MF_Width, MF_Height and ArchFolder, in
// this order, when the Settings key exists. The first missing or unreadable
// value ends the reading; it and the values after it stay 0 or empty.
// Never creates the key. Sets EventEditorFlag.
void LoadWorkstationGlobals();
// Writes the six workstation values, creating the Settings key.
void SaveWorkstationGlobals();

// Reads the proxy settings (SERWER_PROXY...) into the proxy globals; the
// stored password form is turned back into the password.
void LoadProxySettings();
