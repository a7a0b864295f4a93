#pragma once

#include "platform/db/Connection.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks for the server and the short name of a new company.
class TNowyPodmiotForm : public QDialog {
    Q_OBJECT
public:
    explicit TNowyPodmiotForm(QWidget* Owner = nullptr);
    ~TNowyPodmiotForm() override;

    QGroupBox* grpPolaczenie = nullptr;
    QLineEdit* edtHostName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* grpPodmiot = nullptr;
    QLineEdit* edtPodmiot = nullptr;
    QPushButton* btnUtworz = nullptr;
    QPushButton* btnAnuluj = nullptr;

    // User postgres on the database postgres, the server's default port;
    // host and password from the fields when it connects.
    std::unique_ptr<kel::db::Connection> Connection;

    // Disconnects, takes host and password from the fields and connects.
    // Throws db::DbError.
    void ConnectServer();

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
