#pragma once
// What the device windows take from the program around them: the translation function, the
// program's message box, the desktop's handler for files and the program folder. The program
// installs its own once at start-up; until then plain defaults serve (tests, tools).
#include "monitor/TTranslator.h"
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

enum TFormMsgKind { fmWarning, fmError, fmInformation, fmConfirmation };
// Buttons added together; the box returns the one pressed.
enum TFormMsgButton { fbNone = 0, fbYes = 1, fbNo = 2, fbOK = 4, fbCancel = 8 };

struct TDeviceFormServices {
    TTranslator Translate = Tr;
    std::function<int(const QString& text, TFormMsgKind kind, int buttons)> MessageBox;
    std::function<bool(const QUrl& url)> OpenUrl;
    std::function<QString()> ProgramDir;

    // A default for every member left empty.
    static void Install(TDeviceFormServices services);
    static const TDeviceFormServices& Get();
};
