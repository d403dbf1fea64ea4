// Named field access: bit rules on bytes full of unlisted bits, ranges, text clearing and
// termination, phone numbers, delays, short sections and firmware-dependent fields.
#include "config/SchedulerRules.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

class Fields : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RegisterCatalogue has to run before the loop, because Count and At walk only the
        // sections it has registered.
        store.RegisterCatalogue();
        // Each section arrives as LayoutSize bytes of 0xFF, so every unlisted bit starts at 1 and
        // any stray write shows up as a cleared bit.
        for (int i = 0; i < store.Count(); ++i)
            store.StoreReceived(store.At(i).Name, QByteArray(TRemoteSettings::LayoutSize(store.At(i).Name), char(0xFF)));
    }
    // W hands back the Working bytes of a section so a test can set up states directly, without
    // SettingsFields; Find must find the section, so the name has to be registered and not
    // removed.
    QByteArray& W(const char* s) { return store.Find(s)->Working; }
    // Set returns an empty string when it stores the value and the reason otherwise; Get returns
    // an undefined QJsonValue for a field that cannot be read.
    QString Set(const char* s, const char* f, const QJsonValue& v) { return SettingsFields::Set(store, s, f, v); }
    QJsonValue Get(const char* s, const char* f) { return SettingsFields::Get(store, s, f); }

    TRemoteSettings store;
};

TEST_F(Fields, BitWritersTouchOnlyTheirBit)
{
    struct Case {
        const char* section;
        const char* field;
        int offset;
        uint8_t mask;
    };
    // Each case gives the byte offset and the single bit its field owns. For example, rbds clears
    // 0x10 in byte 0, leaving 0xEF.
    const Case cases[] = {
        {"1", "forced_mono", 0, 0x80},  {"1", "rbds", 0, 0x10},           {"1", "daylight_saving", 1, 0x40},
        {"1", "scheduler_active", 4, 0x10}, {"1", "gsm_notification", 4, 0x04}, {"4.7", "active", 15, 0x01},
        {"4.7", "rds_min_on", 14, 0x08}, {"4.7", "lr_max_on", 15, 0x20},   {"2Pass2", "authentication", 19, 0x02},
        {"4.7", "notify_snmp", 14, 0x04},
    };
    for (const Case& c : cases) {
        // ASSERT rather than EXPECT, so a refused write does not go on to check the bytes.
        ASSERT_EQ(Set(c.section, c.field, false), QString()) << c.field;
        // Only the field's bit may drop, so the byte must equal 0xFF with that one mask removed.
        EXPECT_EQ(uint8_t(W(c.section)[c.offset]), uint8_t(0xFF & ~c.mask)) << c.field;
        EXPECT_EQ(Get(c.section, c.field), QJsonValue(false)) << c.field;
        ASSERT_EQ(Set(c.section, c.field, true), QString());
        // Writing true must give back the full 0xFF, which shows the writer sets its bit and does
        // not rewrite the byte.
        EXPECT_EQ(uint8_t(W(c.section)[c.offset]), 0xFF) << c.field;
    }
    // Every byte is back to its received value, and the store is expected to report nothing
    // changed. This means change detection compares content, not whether Set was called.
    EXPECT_FALSE(store.AnyChanged());
}

TEST_F(Fields, NotificationBitsFollowTheFirmware)
{
    // With the SNMP section present, notify_gsm is bit 0 of byte 14.
    Set("4.2", "notify_gsm", false);
    EXPECT_EQ(uint8_t(W("4.2")[14]), 0xFE);
    // Without the SNMP section the same field is expected in bit 1 (0xFD below), and notify_snmp
    // has no bit at all.
    store.Remove("SNMP"); // firmware before 4
    // Byte 14 is refilled so that the second write is judged on its own.
    W("4.2")[14] = char(0xFF);
    Set("4.2", "notify_gsm", false);
    EXPECT_EQ(uint8_t(W("4.2")[14]), 0xFD);
    EXPECT_TRUE(Get("4.2", "notify_snmp").isUndefined());
    EXPECT_FALSE(Set("4.2", "notify_snmp", true).isEmpty());
    // The mail password section is the text alone without SNMP.
    EXPECT_TRUE(Get("2Pass1", "port").isUndefined());
    // A field that cannot be read also refuses writes and returns a reason.
    EXPECT_FALSE(Set("2Pass1", "port", 25).isEmpty());
}

