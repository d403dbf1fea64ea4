#pragma once
// The scheduler's eight 16 x 16 icons, drawn here: the on/off look of a limit check and of the
// e-mail, GSM and SNMP notifications.
class QObject;
class TImageList;

enum TSchedulerIcon : int {
    siLimitOn,
    siLimitOff,
    siEmailOn,
    siEmailOff,
    siGsmOn,
    siGsmOff,
    siSnmpOn,
    siSnmpOff,
    siCount
};

TImageList* MakeSchedulerIcons(QObject* parent);
