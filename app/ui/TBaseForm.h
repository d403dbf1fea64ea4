#pragma once
// Base of the program's main windows: three life-cycle steps (prepare before the first show,
// apply after it, save at destruction), show-and-front, and the one message box that every
// user message goes through.
#include <QMainWindow>

enum TMsgKind { mkWarning, mkError, mkInformation, mkConfirmation };
enum TMsgButton { mbNone = 0, mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgButtons = int; // TMsgButton values added together

class TBaseForm : public QMainWindow {
    Q_OBJECT
public:
    // A window owned by `owner` (freed with it, shown over it).
    explicit TBaseForm(QWidget* owner = nullptr);
    // A window of its own on the desktop, with its own taskbar entry; the caller owns it.
    struct TopLevelTag {};
    explicit TBaseForm(TopLevelTag);
    ~TBaseForm() override;

    virtual void Prepare() {}
    virtual void Apply() {}
    virtual void Save() {}
    // Runs Save once; derived destructors call it first, while their members still exist.
    void RunSave();

    bool IsTopLevelForm() const { return m_topLevel; }

    // Shows the window and brings it to the front, unless a modal window is open.
    void ShowAndFront();
    static bool ModalOpen();

    // Returns the button pressed (mbCancel or mbNo when the box is closed otherwise).
    static TMsgButton MessageBox(const QString& text, TMsgKind kind, TMsgButtons buttons, TMsgButton defaultButton = mbNone);

private:
    bool m_topLevel = false;
    bool m_saved = false;
};
