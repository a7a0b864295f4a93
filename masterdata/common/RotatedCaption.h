#pragma once

// The caption down the left edge of a master-data card ("KARTA TOWARU",
// "KARTA KONTRAHENTA").

#include <QWidget>

class TRotatedCaption : public QWidget {
public:
    TRotatedCaption(const QString& Text, QWidget* Parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
};
