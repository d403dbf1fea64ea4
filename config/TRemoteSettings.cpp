/*
 * Keeps a receiver's configuration as named byte sections in a vector, each owned through a
 * unique_ptr, in the order they were added. Deliveries reach StoreReceived through
 * HandleSectionData, while editors change the Working copies. AnyChanged and Commit compare
 * Working with Stored byte by byte. Commit calls OnCommit and then copies Working into Stored for
 * sections not marked Uploading; Confirm and Abandon settle those later. ApplyVersion only removes
 * sections, so it must run after RegisterCatalogue to have any effect.
 */
#include "config/TRemoteSettings.h"
#include "link/PacketCommands.h"
#include "link/PacketIds.h"

namespace {

// Wire order, four entries per mail account; indices 3 and 7 are the two 2Pass entries, which
// HandleSectionData treats as passwords.
const char* const kMailNames[8] = {"2To1", "2Serv1", "2User1", "2Pass1", "2To2", "2Serv2", "2User2", "2Pass2"};

} // namespace

QString TRemoteSettings::MailName(int index)
{
    // Indices outside 0-7 give an empty string.
    return index >= 0 && index < 8 ? QString::fromLatin1(kMailNames[index]) : QString();
}

QStringList TRemoteSettings::CatalogueNames()
{
    // "1", eight mail names, "3", fifty channels, "SNMP" and "IFM": 1 + 8 + 1 + 50 + 2 = 62 names.
    QStringList names {QStringLiteral("1")};
    for (const char* m : kMailNames)
        names << QString::fromLatin1(m);
    names << QStringLiteral("3");
    for (int i = 0; i < ChannelCount; ++i)
        names << ChannelName(i);
    names << QStringLiteral("SNMP") << QStringLiteral("IFM");
    return names;
}

int TRemoteSettings::LayoutSize(const QString& name, bool snmp)
{
    // QStringList::indexOf matches case-sensitively, unlike IndexOf, so "snmp" gives 0.
    const int at = int(CatalogueNames().indexOf(name));
    if (at < 0)
        return 0;
    if (name == QLatin1String("1"))
        return 100;
    if (name == QLatin1String("3"))
        return 76;
    if (name.startsWith(QLatin1String("4.")))
        return 16;
    if (name == QLatin1String("SNMP"))
        return 21;
    if (name == QLatin1String("IFM"))
        return 2;
    // Only mail names remain here: passwords take 20 bytes with SNMP and 17 without, the other
    // mail texts 121; for example "2Pass2" without SNMP gives 17.
    return name.startsWith(QLatin1String("2Pass")) ? (snmp ? 20 : 17) : 121;
}

void TRemoteSettings::RegisterCatalogue()
{
    // AddSection returns an existing section, so registering twice adds nothing.
    for (const QString& n : CatalogueNames())
        AddSection(n);
}

int TRemoteSettings::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TSettingsSection* TRemoteSettings::AddSection(const QString& name)
{
    // A name that differs only in case returns the existing section: "snmp" after "SNMP" gives the
    // SNMP section.
    if (TSettingsSection* s = Find(name))
        return s;
    auto s = std::make_unique<TSettingsSection>();
    s->Name = name;
    m_sections.push_back(std::move(s));
    // The pointer stays valid when the vector grows, because the unique_ptr keeps the section in
    // place; Remove destroys it.
    return m_sections.back().get();
}

TSettingsSection* TRemoteSettings::Find(const QString& name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_sections[size_t(i)].get();
}

const TSettingsSection* TRemoteSettings::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_sections[size_t(i)].get();
}

void TRemoteSettings::Remove(const QString& name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        m_sections.erase(m_sections.begin() + i);
}

bool TRemoteSettings::StoreReceived(const QString& name, const QByteArray& data)
{
    TSettingsSection* s = Find(name);
    if (!s)
        return false;
    // An empty Working means no delivery since the last Reset. Stored takes the data, and Working
    // is sized with zeros so the length test passes: a first 100-byte delivery leaves both copies
    // equal.
    if (s->Working.isEmpty()) {
        s->Working = QByteArray(data.size(), '\0');
        s->Stored = data;
    }
    // Later deliveries of another length are dropped without marking the section received.
    if (s->Working.size() != data.size())
        return false;
    s->Received = true;
    s->Working = data;
    return true;
}

void TRemoteSettings::UpdateChanged(TSettingsSection& s)
{
    bool differs = false;
    // The loop stops at the first difference; a Working longer than Stored counts as changed.
    for (int i = 0; i < s.Working.size() && !differs; ++i)
        differs = i >= s.Stored.size() || s.Working[i] != s.Stored[i];
    s.Changed = differs;
}

