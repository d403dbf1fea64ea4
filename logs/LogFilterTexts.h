#pragma once
// What the log lists of both filter pages show and which value each item stands for: the
// device as "[serial] name", the month by its (translated) abbreviation, the day with two
// digits, the year as stored. Items stand for the raw SERIAL, DY, DM and DD values.
#include "logs/TDataSetFilter.h"

namespace LogFilterTexts {

// Adds the four parts (device, year, month, day) over the given lists and the text hooks.
void Setup(TDataSetFilter& filter, std::unique_ptr<TControlAdapter> device, std::unique_ptr<TControlAdapter> year,
           std::unique_ptr<TControlAdapter> month, std::unique_ptr<TControlAdapter> day);

} // namespace LogFilterTexts
