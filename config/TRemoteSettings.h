#pragma once
// The mirror of a receiver's own configuration: 62 named byte sections ("1", the eight mail
// texts, "3", the channels "4.0".."4.49", "SNMP", "IFM"), each with a stored and a working copy.
// GUI-free; the device window, the settings dialog, qm7100-config and the tests share it.
//
// Life of a section: empty -> (delivery) received -> (edit of Working) changed -> (Commit)
// unchanged -> (Reset) empty again, Stored keeping its bytes.
//
// Editing: read and write Working through the named accessors of SettingsFields.h and
// TChannelRecord.h, never by hand; they change single bits and leave unlisted bits alone.
// Committing: Commit() computes Changed, hands the store to OnCommit (the uploader), then makes
// Working the stored state. An uploader that sends later marks the sections it takes with
// Uploading (see TSettingsTransfer); those keep their Stored bytes until Confirm() says they
// were written, so a link drop leaves Stored as the last confirmed state.
#include "config/TSettingsSection.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRemoteSettings {
public:
    TRemoteSettings() = default;
    TRemoteSettings(const TRemoteSettings&) = delete;
    TRemoteSettings& operator=(const TRemoteSettings&) = delete;

    // The 62 names in catalogue order.
    static QStringList CatalogueNames();
    static QString ChannelName(int index) { return QStringLiteral("4.%1").arg(index); }
    // Mail section names by their wire index 0-7.
    static QString MailName(int index);
    static constexpr int ChannelCount = 50;
    // The size of a section as receivers send it (the mail passwords are 17 bytes on firmware
    // without SNMP); 0 for unknown names.
    static int LayoutSize(const QString& name, bool snmp = true);

    // Registers the whole catalogue, as a device window does when it is created.
    void RegisterCatalogue();

    int Count() const { return int(m_sections.size()); }
    TSettingsSection& At(int i) { return *m_sections[size_t(i)]; }
    const TSettingsSection& At(int i) const { return *m_sections[size_t(i)]; }

    int IndexOf(const QString& name) const; // case-insensitive; -1 when absent
    TSettingsSection* AddSection(const QString& name);
    TSettingsSection* Find(const QString& name);
    const TSettingsSection* Find(const QString& name) const;
    bool Exists(const QString& name) const { return IndexOf(name) >= 0; }
    void Remove(const QString& name);

    // Bytes delivered by the device. The first delivery after a Reset sizes both copies and sets
    // Stored; a delivery of the working length replaces Working and marks the section Received;
    // any other length is dropped. Names not registered are ignored. False when dropped.
    bool StoreReceived(const QString& name, const QByteArray& data);

    static void UpdateChanged(TSettingsSection& section);
    bool AnyChanged();
    bool AllReceived() const;
    // Names of the sections not yet delivered, in catalogue order.
    QStringList Missing() const;
    void Reset();
    void Commit();

    // An uploader wrote a section's bytes to the link: they become its stored state.
    void Confirm(const QString& name, const QByteArray& bytes);
    // An upload ended before writing these sections: they keep their last confirmed Stored.
    void Abandon();

    // Firmware rules: "SNMP" goes for major < 4; "IFM" for major 4, 6, 8 with minor < 7 and for
    // major 2 with minor < 8.
    void ApplyVersion(int major, int minor);
    bool HasSnmp() const { return Exists(QStringLiteral("SNMP")); }

    // Handles a SectionData packet (ids 6, 7, 8, 20, 37, 42; payload with its id). Returns false
    // for other ids. When the store has pending edits afterwards, checkSet receives the fixed
    // "Check Set" text that names the packet (shown untranslated, as a code).
    bool HandleSectionData(const QByteArray& payload, QString* checkSet = nullptr);

    std::function<void(TRemoteSettings&)> OnCommit;

private:
    std::vector<std::unique_ptr<TSettingsSection>> m_sections;
};