bool TRemoteSettings::AnyChanged()
{
    bool any = false;
    // Every section's Changed flag is refreshed; the loop does not stop at the first change.
    for (auto& s : m_sections) {
        UpdateChanged(*s);
        any = any || s->Changed;
    }
    return any;
}

bool TRemoteSettings::AllReceived() const
{
    // With no sections registered, this returns true.
    for (const auto& s : m_sections)
        if (!s->Received)
            return false;
    return true;
}

QStringList TRemoteSettings::Missing() const
{
    QStringList out;
    for (const auto& s : m_sections)
        if (!s->Received)
            out << s->Name;
    return out;
}

void TRemoteSettings::Reset()
{
    for (auto& s : m_sections) {
        s->Received = false;
        s->Changed = false;
        s->Uploading = false;
        // With Working empty, the next delivery counts as the first and overwrites Stored with
        // what the device sends.
        s->Working.clear();
    }
}

void TRemoteSettings::Commit()
{
    for (auto& s : m_sections)
        UpdateChanged(*s);
    // OnCommit sees the fresh Changed flags and the old Stored bytes; it marks the sections it
    // takes as Uploading, and those are skipped below.
    if (OnCommit)
        OnCommit(*this);
    // A section never delivered keeps its last known bytes.
    for (auto& s : m_sections)
        if (!s->Uploading && !s->Working.isEmpty())
            s->Stored = s->Working;
}

void TRemoteSettings::Confirm(const QString& name, const QByteArray& bytes)
{
    if (TSettingsSection* s = Find(name)) {
        // Stored takes the bytes actually written, which need not equal Working.
        s->Stored = bytes;
        s->Uploading = false;
    }
}

void TRemoteSettings::Abandon()
{
    for (auto& s : m_sections)
        s->Uploading = false;
}

void TRemoteSettings::ApplyVersion(int major, int minor)
{
    // Both tests can apply: 2.7 loses SNMP and IFM, 4.6 loses only IFM, and 5.0 keeps both because
    // major 5 is not listed.
    if (major < 4)
        Remove(QStringLiteral("SNMP"));
    if (((major == 4 || major == 6 || major == 8) && minor < 7) || (major == 2 && minor < 8))
        Remove(QStringLiteral("IFM"));
}

bool TRemoteSettings::HandleSectionData(const QByteArray& payload, QString* checkSet)
{
    const auto section = TSectionPacket::Parse(TPacketDir::FromDevice, payload);
    if (!section)
        return false;
    QString text;
    switch (section->Id) {
    case SectionData1:
        StoreReceived(QStringLiteral("1"), section->Bytes);
        text = QStringLiteral("Check Set1");
        break;
    case SectionDataMail: {
        QByteArray bytes = section->Bytes;
        const int n = section->Index;
        // The texts may come without their terminating zero; the passwords are kept as sent.
        if (n != 3 && n != 7 && !bytes.isEmpty())
            bytes[bytes.size() - 1] = '\0';
        // An index outside 0-7 stores nothing but still yields a text and returns true.
        if (n >= 0 && n < 8)
            StoreReceived(MailName(n), bytes);
        text = QStringLiteral("Check Set2.%1").arg(n);
        break;
    }
    case SectionData3:
        StoreReceived(QStringLiteral("3"), section->Bytes);
        text = QStringLiteral("Check Set3");
        break;
    case SectionDataChannels: {
        const int k = section->Index;
        // One packet holds up to ChannelsPerPacket records, starting at channel Index. A record
        // past channel 49 or past the end of the bytes is skipped.
        for (int j = 0; j < PacketSize::ChannelsPerPacket; ++j) {
            const int channel = k + j;
            const int at = j * PacketSize::ChannelRecord;
            if (channel < ChannelCount && at + PacketSize::ChannelRecord <= section->Bytes.size())
                StoreReceived(ChannelName(channel), section->Bytes.mid(at, PacketSize::ChannelRecord));
        }
        // The start index is appended directly: index 10 gives "Check Set410".
        text = QStringLiteral("Check Set4%1").arg(k);
        break;
    }
    case SectionDataSnmp:
        StoreReceived(QStringLiteral("SNMP"), section->Bytes);
        // Takes the payload's second byte rather than a parsed field; a payload of one byte gives
        // 0.
        text = QStringLiteral("Check Set5%1").arg(payload.size() > 1 ? uint8_t(payload[1]) : 0);
        break;
    case SectionDataIfm:
        StoreReceived(QStringLiteral("IFM"), section->Bytes);
        text = QStringLiteral("Check SettIFM");
        break;
    default:
        return false;
    }
    // Any section with pending edits triggers this, not only the one just delivered; otherwise
    // checkSet is left untouched.
    if (AnyChanged() && checkSet)
        *checkSet = text;
    return true;
}
