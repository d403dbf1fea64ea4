#pragma once
// The About window: the splash picture with the vendor's address, links and the version.
#include "app/ui/TSplash.h"

class QLabel;
class QPushButton;

class TAboutForm : public TSplash {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner = nullptr);

    QLabel* lbAddress = nullptr;
    QLabel* lbPhones = nullptr;
    QLabel* lbWeb = nullptr;
    QLabel* lbMail = nullptr;
    QLabel* VersionLabel = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StyleLink(QLabel* label, bool hover);
};
