#include "config/MaintenanceTexts.h"
#include <array>

namespace {

struct TCodeRow {
    int Code;
    const char* Title;  // device codes: the short name before the line break
    const char* Detail; // nullptr for SMTP codes
};

constexpr std::array<TCodeRow, 35> kCodes{{
    {200, "(nonstandard success response, see rfc876)", nullptr},
    {211, "System status, or system help reply", nullptr},
    {214, "Help message", nullptr},
    {220, "<domain> Service ready", nullptr},
    {221, "<domain> Service closing transmission channel", nullptr},
    {250, "Requested mail action okay, completed", nullptr},
    {251, "User not local; will forward to <forward-path>", nullptr},
    {354, "Start mail input; end with <CRLF>.<CRLF>", nullptr},
    {421, "<domain> Service not available, closing transmission channel", nullptr},
    {450, "Requested mail action not taken: mailbox unavailable", nullptr},
    {451, "Requested action aborted: local error in processing", nullptr},
    {452, "Requested action not taken: insufficient system storage", nullptr},
    {500, "Syntax error, command unrecognised", nullptr},
    {501, "Syntax error in parameters or arguments", nullptr},
    {502, "Command not implemented", nullptr},
    {503, "Bad sequence of commands", nullptr},
    {504, "Command parameter not implemented", nullptr},
    {521, "<domain> does not accept mail (see rfc1846)", nullptr},
    {530, "Access denied", nullptr},
    {535, "SMTP Authentication unsuccessful/Bad username or password", nullptr},
    {550, "Requested action not taken: mailbox unavailable", nullptr},
    {551, "User not local; please try <forward-path>", nullptr},
    {552, "Requested mail action aborted: exceeded storage allocation", nullptr},
    {553, "Requested action not taken: mailbox name not allowed", nullptr},
    {554, "Transaction failed", nullptr},
    {1000, "SMTP RESOLVE ERROR", "The SMTP server could not be resolved."},
    {1001, "SMTP CONNECT ERROR", "The connection to the SMTP server failed or was prematurely terminated."},
    {1002, "SMTP SESSION TIMEOUT", "The SMTP session was terminated due timeout."},
    {2000, "SMTP NOTIFICATION DISABLED", "E-mail notifications are disabled."},
    {2001, "SMTP MISSING TO FIELD", "\"Recepient\" field is empty, or not contain \"@\"."},
    {2002, "SMTP MISSING_FROM_FIELD", "Site Name String is empty. Can not fill \"From\" field."},
    {2003, "SMTP BLANK USER FIELD", "SMTP \"User Name\" field is not empty, but is blank (contains only blank characters)."},
    {2004, "SMTP EMPTY PASS FIELD", "SMTP \"User Name\" field is ok, but SMTP \"Password\" is empty."},
    {2005, "SMTP BLANK PASS FIELD", "SMTP \"User Name\" field is ok, but SMTP \"Password\" is blank."},
    {2006, "SMTP EMPTY USER FIELD", "SMTP \"User Name\" field is empty."},
}};

const TCodeRow* FindCode(int code)
{
    for (const TCodeRow& r : kCodes)
        if (r.Code == code)
            return &r;
    return nullptr;
}

const QString kBreak = QStringLiteral("\r\n");

} // namespace

bool KnownResponseCode(int code) { return FindCode(code) != nullptr; }

QString ResponseCodeText(int code, const TTranslator& tr)
{
    if (code == 0)
        return {};
    const TCodeRow* r = FindCode(code);
    if (!r)
        return MaintenanceFormat(tr, "Error Code %d", code);
    if (!r->Detail)
        return tr("SMTP Response Code: ") + QString::number(code) + kBreak + tr(r->Title);
    return tr("DEVICE Response Code: ") + QString::number(code) + kBreak + tr(r->Title) + kBreak + tr(r->Detail);
}

QString RelativeTimerText(uint32_t hundredths, const TTranslator& tr)
{
    return MaintenanceFormat(tr, "Relative Timer: %d s", int(hundredths / 100));
}

QString RunningSinceText(uint32_t hundredths, const TTranslator& tr)
{
    const uint32_t s = hundredths / 100;
    return MaintenanceFormat(tr, "Runing Since: %d:%.2d:%.2d:%.2d:%.2d", int(s / 604800), int(s % 604800 / 86400),
                             int(s % 86400 / 3600), int(s % 3600 / 60), int(s % 60));
}

QString MonthName(int month, const TTranslator& tr)
{
    static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 0 || month > 11)
        return QString::number(month);
    return tr(kNames[month]);
}

QString UnknownValueText(const char* label, int value, const TTranslator& tr)
{
    return tr(label) + QString::number(value) + QLatin1Char(' ') + tr("(unknown)");
}
