#pragma once
// The fleet file: one section per receiver, "key = value" lines, "#" or ";" comments.
//   [defaults]        keys for every receiver that follows (may appear again)
//   [DEMO0001]        a receiver; its serial is the section name unless "serial" says otherwise
//   data_port = 20011
#include "sim/TSimConfig.h"
#include <QList>
#include <QString>

namespace TSimFleetFile {

// Appends the receivers of text to out; false with "line N: reason" on the first error.
bool Parse(const QString& text, QList<TSimConfig>* out, QString* error);
bool Load(const QString& path, QList<TSimConfig>* out, QString* error);
// count receivers named prefix + number (8 characters), ports from firstPort on in pairs
// (data, status); firstPort 0 gives every receiver free ports.
QList<TSimConfig> Generate(int count, const TSimConfig& base, const QByteArray& prefix, uint16_t firstPort);

} // namespace TSimFleetFile
