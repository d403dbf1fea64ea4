#pragma once
// Reading back a PDF the program wrote, with poppler's command-line tools: its text, a page
// as an image, its document information.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qmtest {

inline QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1-based), in reading order.
inline QString PdfText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline int PdfPages(const QString& pdf)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// One page (1-based) rendered at dpi.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi = 40)
{
    QTemporaryDir dir;
    const QString n = QString::number(page);
    const QString stem = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

// Pixels that are not (nearly) white inside a rectangle given in fractions of the image.
inline int InkIn(const QImage& image, double x0, double y0, double x1, double y1, bool colouredOnly = false)
{
    int ink = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = int(y0 * img.height()); y < int(y1 * img.height()); ++y)
        for (int x = int(x0 * img.width()); x < int(x1 * img.width()); ++x) {
            const QColor c = img.pixelColor(x, y);
            const bool coloured = std::abs(c.red() - c.green()) > 60 || std::abs(c.green() - c.blue()) > 60 ||
                                  std::abs(c.red() - c.blue()) > 60;
            if (colouredOnly ? coloured : qGray(c.rgb()) < 200)
                ++ink;
        }
    return ink;
}

} // namespace qmtest
