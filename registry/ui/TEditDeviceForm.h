#pragma once
// The modal dialog for a new device or for the identity, address and access data of an
// existing one. OK closes it only when every check passes; otherwise an error balloon points
// at the first offending field and every entry stays as typed.
#include "registry/TDeviceEntryRules.h"
#include <QDialog>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TBalloon;
class TDev;
class TDevManager;
class TDeviceGroup;
class TIPEdit;

class TEditDeviceForm : public QDialog {
    Q_OBJECT
public:
    enum TMode { emNew, emEdit };

    explicit TEditDeviceForm(QWidget* owner = nullptr);
    ~TEditDeviceForm() override;

    void SetMode(TMode mode);
    TMode Mode() const { return m_mode; }
    void SetGroups(const std::vector<std::pair<QString, TDeviceGroup*>>& groups);
    void SelectGroup(const TDeviceGroup* group);
    // Edit mode: the stored identity and address; both passwords stay empty to be typed again.
    void LoadFromDevice(TDev* dev);
    TDev* Device() const { return m_device; }
    // The registry for the duplicate checks; none skips them.
    void SetRegistry(TDevManager* registry) { m_registry = registry; }

    // The chosen group, or none when the typed text names a group to be created.
    TDeviceGroup* SelectedGroup() const;
    QString GroupText() const;
    TDeviceEntry Entry() const;
    int ModeIndex() const;

    // Runs the checks; on failure shows the balloon and returns false.
    bool Validate();
    TBalloon* ErrorBalloon() const { return m_balloon; }
    QLabel* ErrorLabel() const { return m_errorLabel; }

    QComboBox* cbGroups = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edSerial = nullptr;
    QComboBox* cbMode = nullptr;
    TIPEdit* edIP = nullptr;
    QSpinBox* edDataPort = nullptr;
    QSpinBox* edStatusPort = nullptr;
    QLineEdit* edFTPUser = nullptr;
    QLineEdit* edFTPPassword = nullptr;
    QLineEdit* edPassword = nullptr;

public Q_SLOTS:
    void accept() override;

private:
    void ShowError(QWidget* control, const QString& text);
    QWidget* ControlOf(TEntryField field) const;

    TMode m_mode = emNew;
    TDev* m_device = nullptr;
    TDevManager* m_registry = nullptr;
    TBalloon* m_balloon = nullptr;
    QLabel* m_errorLabel = nullptr;
    QString m_storedFTPUser; // may be longer than the field holds
};