TEST_F(Fields, RangesRefuseWithTheFieldNamed)
{
    struct Case {
        const char* section;
        const char* field;
        QJsonValue value;
        bool ok;
    };
    // Cases sit on both sides of each limit: data_port 0 and 65536 refused, 65535 accepted;
    // time_zone 39 accepted, 40 refused; site_name 24 characters fit, 25 do not. A number given as
    // text ("80") is refused as well.
    const Case cases[] = {
        {"1", "data_port", 0, false},        {"1", "data_port", 65536, false}, {"1", "data_port", 65535, true},
        {"1", "hold_time", 0, false},        {"1", "hold_time", 255, true},    {"1", "time_zone", 40, false},
        {"1", "time_zone", 39, true},        {"1", "time_zone", "+5.45", true}, {"1", "time_zone", "+5.15", false},
        {"1", "data_port", "80", false},     {"1", "device_id", "X", false},   {"4.0", "rf_min", 8, false},
        {"4.0", "rf_min", 9, true},          {"4.0", "lr_min", -36, false},    {"4.0", "lr_max", 3, false},
        {"4.0", "frequency_mhz", 86.95, false}, {"4.0", "frequency_mhz", 101.5, true}, {"4.0", "pilot_max", 1.5, false},
        {"SNMP", "manager_ip", "10.0.0.256", false}, {"SNMP", "manager_ip", "10.0.0.1", true},
        {"1", "site_name", QString(25, 'a'), false}, {"1", "site_name", QString(24, 'a'), true},
    };
    for (const Case& c : cases) {
        // The bytes are copied first so that a refused write can be shown to leave the section
        // exactly as it was.
        const QByteArray before = W(c.section);
        const QString why = Set(c.section, c.field, c.value);
        EXPECT_EQ(why.isEmpty(), c.ok) << c.section << "." << c.field << " " << qPrintable(why);
        if (!c.ok) {
            // Each refusal has to name the field, so a caller can point at it.
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.field))) << qPrintable(why);
            EXPECT_EQ(W(c.section), before);
        }
    }
    // The last accepted time_zone write was the text "+5.45", because the later "+5.15" was
    // refused. So it reads back in that text form.
    EXPECT_EQ(Get("1", "time_zone"), QJsonValue("+5.45"));
    EXPECT_EQ(Get("SNMP", "manager_ip"), QJsonValue("10.0.0.1"));
    // Check gives a reason for an unknown field name and for section "4.50".
    EXPECT_FALSE(SettingsFields::Check(store, "1", "nonsense", 1).isEmpty());
    EXPECT_FALSE(SettingsFields::Check(store, "4.50", "active", true).isEmpty());
}

TEST_F(Fields, ValuesAreStoredInTheReceiversUnits)
{
    // 101.5 MHz is stored as 10150 (0x27A6), low byte first, so byte 0 is 0xA6 and byte 1 is 0x27.
    ASSERT_TRUE(Set("4.3", "frequency_mhz", 101.5).isEmpty());
    EXPECT_EQ(uint8_t(W("4.3")[0]), 10150 & 0xFF);
    EXPECT_EQ(uint8_t(W("4.3")[1]), 10150 >> 8);
    EXPECT_EQ(Get("4.3", "frequency_mhz"), QJsonValue(101.5));
    // Levels are stored with 35 added: lr_min -35 becomes 0 and lr_max 2 becomes 37.
    Set("4.3", "lr_min", -35);
    Set("4.3", "lr_max", 2);
    EXPECT_EQ(W("4.3")[6], 0);
    EXPECT_EQ(W("4.3")[7], 37);
    // http_port is little-endian in bytes 13 and 14.
    Set("1", "http_port", 0x1234);
    EXPECT_EQ(uint8_t(W("1")[13]), 0x34);
    EXPECT_EQ(uint8_t(W("1")[14]), 0x12);
}

