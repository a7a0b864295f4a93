#pragma once
// Polish texts for Qt's own dialogs and widgets (standard buttons, edit
// menus, file, print and preview dialogs). Installed once at start-up,
// before any window is created.
#include <QTranslator>

class TPolishTexts : public QTranslator {
    Q_OBJECT
public:
    explicit TPolishTexts(QObject* Parent = nullptr);
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs the Polish texts on the application (once): Qt's Polish
// translations (qtbase_pl from Qt's translations folder, when installed),
// then the table above over them.
void InstallPolishTexts();
// Loads and installs Qt's Polish translations (once); false when they are
// not installed.
bool InstallQtPolishTranslations();
