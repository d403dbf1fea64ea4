#pragma once
// What the "Maintenance" page needs of the window around it, and nothing more: the log data
// module, the program folder, the common start and end of its commands (downloads cancelled
// and Busy set meanwhile), the other pages' filters, and the questions it asks.
#include "monitor/ui/TDeviceFormServices.h"
#include <QString>

class TDMLogMgr;

class TLogMaintenanceHost {
public:
    virtual ~TLogMaintenanceHost() = default;

    // Null when the database could not be opened.
    virtual TDMLogMgr* LogDb() const = 0;
    virtual QString ProgramDir() const = 0;
    // Asks "Cancel All Downloads?" when jobs are listed, then sets Busy and waits until every
    // job has ended. False: the operator said No, and nothing changed.
    virtual bool BeginMaintenance() = 0;
    // Clears Busy.
    virtual void EndMaintenance() = 0;
    // The other pages' filters around a change of the rows or of the database file.
    virtual void OtherFiltersOff() = 0;
    virtual void OtherFiltersOn() = 0;

    virtual int MessageBox(const QString& text, TFormMsgKind kind, int buttons) = 0;
    // An input box; false when cancelled.
    virtual bool InputQuery(const QString& title, const QString& prompt, QString& value) = 0;
    // The "Settings" dialog; false while the window has none.
    virtual bool CanOpenSettings() const = 0;
    virtual void OpenSettings() = 0;
};
