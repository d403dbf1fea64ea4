// The settings dialog's entry rules, as a table, and the same rules applied to documents: a
// field given a new value must pass them, a value the receiver already holds is left alone.
#include "config/SettingsDocument.h"
#include "config/SettingsEntryRules.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

using F = TEntryRuleField;

// A remote entry that passes every rule, and the base each case edits. 21 and 80 are the fixed
// values the FTP command and HTTP ports may take outside 1024 to 5000.
TRemoteEntry Good()
{
    TRemoteEntry e;
    e.SiteName = QStringLiteral("HILL 2");
    e.Gsm = {QStringLiteral("+44 20 7946"), QString(), QStringLiteral("0123")};
    e.ApplicationPort = 1050;
    e.StatusPort = 1100;
    e.FtpDataPort = 1150;
    e.FtpCommandPort = 21;
    e.HttpPort = 80;
    e.CallDuration = 60;
    e.HasMute = true;
    e.MuteThreshold = 20;
    e.CommunityEnabled = true;
    e.Community = QStringLiteral("public");
    return e;
}

// Checks run in a fixed order and stop at the first failure, which names the field, a title and a
// message text. The "site before ports" case shows the site name is checked before any port.
TEST(EntryRules, RemoteFieldsFirstFailureNamesFieldTitleAndText)
{
    struct Case {
        const char* what;
        std::function<void(TRemoteEntry&)> edit;
        F field;
        const char* title;
        const char* text;
    };
    // Site names pass with upper-case letters, digits and a space, and fail on lower case, a
    // hyphen or an umlaut. The community allows "}" and "!" but not a space, a backslash or "~". A
    // clash between two equal ports is reported on the first field of the pair.
    const Case cases[] = {
        {"all good", [](TRemoteEntry&) {}, F::None, nullptr, ""},
        {"blank site", [](TRemoteEntry& e) { e.SiteName = "   "; }, F::SiteName, "Erroneous Input", "Please specify Site Name"},
        {"hyphen", [](TRemoteEntry& e) { e.SiteName = "HILL-TOP"; }, F::SiteName, "Erroneous Input", "Please enter only alphanumeric characters"},
        {"lower case", [](TRemoteEntry& e) { e.SiteName = "Hill"; }, F::SiteName, "Erroneous Input", "Please enter only alphanumeric characters"},
        {"umlaut", [](TRemoteEntry& e) { e.SiteName = QString::fromUtf8("HÜGEL"); }, F::SiteName, "Erroneous Input", "Please enter only alphanumeric characters"},
        {"gsm letter", [](TRemoteEntry& e) { e.Gsm[1] = "12a"; }, F::Gsm2, "Erroneous Input", "Please enter only digits"},
        {"gsm star", [](TRemoteEntry& e) { e.Gsm[2] = "*31#"; }, F::Gsm3, "Erroneous Input", "Please enter only digits"},
        {"ftp 21 and http 80", [](TRemoteEntry&) {}, F::None, nullptr, ""},
        {"ftp 1023", [](TRemoteEntry& e) { e.FtpCommandPort = 1023; }, F::FtpCommandPort, "Erroneous Port", "Port must be equal to 21 or between 1024 and 5000"},
        {"http 1023", [](TRemoteEntry& e) { e.HttpPort = 1023; }, F::HttpPort, "Erroneous Port", "Port must be equal to 80 or between 1024 and 5000"},
        {"http 5001", [](TRemoteEntry& e) { e.HttpPort = 5001; }, F::HttpPort, "Erroneous Port", "Port must be equal to 80 or between 1024 and 5000"},
        {"data port 5001", [](TRemoteEntry& e) { e.ApplicationPort = 5001; }, F::ApplicationPort, "Erroneous Port", "Please specify a value between 1024 and 5000"},
        {"application = http", [](TRemoteEntry& e) { e.ApplicationPort = e.HttpPort = 2000; }, F::ApplicationPort, "Erroneous Port", "Identical Ports are not allowed"},
        {"status = ftp data", [](TRemoteEntry& e) { e.StatusPort = e.FtpDataPort = 3000; }, F::StatusPort, "Erroneous Port", "Identical Ports are not allowed"},
        {"call 29 s", [](TRemoteEntry& e) { e.CallDuration = 29; }, F::CallDuration, "Erroneous Input", "Please specify a value between 30 and 300"},
        {"mute 51", [](TRemoteEntry& e) { e.MuteThreshold = 51; }, F::MuteThreshold, "Erroneous Input", "Please specify a value between 10 and 50"},
        {"mute 51 without IF mute", [](TRemoteEntry& e) { e.MuteThreshold = 51; e.HasMute = false; }, F::None, nullptr, ""},
        {"empty community", [](TRemoteEntry& e) { e.Community.clear(); }, F::Community, "Erroneous Input", "Please specify Community"},
        {"community space", [](TRemoteEntry& e) { e.Community = "pub lic"; }, F::Community, "Erroneous Input", "Spaces and \"\\\" are not allowed"},
        {"community backslash", [](TRemoteEntry& e) { e.Community = "pub\\"; }, F::Community, "Erroneous Input", "Spaces and \"\\\" are not allowed"},
        {"community ~", [](TRemoteEntry& e) { e.Community = "pub~"; }, F::Community, "Erroneous Input", "Spaces and \"\\\" are not allowed"},
        {"community }", [](TRemoteEntry& e) { e.Community = "pub}!"; }, F::None, nullptr, ""},
        {"community off", [](TRemoteEntry& e) { e.Community.clear(); e.CommunityEnabled = false; }, F::None, nullptr, ""},
        {"site before ports", [](TRemoteEntry& e) { e.SiteName = ""; e.HttpPort = 7; }, F::SiteName, "Erroneous Input", "Please specify Site Name"},
    };
    for (const Case& c : cases) {
        TRemoteEntry e = Good();
        c.edit(e);
        const TEntryRuleCheck got = SettingsEntryRules::CheckRemote(e);
        EXPECT_EQ(got.Field, c.field) << c.what;
        // A passing check carries no title or text, so only failing cases compare them.
        if (c.field == F::None)
            continue;
        EXPECT_STREQ(got.Title, c.title) << c.what;
        EXPECT_EQ(got.MessageText(), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(EntryRules, ThresholdsAndPasswords)
{
    // A first value above the second fails the MPX pair, and an 8 above a 7 fails the pilot pair.
    // When both pairs fail, the MPX field is reported.
    EXPECT_TRUE(SettingsEntryRules::CheckThresholds(60, 60, 7, 7).Ok()); // equal limits pass
    EXPECT_EQ(SettingsEntryRules::CheckThresholds(61, 60, 8, 7).Field, F::MPXMin);
    EXPECT_EQ(SettingsEntryRules::CheckThresholds(60, 75, 8, 7).Field, F::PilotMin);
    EXPECT_STREQ(SettingsEntryRules::CheckThresholds(61, 60, 7, 7).Text, "Maximum must be greater than Minimum");

    struct Case {
        bool visited;
        const char *current, *fresh, *confirm;
        F field;
        const char* text;
    };
    // The current entry is checked only when the page was visited, after trimming. Then the new
    // password must have at least four symbols, and the confirmation must match it.
    const Case cases[] = {
        {false, "", "", "", F::None, ""},                  // page not visited: current not asked
        {true, " demo1234 ", "", "", F::None, ""},         // trimmed
        {true, "demo", "", "", F::CurrentPassword, "Please Specify correct Password"},
        {true, "demo1234", "abc", "abc", F::NewPassword, "Password must be at least 4 symbols"},
        {true, "demo1234", "abcd", "abce", F::ConfirmPassword, "Please type identical Passwords"},
        {true, "demo1234", "", "abcd", F::NewPassword, "Password must be at least 4 symbols"},
        {true, "demo1234", "abcd", "abcd", F::None, ""},
    };
    for (const Case& c : cases) {
        // The third argument is the password the receiver holds, which the trimmed current entry
        // must equal.
        const TEntryRuleCheck got = SettingsEntryRules::CheckPasswords(c.visited, c.current, "demo1234", c.fresh, c.confirm);
        EXPECT_EQ(got.Field, c.field) << c.current << "/" << c.fresh << "/" << c.confirm;
        if (!got.Ok())
            EXPECT_EQ(got.MessageText(), c.text);
    }
    // A new password that is too short is reported under the title "Password Too Short".
    EXPECT_STREQ(SettingsEntryRules::CheckPasswords(true, "demo1234", "demo1234", "abc", "").Title, "Password Too Short");
}

class EntryDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.RegisterCatalogue();
        // Every section receives zero bytes of its layout size, so the whole catalogue counts as
        // received before any field is set.
        for (int i = 0; i < store.Count(); ++i)
            store.StoreReceived(store.At(i).Name, QByteArray(TRemoteSettings::LayoutSize(store.At(i).Name), '\0'));
        // What the simulator reports: a lower-case site and ports outside 1024-5000.
        Set("site_name", "Demo site");
        Set("data_port", 20021);
        Set("status_port", 20022);
        Set("ftp_data_port", 20024);
        Set("ftp_command_port", 20023);
        Set("http_port", 80);
        SettingsFields::Set(store, "3", "call_duration", 60);
        SettingsFields::Set(store, "SNMP", "community", "public");
        // Commit makes these values the held state, so a document that leaves them alone is not
        // refused because of them.
        store.Commit();
    }
    // The setup fails at once if Set returns any error text.
    void Set(const char* field, const QJsonValue& v) { ASSERT_EQ(SettingsFields::Set(store, "1", field, v), QString()) << field; }
    // Parses the document, with false as the second argument, and applies it. A parse failure
    // comes back with "parse: " in front; otherwise Apply's refusal text is returned, empty when
    // the document is accepted.
    QString Apply(const char* json)
    {
        QList<TSettingsChange> changes;
        QString why;
        if (!SettingsDocument::Parse(json, false, &changes, &why))
            return "parse: " + why;
        return SettingsDocument::Apply(store, changes);
    }
    TRemoteSettings store;
};

TEST_F(EntryDocument, NewValuesMustPassTheRulesHeldValuesStay)
{
    // The Working bytes of every section before any document, used to check each refusal and to
    // reset the store after every case.
    QList<QByteArray> before;
    for (int i = 0; i < store.Count(); ++i)
        before.append(store.At(i).Working);
    struct Case {
        const char* doc;
        const char* refusal; // empty: accepted
    };
    // A refusal reads "section.field: " followed by the rule's message. When data_port and
    // http_port clash, the refusal is reported on data_port.
    const Case cases[] = {
        {R"({"sections": {"1": {"site_name": "Hill-Top"}}})", "1.site_name: Please enter only alphanumeric characters"},
        {R"({"sections": {"1": {"http_port": 20021}}})", "1.http_port: Port must be equal to 80 or between 1024 and 5000"},
        {R"({"sections": {"1": {"data_port": 4000, "http_port": 4000}}})", "1.data_port: Identical Ports are not allowed"},
        {R"({"sections": {"1": {"ftp_command_port": 1023}}})", "1.ftp_command_port: Port must be equal to 21 or between 1024 and 5000"},
        {R"({"sections": {"3": {"phone_1": "*31#"}}})", "3.phone_1: Please enter only digits"},
        {R"({"sections": {"3": {"call_duration": 10}}})", "3.call_duration: Please specify a value between 30 and 300"},
        {R"({"sections": {"SNMP": {"community": "a b"}}})", "SNMP.community: Spaces and \"\\\" are not allowed"},
        {R"({"sections": {"1": {"access_password": "abc"}}})", "1.access_password: Password must be at least 4 symbols"},
        // Fields the document leaves alone keep the receiver's odd values.
        {R"({"sections": {"1": {"hold_time": 30}}})", ""},
        {R"({"sections": {"1": {"site_name": "Demo site", "http_port": 4000}}})", ""},
        {R"({"sections": {"1": {"site_name": "SUMMIT 2", "access_password": "***"}}})", ""},
    };
    // "Demo site" equals the held value, so its lower case is not checked again, and http_port
    // 4000 passes beside the held data port 20021. "***" is accepted although it is shorter than
    // four symbols.
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.doc), QString::fromUtf8(c.refusal)) << c.doc;
        for (int i = 0; i < store.Count(); ++i) {
            if (*c.refusal)
                EXPECT_EQ(store.At(i).Working, before[i]) << "a refused document leaves the store: " << c.doc;
            store.At(i).Working = before[i];
        }
    }
}

} // namespace