TEST_F(Fields, TextsAreClearedOrTerminatedByTheirSection)
{
    // Section "1" and the SNMP community are cleared first.
    ASSERT_TRUE(Set("1", "site_name", "Hill").isEmpty());
    // site_name owns 25 bytes from offset 15. "Hill" is followed by 21 zeros, so the whole field
    // is cleared.
    EXPECT_EQ(W("1").mid(15, 25), QByteArray("Hill") + QByteArray(21, '\0'));
    EXPECT_EQ(uint8_t(W("1")[40]), 0xFF); // the next field is untouched
    Set("SNMP", "community", "pub");
    // community owns 9 bytes from offset 8. "pub" plus 6 zeros fills it.
    EXPECT_EQ(W("SNMP").mid(8, 9), QByteArray("pub") + QByteArray(6, '\0'));
    // Mail texts, mail and GSM passwords keep the bytes after their zero.
    Set("2Serv1", "text", "smtp");
    // Only one zero follows "smtp"; byte 5 keeps the 0xFF it had.
    EXPECT_EQ(W("2Serv1").left(6), QByteArray("smtp\0\xFF", 6));
    Set("3", "password", "12");
    EXPECT_EQ(W("3").mid(63, 4), QByteArray("12\0\xFF", 4));
    // Reading stops at the zero, so the 0xFF after it is not part of the text.
    EXPECT_EQ(Get("3", "password"), QJsonValue("12"));
}

TEST_F(Fields, PhoneNumbersAreFilledWithColons)
{
    ASSERT_TRUE(Set("3", "phone_2", "+44 20 7946").isEmpty());
    // Spaces are dropped. The 9 characters left are padded with 11 colons to 20 bytes, and the
    // 21st byte is zero.
    EXPECT_EQ(W("3").mid(21, 21), QByteArray("+44207946") + QByteArray(11, ':') + QByteArray(1, '\0'));
    EXPECT_EQ(Get("3", "phone_2"), QJsonValue("+44207946"));
    // PhoneText strips the trailing colon padding.
    EXPECT_EQ(SettingsFields::PhoneText("123:::::"), "123");
    EXPECT_FALSE(Set("3", "phone_1", "12a").isEmpty());
    // 21 digits do not fit the 20 characters the field holds.
    EXPECT_FALSE(Set("3", "phone_1", QString(21, '1')).isEmpty());
}

TEST_F(Fields, DelaysInBothForms)
{
    struct Case {
        bool secondsForm;
        const char* text;
        // code is the byte expected at offset 12 of channel "4.9", and shown is how it reads back.
        int code; // -1: refused
        const char* shown;
    };
    // In the seconds form, 0 to 59 seconds are coded as themselves and minutes as 59 plus the
    // minutes (1 min gives 60, 180 min gives 239). In the minutes form the code is the minutes, up
    // to 255, and seconds are refused.
    const Case cases[] = {
        {true, "0 min", 0, "0 sec"},   {true, "30 sec", 30, "30 sec"}, {true, "59 sec", 59, "59 sec"},
        {true, "60 sec", -1, ""},      {true, "1 min", 60, "1 min"},   {true, "180 min", 239, "180 min"},
        {true, "181 min", -1, ""},     {false, "30 min", 30, "30 min"}, {false, "30 sec", -1, ""},
        {false, "255 min", 255, "255 min"}, {true, "soon", -1, ""},
    };
    for (const Case& c : cases) {
        // Bit 0x02 of byte 1 in section "1" picks the form: 0xFF (bit set) is the seconds form and
        // 0xFD (bit clear) the minutes form.
        W("1")[1] = char(c.secondsForm ? 0xFF : 0xFD);
        const QString why = Set("4.9", "alarm_after", QString::fromLatin1(c.text));
        EXPECT_EQ(why.isEmpty(), c.code >= 0) << c.text << " " << qPrintable(why);
        if (c.code >= 0) {
            EXPECT_EQ(uint8_t(W("4.9")[12]), c.code) << c.text;
            EXPECT_EQ(Get("4.9", "alarm_after"), QJsonValue(QString::fromLatin1(c.shown)));
        }
    }
    // Codes the seconds form does not use read back as what they would mean, never past 180.
    EXPECT_EQ(SettingsFields::DelayTableText(60, true), "1 min.");
    // In the minutes form, code 30 means 30 minutes, not 30 seconds.
    EXPECT_EQ(SettingsFields::DelayTableText(30, false), "30 min.");
}

