#pragma once
// The receiver's own settings sections (little-endian layouts), with defaults that match its
// configuration, delivered as SectionData packets and replaced by uploads.
#include "link/PacketCommands.h"
#include "sim/TSimConfig.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>

class TSimSections {
public:
    explicit TSimSections(const TSimConfig& config);

    // SectionData payloads: every section ("1", mail, "3", channels, SNMP) when others is set,
    // the IFM section when ifm is set; absent sections are skipped.
    // lose: a section name whose packet is left out (a channel's loses its seven-record packet).
    QList<QByteArray> Packets(bool others, bool ifm, const QString& lose = {}) const;

    // Takes an upload; false (with the reason) when the section is absent or the length differs.
    bool Store(const TSectionPacket& upload, QString* what);

    // Section "1" tells the ports the receiver actually listens on.
    // The ports the receiver listens on; a non-zero FTP port also sets the FTP data port (+1).
    void SetPorts(uint16_t data, uint16_t status, uint16_t ftp = 0);
    // The access password the receiver checks, from section "1".
    QByteArray Password() const;
    // The FTP account the receiver checks, from section "1".
    QByteArray FtpUser() const;
    QByteArray FtpPassword() const;
    // Every section by the program's names ("1", "2To1", ..., "4.49", "SNMP", "IFM").
    QMap<QString, QByteArray> ByName() const;

    static constexpr int GeneralSize = 100;
    static constexpr int MailTextSize = 121;
    static constexpr int GsmSize = 76;
    static constexpr int SnmpSize = 21;
    static constexpr int IfmSize = 2;
    static constexpr int PasswordOffset = 83;
    static constexpr int FtpUserOffset = 49;
    static constexpr int FtpPasswordOffset = 66;

private:
    QByteArray m_general;
    std::array<QByteArray, 8> m_mail;
    QByteArray m_gsm;
    std::array<QByteArray, 50> m_channels;
    QByteArray m_snmp; // empty when the firmware has none
    QByteArray m_ifm;
};
