/*
 * Holds a receiver's configuration sections as raw byte blocks, seeded from the configuration:
 * general section 1, eight mail fields, GSM section 3, 50 channel records, and SNMP and IFM blocks
 * only when configured. Packets turns the blocks into download packets and can leave one out by
 * name; Store takes an upload only when it matches an existing block's size; ByName exposes the
 * blocks under the same names. Password and FTP credentials are read back from section 1, so an
 * upload changes them.
 */
#include "sim/TSimSections.h"
#include "link/PacketBytes.h"

using namespace PacketBytes;

namespace {

// Index i names m_mail[i]; entries 3 and 7 are the passwords, and these names are what Packets'
// lose and ByName match.
const char* const kMailNames[8] = {"2To1", "2Serv1", "2User1", "2Pass1", "2To2", "2Serv2", "2User2", "2Pass2"};

// The text goes into the first 20 bytes through PutText with ':' passed; byte 20 stays zero.
QByteArray Phone(const QByteArray& digits)
{
    QByteArray f(21, '\0');
    PutText(f, 0, 20, digits, ':');
    return f;
}

// Frequency in 10 kHz steps, little-endian (98500 kHz is stored as 9850), then ten limit bytes at
// 2..11, two delays, and two flag bytes; bit 0 of byte 15 marks the channel active.
QByteArray Channel(int kHz, bool active)
{
    QByteArray r(16, '\0');
    PutU16LE(r, 0, uint16_t(kHz / 10));
    const uint8_t limits[] = {20, 75, 10, 80, 15, 35, 5, 8, 2, 5};
    for (int i = 0; i < 10; ++i)
        r[2 + i] = char(limits[i]);
    r[12] = char(60);           // alarm after 1 min (seconds-and-minutes form)
    r[13] = char(60);           // recovery 1 min
    r[14] = char(0xC0 | 0x02);  // RF and MPX minimum checks, e-mail notification
    r[15] = char(0xC0 | (active ? 1 : 0));
    return r;
}

// An empty block is never replaced, so an absent SNMP or IFM section cannot be created by upload,
// and a size mismatch is refused.
bool Replace(QByteArray& section, const QByteArray& bytes)
{
    if (section.isEmpty() || section.size() != bytes.size())
        return false;
    section = bytes;
    return true;
}

} // namespace

TSimSections::TSimSections(const TSimConfig& c)
{
    m_general = QByteArray(GeneralSize, '\0');
    m_general[0] = char((c.Rbds ? 0x10 | 0x40 : 0x00));   // RBDS receivers use 75 us de-emphasis
    m_general[1] = char(0x02 | 0x20);                     // delays in seconds-and-minutes form
    m_general[2] = char(16);                              // "+1.00"
    m_general[3] = char(10);                              // channel hold time
    m_general[4] = char((c.Mode == 1 ? 0x10 : 0) | 0x08); // scheduler active in Logger mode
    SetPorts(c.DataPort, c.StatusPort);
    // The FTP port goes at 11 and the next number at 9: port 21 gives 22 and 21; an unset port
    // leaves both zero, as SetPorts does.
    PutU16LE(m_general, 9, uint16_t(c.FtpPort ? c.FtpPort + 1 : 0));
    PutU16LE(m_general, 11, c.FtpPort);
    PutU16LE(m_general, 13, 80);
    PutText(m_general, 15, 25, c.Site.left(24));
    // Each text field is one byte longer than the characters taken, so a full value still ends in
    // a zero byte.
    PutText(m_general, 40, 9, c.Serial.left(8));
    PutText(m_general, FtpUserOffset, 17, c.FtpUser.left(16));
    PutText(m_general, FtpPasswordOffset, 17, c.FtpPassword.left(16));
    PutText(m_general, PasswordOffset, 17, c.Password.left(16));

    const QByteArray mailTexts[8] = {"alerts@example.com", "smtp.example.com", "monitor", "", "", "", "", ""};
    for (int i = 0; i < 8; ++i) {
        const bool password = i == 3 || i == 7;
        // Password fields are 17 bytes, or 20 with SNMP, where bytes 17..18 then hold 25
        // little-endian; the other fields take MailTextSize.
        m_mail[size_t(i)] = QByteArray(password ? (c.Snmp() ? 20 : 17) : MailTextSize, '\0');
        PutText(m_mail[size_t(i)], 0, password ? 17 : MailTextSize, mailTexts[i]);
        if (password && c.Snmp())
            PutU16LE(m_mail[size_t(i)], 17, 25);
    }

    // Three 21-byte phone fields plus 13 bytes make 76; the code at 63..73 and the little-endian
    // value 30 at 74..75 fill that tail exactly.
    m_gsm = Phone("+15550100") + Phone("") + Phone("") + QByteArray(13, '\0');
    PutText(m_gsm, 63, 11, "0000");
    PutU16LE(m_gsm, 74, 30);

    // The home station takes channel 0 and configured stations fill 1..49, any beyond that
    // dropped; the rest are inactive, e.g. with two stations channel 3 sits at 87500 + 3 * 400 =
    // 88700 kHz.
    int next = 0;
    m_channels[0] = Channel(c.FrequencyKHz, true);
    for (const TSimStation& s : c.Stations)
        if (++next < 50)
            m_channels[size_t(next)] = Channel(s.FrequencyKHz, true);
    for (int i = next + 1; i < 50; ++i)
        m_channels[size_t(i)] = Channel(87500 + i * 400, false);

    // Without SNMP the block stays empty, which Packets, Store and ByName all treat as absent.
    if (c.Snmp()) {
        m_snmp = QByteArray(SnmpSize, '\0');
        m_snmp[0] = 1;
        m_snmp[1] = 1;
        PutU16LE(m_snmp, 2, 161);
        PutU16LE(m_snmp, 4, 162);
        PutU16LE(m_snmp, 6, 1);
        PutText(m_snmp, 8, 9, "public");
        PutU32BE(m_snmp, 17, 0xC0A8010A);
    }
    if (c.Ifm())
        m_ifm = QByteArray("\x01\x0F", IfmSize); // enabled, mute below 15 dBuV
}

