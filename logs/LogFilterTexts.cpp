/*
 * Attaches the device, year, month and day lists to a filter under the SERIAL, DY, DM and DD
 * fields, each with a translated "Any ..." entry, and installs two hooks that rewrite a field's
 * text: one for what a list item shows, one for the value the item stands for.
 */
#include "logs/LogFilterTexts.h"
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"

namespace LogFilterTexts {

void Setup(TDataSetFilter& filter, std::unique_ptr<TControlAdapter> device, std::unique_ptr<TControlAdapter> year,
           std::unique_ptr<TControlAdapter> month, std::unique_ptr<TControlAdapter> day)
{
    filter.AddPart(QStringLiteral("SERIAL"), std::move(device), Tr("Any Device"));
    filter.AddPart(QStringLiteral("DY"), std::move(year), Tr("Any Year"));
    filter.AddPart(QStringLiteral("DM"), std::move(month), Tr("Any Month"));
    filter.AddPart(QStringLiteral("DD"), std::move(day), Tr("Any Day"));
    filter.OnDisplayText = [](const TBrowseQuery& q, int row, const QString& field, QString& text) {
        if (field == QLatin1String("DM")) {
            // A month number with no abbreviation keeps its number as text.
            if (const char* month = LogMonthAbbreviation(text.toInt()))
                text = Tr(month);
        } else if (field == QLatin1String("SERIAL")) {
            // The device item shows the row's _NAME text in place of its serial.
            text = q.Text(row, QStringLiteral("_NAME"));
        } else if (field == QLatin1String("DD")) {
            // Zero-padded to two digits: 5 becomes "05".
            text = QString::asprintf("%.2d", text.toInt());
        }
    };
    filter.OnValueText = [](const TBrowseQuery&, int, const QString& field, QString& text) {
        // Passed through toInt, so "03" becomes "3" and text that is no number becomes "0".
        if (field == QLatin1String("DM"))
            text = QString::number(text.toInt());
    };
}

} // namespace LogFilterTexts
