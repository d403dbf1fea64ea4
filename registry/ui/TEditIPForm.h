#pragma once
// A small dialog asking for one IPv4 address.
#include <QDialog>

class TIPEdit;

class TEditIPForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditIPForm(QWidget* owner = nullptr);
    TIPEdit* edIP = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