QList<QByteArray> TSimSections::Packets(bool others, bool ifm, const QString& lose) const
{
    QList<QByteArray> out;
    // An empty lose keeps everything; names compare case-insensitively.
    const auto keep = [&](const QString& name) { return lose.isEmpty() || name.compare(lose, Qt::CaseInsensitive) != 0; };
    // A channel name such as "4.12" drops the whole packet holding it, here the one starting at
    // channel 7.
    const int loseChannel = lose.startsWith(QLatin1String("4.")) ? lose.mid(2).toInt() : -1;
    if (others) {
        if (keep(QStringLiteral("1")))
            out.append(TSectionPacket{SectionData1, -1, m_general}.Build());
        for (int i = 0; i < 8; ++i)
            if (keep(QString::fromLatin1(kMailNames[i])))
                out.append(TSectionPacket{SectionDataMail, i, m_mail[size_t(i)]}.Build());
        if (keep(QStringLiteral("3")))
            out.append(TSectionPacket{SectionData3, -1, m_gsm}.Build());
        // Seven records a packet; the last one starts at 49 and fills its other places with zeros.
        for (int k = 0; k < 50; k += PacketSize::ChannelsPerPacket) {
            if (loseChannel >= k && loseChannel < k + PacketSize::ChannelsPerPacket)
                continue;
            QByteArray records;
            for (int j = k; j < k + PacketSize::ChannelsPerPacket; ++j)
                records += j < 50 ? m_channels[size_t(j)] : QByteArray(PacketSize::ChannelRecord, '\0');
            out.append(TSectionPacket{SectionDataChannels, k, records}.Build());
        }
        // SNMP is skipped when absent, and IFM further down needs both the ifm request and a
        // configured block.
        if (!m_snmp.isEmpty() && keep(QStringLiteral("SNMP")))
            out.append(TSectionPacket{SectionDataSnmp, -1, m_snmp}.Build());
    }
    if (ifm && !m_ifm.isEmpty() && keep(QStringLiteral("IFM")))
        out.append(TSectionPacket{SectionDataIfm, -1, m_ifm}.Build());
    return out;
}

// The label is set even when the upload is refused, so the caller can name what failed.
bool TSimSections::Store(const TSectionPacket& s, QString* what)
{
    bool ok = false;
    switch (s.Id) {
    case SectionUpload1:
        *what = QStringLiteral("section 1");
        ok = Replace(m_general, s.Bytes);
        break;
    case SectionUploadMail:
        *what = s.Index >= 0 && s.Index < 8 ? QString::fromLatin1(kMailNames[s.Index]) : QStringLiteral("mail %1").arg(s.Index);
        ok = s.Index >= 0 && s.Index < 8 && Replace(m_mail[size_t(s.Index)], s.Bytes);
        break;
    case SectionUpload3:
        *what = QStringLiteral("section 3");
        ok = Replace(m_gsm, s.Bytes);
        break;
    case SectionUploadChannel:
        *what = QStringLiteral("channel %1").arg(s.Index);
        // Only the first ChannelRecord bytes are compared and stored, so extra bytes in the upload
        // are ignored; an index outside 0..49 is refused.
        ok = s.Index >= 0 && s.Index < 50 && Replace(m_channels[size_t(s.Index)], s.Bytes.left(PacketSize::ChannelRecord));
        break;
    case SectionUploadSnmp:
        *what = QStringLiteral("SNMP");
        ok = Replace(m_snmp, s.Bytes);
        break;
    case SectionUploadIfm:
        *what = QStringLiteral("IFM");
        ok = Replace(m_ifm, s.Bytes);
        break;
    default:
        *what = QStringLiteral("id %1").arg(int(s.Id));
        break;
    }
    return ok;
}

// FTP fields are touched only for a non-zero port, so the constructor's call keeps the values
// written after it, and Start later writes the bound port.
void TSimSections::SetPorts(uint16_t data, uint16_t status, uint16_t ftp)
{
    PutU16LE(m_general, 5, data);
    PutU16LE(m_general, 7, status);
    if (ftp) {
        PutU16LE(m_general, 9, uint16_t(ftp + 1));
        PutU16LE(m_general, 11, ftp);
    }
}

// Each credential is read from its 17-byte field in section 1, so it reflects the latest accepted
// upload.
QByteArray TSimSections::Password() const { return Text(m_general, PasswordOffset, 17); }
QByteArray TSimSections::FtpUser() const { return Text(m_general, FtpUserOffset, 17); }
QByteArray TSimSections::FtpPassword() const { return Text(m_general, FtpPasswordOffset, 17); }

QMap<QString, QByteArray> TSimSections::ByName() const
{
    QMap<QString, QByteArray> out;
    out.insert(QStringLiteral("1"), m_general);
    for (int i = 0; i < 8; ++i)
        out.insert(QString::fromLatin1(kMailNames[i]), m_mail[size_t(i)]);
    out.insert(QStringLiteral("3"), m_gsm);
    // Channels appear as "4.0" to "4.49", the form Packets parses for lose.
    for (int i = 0; i < 50; ++i)
        out.insert(QStringLiteral("4.%1").arg(i), m_channels[size_t(i)]);
    if (!m_snmp.isEmpty())
        out.insert(QStringLiteral("SNMP"), m_snmp);
    if (!m_ifm.isEmpty())
        out.insert(QStringLiteral("IFM"), m_ifm);
    return out;
}
