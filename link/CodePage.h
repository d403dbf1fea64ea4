#pragma once
// Stored strings and wire texts are 8-bit; the receivers and stored files use Windows-1252.
#include <QByteArray>
#include <QString>

QByteArray ToCodePage(const QString& text);
QString FromCodePage(const QByteArray& bytes);
