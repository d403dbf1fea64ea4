/*
 * Builds the cursor info window's strings from one log record. Levels are integer tenths shown
 * with one decimal, and state codes use the log parser's names. The RDS and alternative-frequency
 * fields are filled only when the record has them. PS and radiotext go through RdsToText with the
 * chosen code table, so the window can call PsText and RtText alone when the table changes.
 */
#include "logs/CursorInfoTexts.h"
#include "link/Translate.h"
#include "logs/LogLineParser.h"
#include "monitor/RdsCharTable.h"
#include <QRegularExpression>

namespace {

QString Tenths(int32_t v)
{
    // Converts integer tenths to one decimal: 1234 gives "123.4" and -5 gives "-0.5".
    return QString::asprintf("%.1f", v / 10.0);
}

QString OnOff(uint8_t v)
{
    return v ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

QString TCursorInfoTexts::EmptyCaption()
{
    return Tr("Cursor Info");
}

QString TCursorInfoTexts::PsText(const QByteArray& ps, int table)
{
    return RdsToText(ps, table);
}

QString TCursorInfoTexts::RtText(char flag, const QByteArray& radioText, int table)
{
    return QStringLiteral("[") + QChar::fromLatin1(flag) + QStringLiteral("] ") + RdsToText(radioText, table);
}

TCursorInfoTexts TCursorInfoTexts::Of(const TLogRecord& r, int table)
{
    TCursorInfoTexts t;
    t.Caption = EmptyCaption() + QStringLiteral(": ") + r.Time().toString(QStringLiteral("hh:mm:ss"));
    // Listed in TLevel order, so index i holds the text of level i.
    const int32_t levels[LevelCount] = {r.MpxAverage,   r.MpxPeak,   r.MpxMinimum,   r.Pilot, r.Rds,      r.LeftAverage, r.LeftPeak,
                                        r.LeftMinimum,  r.RightAverage, r.RightPeak, r.RightMinimum, r.RF, r.Multipath};
    for (int i = 0; i < LevelCount; ++i)
        t.Levels[size_t(i)] = Tenths(levels[i]);
    // The receiver's own words, as the log file writes them.
    t.AlarmStatus = QString::fromLatin1(LogLineParser::AlarmStateName(r.AlarmState));
    t.Stereo = QString::fromLatin1(LogLineParser::StereoName(r.Stereo));
    // Without RDS, every RDS field stays empty; only RdsPresent is set.
    if (!r.RdsPresent) {
        t.RdsPresent = Tr("No");
    } else {
        t.RdsPresent = Tr("Yes");
        t.RdsMode = r.Rbds ? QStringLiteral("RBDS") : QStringLiteral("RDS");
        t.Quality = Tenths(r.RdsQuality);
        // Ber is kept in ten-thousandths: 125 gives "0.0125".
        t.Ber = QString::asprintf("%.4f", r.Ber / 10000.0);
        t.PI = r.PI.Text();
        t.PS = PsText(r.PS.Bytes(), table);
        t.PTY = r.PTY.Text();
        t.MusicSpeech = r.Music ? QStringLiteral("MUSIC") : QStringLiteral("SPEECH");
        t.TA = OnOff(r.TA);
        t.TP = OnOff(r.TP);
        t.DI = QString::number(r.DI);
        t.RT = RtText(r.RtFlag, r.RadioText.Bytes(), table);
    }
    // AfCount alone decides whether the record's Text field is read as a frequency list.
    if (r.AfCount != 0) {
        t.AfMethod = QChar::fromLatin1(r.AfMethod);
        t.AfCount = QString::number(r.AfCount);
        static const QRegularExpression separators(QStringLiteral("[, ]"));
        // Commas and spaces both separate frequencies; SkipEmptyParts drops the empty pieces that
        // ", " leaves between them.
        for (const QString& item : r.Text.Text().trimmed().split(separators, Qt::SkipEmptyParts))
            t.AfLines << item.trimmed() + QStringLiteral(" MHz");
    }
    return t;
}
