#pragma once
// The log manager's "Settings" dialog: the downloader switches, the chart colours and line
// width (with a preview chart) and the colour and visibility of each measurement of the LOG
// View. It edits a copy of the 132-byte record; the caller stores it back on OK and writes it.
#include "logs/TLogMgrSettings.h"
#include <QColor>
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QCPItemRect;
class QCPItemStraightLine;
class QCustomPlot;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

class TLogManagerSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogManagerSettingsForm(QWidget* parent = nullptr);

    void LoadSettings(const TLogMgrSettings& record);
    // Fields no control shows keep their values.
    void StoreSettings(TLogMgrSettings& record) const;
    void RestoreDefaults(int pageTag);
    void SelectPageByTag(int tag);
    int ActivePageTag() const;

    // Asks for a colour; the colour dialog unless a test replaces it. Invalid: cancelled.
    std::function<QColor(const QColor& current)> ChooseColour;

    QTreeWidget* tvMain = nullptr;
    QStackedWidget* pcSettings = nullptr;
    QCheckBox *cbSaveGeneralLog, *cbSaveFtpLog, *cbSaveLocally, *cbKeepFiles;
    QSpinBox* edLineWidth = nullptr;
    QCustomPlot* chPreview = nullptr;
    QCheckBox* cbCursorFollowMouse = nullptr;
    // By entry number (1..15, 17..20); the others stay null.
    QToolButton* ColourButton(int entry) const { return m_buttons[size_t(entry)]; }
    QCheckBox* ShownCheck(int entry) const { return m_checks[size_t(entry)]; }
    QColor ButtonColour(int entry) const { return m_colours[size_t(entry)]; }

private:
    QWidget* DownloaderPage();
    QWidget* VisualsPage();
    QWidget* ViewerPage();
    QToolButton* MakeColourButton(int entry, QWidget* parent);
    void SetButtonColour(int entry, const QColor& colour);
    void ColourClick(int entry);
    void ApplyPreview();

    std::array<QToolButton*, TLogMgrSettings::VisualCount> m_buttons {};
    std::array<QCheckBox*, TLogMgrSettings::VisualCount> m_checks {};
    std::array<QColor, TLogMgrSettings::VisualCount> m_colours {};
    std::array<TColor, TLogMgrSettings::VisualCount> m_stored {}; // kept as stored (the button face stays symbolic)
    QCPItemStraightLine* m_previewCursor = nullptr;
    QCPItemRect* m_previewBand = nullptr;
};

// The dialog for one use: loaded from the record, opened at the page of that tag, stored back
// into the record on OK. True on OK.
bool EditLogManagerSettings(QWidget* parent, TLogMgrSettings& record, int pageTag);
