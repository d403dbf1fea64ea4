// libFuzzer builds only: the application object the Qt classes expect, and quiet Qt warnings
// (a hostile input provokes many, and printing them would dominate the run).
#include <QCoreApplication>
#include <QtGlobal>
#include <memory>

namespace {
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(text));
        abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Kept until the process ends: destroying it after Qt's own statics crashes at exit.
    static QCoreApplication* app = nullptr;
    if (!app)
        app = std::make_unique<QCoreApplication>(*argc, *argv).release();
    qInstallMessageHandler(Quiet);
    return 0;
}
