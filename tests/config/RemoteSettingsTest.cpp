// The settings store: catalogue, receipt and change flags, commit, version rules, section
// packets and their "Check Set" texts.
#include "config/TRemoteSettings.h"
#include "link/PacketCommands.h"
#include "link/PacketIds.h"
#include <gtest/gtest.h>

namespace {

// Shorthand for a block of n copies of one byte.
QByteArray Bytes(int n, char fill) { return QByteArray(n, fill); }

// The 62 sections come in fixed order: "1", the mail sections at 1 to 8, "3" at 9, the channels
// "4.0" to "4.49" at 10 to 59, then SNMP and IFM.
TEST(RemoteSettings, CatalogueHas62SectionsInOrderAndLooksUpIgnoringCase)
{
    TRemoteSettings store;
    store.RegisterCatalogue();
    ASSERT_EQ(store.Count(), 62);
    EXPECT_EQ(store.At(0).Name, "1");
    EXPECT_EQ(store.At(4).Name, "2Pass1");
    EXPECT_EQ(store.At(9).Name, "3");
    EXPECT_EQ(store.At(10).Name, "4.0");
    EXPECT_EQ(store.At(59).Name, "4.49");
    EXPECT_EQ(store.At(60).Name, "SNMP");
    EXPECT_EQ(store.At(61).Name, "IFM");
    // IndexOf ignores case, so "snmp" finds "SNMP" and "2to1" finds the mail section at 1.
    EXPECT_EQ(store.IndexOf("snmp"), 60);
    EXPECT_EQ(store.IndexOf("2to1"), 1);
    // AddSection with an existing name in another case returns that section and adds none.
    EXPECT_EQ(store.AddSection("ifm"), &store.At(61)); // no duplicate
    EXPECT_EQ(store.Count(), 62);
    EXPECT_FALSE(store.AllReceived());
    // An empty store counts as all received, since no section is left waiting.
    EXPECT_TRUE(TRemoteSettings().AllReceived());
}

TEST(RemoteSettings, ReceiptFlagsAndCommit)
{
    TRemoteSettings store;
    store.AddSection("1");
    // Unregistered names are ignored.
    EXPECT_FALSE(store.StoreReceived("IFM", Bytes(2, 1)));

    // The first delivery sets Received and fills both Stored and Working with the bytes.
    ASSERT_TRUE(store.StoreReceived("1", Bytes(100, 'a')));
    TSettingsSection& s = *store.Find("1");
    EXPECT_TRUE(s.Received);
    EXPECT_EQ(s.Stored, Bytes(100, 'a'));
    EXPECT_FALSE(store.AnyChanged());

    // The same bytes again change nothing; a different length is dropped.
    EXPECT_TRUE(store.StoreReceived("1", Bytes(100, 'a')));
    EXPECT_FALSE(store.AnyChanged());
    // A delivery whose length differs from the held bytes is refused, and Working keeps the
    // earlier bytes.
    EXPECT_FALSE(store.StoreReceived("1", Bytes(99, 'b')));
    EXPECT_EQ(s.Working, Bytes(100, 'a'));

    // Editing Working directly is enough. AnyChanged compares Working with Stored and refreshes
    // the Changed flags.
    s.Working[50] = 'x';
    EXPECT_TRUE(store.AnyChanged());
    EXPECT_TRUE(s.Changed);

    int commits = 0;
    // The callback runs inside Commit before Stored takes Working's bytes, so it still sees the
    // Changed flags.
    store.OnCommit = [&](TRemoteSettings& st) {
        ++commits;
        EXPECT_TRUE(st.Find("1")->Changed); // flags fresh when the uploader looks
    };
    store.Commit();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(s.Stored, s.Working);
    EXPECT_FALSE(store.AnyChanged());

    // A delivery after the commit is checked against what was committed.
    store.StoreReceived("1", Bytes(100, 'a'));
    EXPECT_TRUE(store.AnyChanged());

    // Reset clears the receipt and change flags and empties Working, but it keeps Stored.
    store.Reset();
    EXPECT_FALSE(s.Received);
    EXPECT_FALSE(s.Changed);
    EXPECT_TRUE(s.Working.isEmpty());
    EXPECT_FALSE(s.Stored.isEmpty());
    // The first delivery after a reset is the new stored state.
    store.StoreReceived("1", Bytes(100, 'z'));
    EXPECT_EQ(s.Stored, Bytes(100, 'z'));
    EXPECT_FALSE(store.AnyChanged());
}

TEST(RemoteSettings, EmptyWorkingNeverCountsAsChanged)
{
    TSettingsSection s;
    s.Stored = Bytes(4, 1);
    // UpdateChanged leaves Changed false while Working is empty, even though Stored holds bytes.
    TRemoteSettings::UpdateChanged(s);
    EXPECT_FALSE(s.Changed);
}

TEST(RemoteSettings, UploadingSectionsKeepTheirStoredBytesUntilConfirmed)
{
    TRemoteSettings store;
    store.AddSection("3");
    store.AddSection("1");
    store.StoreReceived("3", Bytes(76, 0));
    store.StoreReceived("1", Bytes(100, 0));
    store.Find("3")->Working[0] = '5';
    store.Find("1")->Working[0] = '6';
    // Sections marked Uploading during the commit keep their old Stored bytes. Confirm later
    // stores the confirmed bytes, while Abandon leaves "1" as it was, so it still counts as
    // changed.
    store.OnCommit = [](TRemoteSettings& st) { st.Find("3")->Uploading = st.Find("1")->Uploading = true; };
    store.Commit();
    EXPECT_TRUE(store.AnyChanged());
    store.Confirm("3", store.Find("3")->Working);
    store.Abandon(); // the link dropped before "1" went out
    TRemoteSettings::UpdateChanged(*store.Find("3"));
    EXPECT_FALSE(store.Find("3")->Changed);
    TRemoteSettings::UpdateChanged(*store.Find("1"));
    EXPECT_TRUE(store.Find("1")->Changed);
    EXPECT_EQ(store.Find("1")->Stored, Bytes(100, 0));
}

// For each version the table pins which of SNMP and IFM ApplyVersion removes. SNMP goes for major
// 2 and 3. IFM goes at 2.7, 4.6 and 6.6 among these cases.
TEST(RemoteSettings, VersionRulesRemoveSnmpAndIfm)
{
    struct Case {
        int major, minor;
        bool snmp, ifm;
    };
    const Case cases[] = {
        {2, 7, false, false}, {2, 8, false, true}, {3, 0, false, true}, {4, 6, true, false},
        {4, 7, true, true},   {5, 0, true, true},  {6, 6, true, false}, {8, 9, true, true},
    };
    for (const Case& c : cases) {
        TRemoteSettings store;
        store.RegisterCatalogue();
        store.ApplyVersion(c.major, c.minor);
        EXPECT_EQ(store.Exists("SNMP"), c.snmp) << c.major << "." << c.minor;
        EXPECT_EQ(store.Exists("IFM"), c.ifm) << c.major << "." << c.minor;
    }
}

TEST(RemoteSettings, SectionPacketsStoreAndNameTheirCheckSetText)
{
    TRemoteSettings store;
    store.RegisterCatalogue();
    // Mail texts lose their last byte to the terminating zero; passwords are kept as sent.
    QString check;
    // The 121-byte mail text lands in "2To1" with its final byte set to zero.
    store.HandleSectionData(TSectionPacket{SectionDataMail, 0, QByteArray(121, 'x')}.Build(), &check);
    EXPECT_EQ(store.Find("2To1")->Working.back(), '\0');
    store.HandleSectionData(TSectionPacket{SectionDataMail, 3, QByteArray(17, 'p')}.Build(), &check);
    EXPECT_EQ(store.Find("2Pass1")->Working, QByteArray(17, 'p'));
    EXPECT_TRUE(check.isEmpty());

    // A channel packet starting at 49 stores channel 49 alone.
    QByteArray records;
    // Seven 16-byte records, filled with 'A' to 'G'.
    for (int j = 0; j < 7; ++j)
        records += QByteArray(16, char('A' + j));
    // Starting at 49, only the first record fits before the last channel, "4.49". The other six
    // are dropped.
    store.HandleSectionData(TSectionPacket{SectionDataChannels, 49, records}.Build(), &check);
    EXPECT_EQ(store.Find("4.49")->Working, QByteArray(16, 'A'));
    // Starting at 7, the seventh record, 'G', lands in channel 13.
    store.HandleSectionData(TSectionPacket{SectionDataChannels, 7, records}.Build(), &check);
    EXPECT_EQ(store.Find("4.13")->Working, QByteArray(16, 'G'));

    // An IFM delivery after its removal is ignored.
    store.Remove("IFM");
    // The packet counts as handled, but the removed section is not created again.
    EXPECT_TRUE(store.HandleSectionData(TSectionPacket{SectionDataIfm, -1, "\x01\x10"}.Build(), &check));
    EXPECT_FALSE(store.Exists("IFM"));

    // Locally edited and committed, then delivered again: the device's bytes and the packet's text.
    struct Case {
        QByteArray packet;
        QString section;
        QString text;
    };
    // Each Check Set text is "Check Set" followed by the tag listed for that packet.
    const Case cases[] = {
        {TSectionPacket{SectionData1, -1, QByteArray(100, 0)}.Build(), "1", "Check Set1"},
        {TSectionPacket{SectionDataMail, 3, QByteArray(17, 'p')}.Build(), "2Pass1", "Check Set2.3"},
        {TSectionPacket{SectionData3, -1, QByteArray(76, 0)}.Build(), "3", "Check Set3"},
        {TSectionPacket{SectionDataChannels, 49, records}.Build(), "4.49", "Check Set449"},
        {TSectionPacket{SectionDataSnmp, -1, QByteArray(21, 7)}.Build(), "SNMP", "Check Set57"},
        {TSectionPacket{SectionDataIfm, -1, QByteArray(2, 1)}.Build(), "IFM", "Check SettIFM"},
    };
    for (const Case& c : cases) {
        TRemoteSettings fresh;
        fresh.RegisterCatalogue();
        QString text;
        fresh.HandleSectionData(c.packet, &text);
        // Two identical deliveries before any edit produce no text.
        EXPECT_TRUE(text.isEmpty()) << qPrintable(c.section); // same bytes twice: no message
        fresh.HandleSectionData(c.packet, &text);
        EXPECT_TRUE(text.isEmpty()) << qPrintable(c.section);
        TSettingsSection* s = fresh.Find(c.section);
        const QByteArray delivered = s->Working;
        // Flipping bits in the first byte and committing makes Stored differ from the device's
        // next delivery. That delivery then sets the Check Set text and puts the device's bytes
        // back into Working.
        s->Working[0] = char(s->Working[0] ^ 0x55);
        fresh.Commit();
        fresh.HandleSectionData(c.packet, &text);
        EXPECT_EQ(text, c.text) << qPrintable(c.section);
        EXPECT_EQ(s->Working, delivered);
    }
}

} // namespace
