/*
 * Turns numeric codes and uptimes into translated maintenance texts. Response codes are looked up
 * in a fixed table whose strings are marked with N_ and translated at the point of use through the
 * translator passed in. A row without a Detail is formatted as an SMTP reply, and a row with one
 * as a device code with an extra description line.
 */
#include "config/MaintenanceTexts.h"
#include "link/Translate.h"
#include <array>

namespace {

// One known code; a non-null Detail selects the three-line device format in ResponseCodeText.
struct TCodeRow {
    int Code;
    const char* Title;  // device codes: the short name before the line break
    const char* Detail; // nullptr for SMTP codes
};

// Codes below 1000 are SMTP replies with a title only. Codes 1000 and above carry both a title and
// a detail.
constexpr std::array<TCodeRow, 35> kCodes{{
    {200, N_("(nonstandard success response, see rfc876)"), nullptr},
    {211, N_("System status, or system help reply"), nullptr},
    {214, N_("Help message"), nullptr},
    {220, N_("<domain> Service ready"), nullptr},
    {221, N_("<domain> Service closing transmission channel"), nullptr},
    {250, N_("Requested mail action okay, completed"), nullptr},
    {251, N_("User not local; will forward to <forward-path>"), nullptr},
    {354, N_("Start mail input; end with <CRLF>.<CRLF>"), nullptr},
    {421, N_("<domain> Service not available, closing transmission channel"), nullptr},
    {450, N_("Requested mail action not taken: mailbox unavailable"), nullptr},
    {451, N_("Requested action aborted: local error in processing"), nullptr},
    {452, N_("Requested action not taken: insufficient system storage"), nullptr},
    {500, N_("Syntax error, command unrecognised"), nullptr},
    {501, N_("Syntax error in parameters or arguments"), nullptr},
    {502, N_("Command not implemented"), nullptr},
    {503, N_("Bad sequence of commands"), nullptr},
    {504, N_("Command parameter not implemented"), nullptr},
    {521, N_("<domain> does not accept mail (see rfc1846)"), nullptr},
    {530, N_("Access denied"), nullptr},
    {535, N_("SMTP Authentication unsuccessful/Bad username or password"), nullptr},
    {550, N_("Requested action not taken: mailbox unavailable"), nullptr},
    {551, N_("User not local; please try <forward-path>"), nullptr},
    {552, N_("Requested mail action aborted: exceeded storage allocation"), nullptr},
    {553, N_("Requested action not taken: mailbox name not allowed"), nullptr},
    {554, N_("Transaction failed"), nullptr},
    {1000, N_("SMTP RESOLVE ERROR"), N_("The SMTP server could not be resolved.")},
    {1001, N_("SMTP CONNECT ERROR"), N_("The connection to the SMTP server failed or was prematurely terminated.")},
    {1002, N_("SMTP SESSION TIMEOUT"), N_("The SMTP session was terminated due timeout.")},
    {2000, N_("SMTP NOTIFICATION DISABLED"), N_("E-mail notifications are disabled.")},
    {2001, N_("SMTP MISSING TO FIELD"), N_("\"Recepient\" field is empty, or not contain \"@\".")},
    {2002, N_("SMTP MISSING_FROM_FIELD"), N_("Site Name String is empty. Can not fill \"From\" field.")},
    {2003, N_("SMTP BLANK USER FIELD"), N_("SMTP \"User Name\" field is not empty, but is blank (contains only blank characters).")},
    {2004, N_("SMTP EMPTY PASS FIELD"), N_("SMTP \"User Name\" field is ok, but SMTP \"Password\" is empty.")},
    {2005, N_("SMTP BLANK PASS FIELD"), N_("SMTP \"User Name\" field is ok, but SMTP \"Password\" is blank.")},
    {2006, N_("SMTP EMPTY USER FIELD"), N_("SMTP \"User Name\" field is empty.")},
}};

// Linear scan of the 35 rows; returns the first row with the code, or nullptr.
const TCodeRow* FindCode(int code)
{
    for (const TCodeRow& r : kCodes)
        if (r.Code == code)
            return &r;
    return nullptr;
}

// Line break placed between the prefix and code, the title and the detail.
const QString kBreak = QStringLiteral("\r\n");

} // namespace

bool KnownResponseCode(int code) { return FindCode(code) != nullptr; }

QString ResponseCodeText(int code, const TTranslator& tr)
{
    // 0 means no result, so it gives an empty text rather than "Error Code 0".
    if (code == 0)
        return {};
    const TCodeRow* r = FindCode(code);
    // A code missing from the table, e.g. 999, gives "Error Code 999" through the translated
    // format.
    if (!r)
        return MaintenanceFormat(tr, "Error Code %d", code);
    // For example, 250 gives "SMTP Response Code: 250", a break, then the translated title.
    if (!r->Detail)
        return tr("SMTP Response Code: ") + QString::number(code) + kBreak + tr(r->Title);
    return tr("DEVICE Response Code: ") + QString::number(code) + kBreak + tr(r->Title) + kBreak + tr(r->Detail);
}

// Hundredths are truncated to whole seconds, e.g. 12345 gives 123 s.
QString RelativeTimerText(uint32_t hundredths, const TTranslator& tr)
{
    return MaintenanceFormat(tr, "Relative Timer: %d s", int(hundredths / 100));
}

QString RunningSinceText(uint32_t hundredths, const TTranslator& tr)
{
    // Splits the seconds into weeks, days, hours, minutes and seconds. For example, 694861 s
    // (69486100 hundredths) gives 1 week, 1 day, 1 h, 1 min, 1 s, printed as "1:01:01:01:01". The
    // %.2d pads each field after the weeks to two digits.
    const uint32_t s = hundredths / 100;
    return MaintenanceFormat(tr, "Runing Since: %d:%.2d:%.2d:%.2d:%.2d", int(s / 604800), int(s % 604800 / 86400),
                             int(s % 86400 / 3600), int(s % 3600 / 60), int(s % 60));
}

// Months are counted from 0, so 0 gives "Jan". Anything outside 0..11, e.g. 12, comes back as the
// plain number.
QString MonthName(int month, const TTranslator& tr)
{
    static const char* const kNames[] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"), N_("May"), N_("Jun"), N_("Jul"), N_("Aug"), N_("Sep"), N_("Oct"), N_("Nov"), N_("Dec")};
    if (month < 0 || month > 11)
        return QString::number(month);
    return tr(kNames[month]);
}

// The label is translated and the value is appended directly, so any separator must be part of the
// label.
QString UnknownValueText(const char* label, int value, const TTranslator& tr)
{
    return tr(label) + QString::number(value) + QLatin1Char(' ') + tr("(unknown)");
}