TEST_F(Fields, ShortSectionsReadAsAbsentAndRefuseWrites)
{
    // Reset empties the store, so only section "1" is held, and only with 20 bytes.
    store.Reset();
    store.StoreReceived("1", QByteArray(20, 0)); // shorter than its 100-byte layout
    // hold_time lies within the 20 bytes and reads as 0, while site_name (offsets 15 to 39) runs
    // past the end.
    EXPECT_EQ(Get("1", "hold_time"), QJsonValue(0));
    EXPECT_TRUE(Get("1", "site_name").isUndefined());
    EXPECT_FALSE(Set("1", "access_password", "x").isEmpty());
    // A refused write never grows the section.
    EXPECT_EQ(W("1").size(), 20);
    EXPECT_TRUE(Get("4.0", "active").isUndefined()); // not delivered
}

TEST_F(Fields, SchedulerValidation)
{
    // Every one of the 50 channels is switched off first.
    for (int i = 0; i < 50; ++i)
        Set(qPrintable(TRemoteSettings::ChannelName(i)), "active", false);
    Set("1", "scheduler_active", true);
    // Scheduler on with no channel active is Ambiguous, and Validate does not switch channel 0 on
    // in that case.
    EXPECT_EQ(SchedulerRules::Validate(store), TSchedulerCheck::Ambiguous);
    EXPECT_FALSE(SchedulerRules::ChannelActive(store, 0));
    Set("1", "scheduler_active", false);
    // With the scheduler off, Validate switches channel 0 on and reports FirstActivated; the next
    // call then finds nothing to do.
    EXPECT_EQ(SchedulerRules::Validate(store), TSchedulerCheck::FirstActivated);
    EXPECT_TRUE(SchedulerRules::ChannelActive(store, 0));
    EXPECT_EQ(SchedulerRules::Validate(store), TSchedulerCheck::Ok);

    Set("1", "scheduler_active", true);
    // DeactivateAll is expected to clear both the channel bits and the scheduler flag in section
    // "1".
    SchedulerRules::DeactivateAll(store);
    EXPECT_FALSE(SchedulerRules::AnyChannelActive(store));
    EXPECT_FALSE(SettingsFields::SchedulerActive(store));
    EXPECT_EQ(uint8_t(W("4.0")[15]), 0xFE); // bits 1 and 2 carried

    // 0x02 alone selects the seconds form for the delays below and clears every other bit of byte
    // 1.
    W("1")[1] = char(0x02);
    Set("4.0", "frequency_mhz", 101.5);
    Set("4.0", "lr_min", -10);
    Set("4.0", "alarm_after", "2 min");
    Set("4.0", "recovery_time", "45 sec");
    // RowTexts gives display strings for channel 0, numbered from 1.
    const QStringList row = SchedulerRules::RowTexts(store, 0);
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "101.50");
    // lr_min -10 reads back as -10, while lr_max still holds the 0xFF fill, which decodes as 255 -
    // 35 = 220.
    EXPECT_EQ(row[6], QString("-10\t%1").arg(255 - 35));
    EXPECT_EQ(row[7], "2 min.");
    // In the seconds form, "2 min" is code 61 and "45 sec" is code 45; both are shown with a
    // trailing period.
    EXPECT_EQ(row[8], "45 sec.");
}

} // namespace
