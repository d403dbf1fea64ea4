/*
 * Keeps one process-wide set of form services and hands it out by reference through Get. The set
 * is built on the first call, with every empty member given a default. Install replaces the whole
 * set after giving any empty member of the new one the same defaults. Because Get returns a
 * reference, a later Install also changes what earlier callers see through it.
 */
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/DatabaseSetup.h"
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace {

int PlainMessageBox(const QString& text, TFormMsgKind kind, int buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    switch (kind) {
    case fmWarning: box.setIcon(QMessageBox::Warning); break;
    case fmError: box.setIcon(QMessageBox::Critical); break;
    case fmInformation: box.setIcon(QMessageBox::Information); break;
    case fmConfirmation: box.setIcon(QMessageBox::Question); break;
    }
    // Pairs each flag value with Qt's button, so one table serves both directions: building the
    // button set and turning the pressed button back into a flag.
    const std::pair<int, QMessageBox::StandardButton> map[] = {
        {fbYes, QMessageBox::Yes}, {fbNo, QMessageBox::No}, {fbOK, QMessageBox::Ok}, {fbCancel, QMessageBox::Cancel}};
    QMessageBox::StandardButtons set;
    for (auto [ours, qt] : map)
        if (buttons & ours)
            set |= qt;
    // If no recognised flag was asked for, the box still shows OK, so it can always be closed.
    box.setStandardButtons(set ? set : QMessageBox::StandardButtons(QMessageBox::Ok));
    const int pressed = box.exec();
    for (auto [ours, qt] : map)
        if (pressed == qt)
            return ours;
    // A result matching none of the four falls back to Cancel, then No, then OK, taking the first
    // one that was asked for.
    return (buttons & fbCancel) ? fbCancel : (buttons & fbNo) ? fbNo : fbOK;
}

void Complete(TDeviceFormServices& services)
{
    // Translate starts as Tr, but a caller of Install can pass it empty; this puts it back.
    if (!services.Translate)
        services.Translate = Tr;
    if (!services.MessageBox)
        services.MessageBox = PlainMessageBox;
    if (!services.OpenUrl)
        services.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!services.ProgramDir)
        services.ProgramDir = [] { return DatabaseSetup::ProgramDir(); };
}

TDeviceFormServices& Current()
{
    // As a function-local static it is built on the first call, so the defaults exist even if
    // Install is never called.
    static TDeviceFormServices services = [] {
        TDeviceFormServices s;
        Complete(s);
        return s;
    }();
    return services;
}

} // namespace

void TDeviceFormServices::Install(TDeviceFormServices services)
{
    Complete(services);
    Current() = std::move(services);
}

const TDeviceFormServices& TDeviceFormServices::Get()
{
    return Current();
}
