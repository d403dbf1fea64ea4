// Whole configuration sessions against the simulator over loopback: retrieval (also one that
// needs its retries), an edit of a scheduler channel and the site name committed and read back,
// and an edit refused before anything is sent.
#include "config/SettingsFields.h"
#include "config/TConfigSession.h"
#include "link/PacketBytes.h"
#include "link/PacketIds.h"
#include "registry/TDevManager.h"
#include "sim/SimClient.h"
#include <gtest/gtest.h>

using namespace simtest;
using qmtest::WaitUntil;

namespace {

// Bounds both the session and the wait for OnFinished; the wait adds 5 s, so the session's own
// limit is reached first.
constexpr int kWaitMs = 30000;

// Its serial and password match the target that Run builds.
TSimConfig Logger()
{
    TSimConfig c;
    c.Serial = "LOG00001";
    c.Password = "secret12";
    c.Mode = 1;
    c.Site = "Ridge";
    return c;
}

class ConfigSession : public ::testing::Test {
protected:
    void StartSim(const TSimConfig& c)
    {
        holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(holder->Start());
    }
    // Runs one session to its end; the store is read in OnRetrieved.
    TConfigOutcome Run(TConfigSession::TEdit edit = {}, std::function<void(TRemoteSettings&)> read = {})
    {
        TConfigTarget t;
        t.IP = 0x7F000001;
        t.DataPort = holder->fleet->DataPort(0);
        t.StatusPort = holder->fleet->StatusPort(0);
        t.Serial = QStringLiteral("LOG00001");
        t.Password = QStringLiteral("secret12");
        TConfigSession s(manager, t);
        s.SetTimes({300, 50, 20, 5}, 3000, 20);
        bool finished = false;
        // The store is read only here; attempts records how many transfer tries retrieval needed.
        s.OnRetrieved = [&](TConfigSession& cs) {
            attempts = cs.Link().Transfer().Attempts();
            if (read)
                read(cs.Link().Store());
        };
        s.OnFinished = [&](TConfigSession&) { finished = true; };
        s.Start(std::move(edit), kWaitMs);
        // Polls until OnFinished sets the flag or the limit passes.
        EXPECT_TRUE(WaitUntil([&] { return finished; }, kWaitMs + 5000));
        detail = s.Detail();
        uploaded = s.Uploaded();
        return s.Outcome();
    }
    // Counts the simulator's received packets of the six section-upload kinds over that
    // simulator's whole life.
    int Uploads() const
    {
        const auto r = holder->fleet->Snapshot(0).Received;
        int n = 0;
        for (int id : {SectionUpload1, SectionUploadMail, SectionUpload3, SectionUploadChannel, SectionUploadSnmp, SectionUploadIfm})
            n += r.value(id);
        return n;
    }

    std::unique_ptr<SimFleetHolder> holder;
    TDevManager manager;
    int attempts = 0;
    QString detail;
    QStringList uploaded;
};

TEST_F(ConfigSession, EditChannelAndSiteCommitAndReadBack)
{
    StartSim(Logger());
    QJsonValue site;
    ASSERT_EQ(Run({}, [&](TRemoteSettings& s) {
        site = SettingsFields::Get(s, "1", "site_name");
        EXPECT_TRUE(s.AllReceived());
        EXPECT_EQ(s.Count(), 62); // firmware 4.07 keeps SNMP and IFM
    }), TConfigOutcome::Done);
    EXPECT_EQ(site, QJsonValue("Ridge"));

    // Each Set's reason is joined into one string and returned to the session.
    const auto edit = [](TRemoteSettings& s) {
        QString why = SettingsFields::Set(s, "1", "site_name", "Summit");
        why += SettingsFields::Set(s, "4.5", "rf_min", 33);
        why += SettingsFields::Set(s, "4.5", "alarm_after", "3 min");
        why += SettingsFields::Set(s, "4.5", "active", true);
        return why;
    };
    ASSERT_EQ(Run(edit), TConfigOutcome::Done) << qPrintable(detail);
    EXPECT_EQ(uploaded, (QStringList {"4.5", "1"})); // in upload order
    EXPECT_EQ(Uploads(), 2); // only what changed

    // A fresh session reads the new bytes.
    QByteArray channel;
    ASSERT_EQ(Run({}, [&](TRemoteSettings& s) {
        site = SettingsFields::Get(s, "1", "site_name");
        channel = s.Find("4.5")->Working;
    }), TConfigOutcome::Done);
    EXPECT_EQ(site, QJsonValue("Summit"));
    // In section 4.5, byte 2 holds rf_min 33, and byte 12 holds alarm_after, where "3 min" is
    // stored as 3 + 59 = 62.
    EXPECT_EQ(channel[2], 33);
    EXPECT_EQ(uint8_t(channel[12]), 3 + 59);
    // The simulator's stored copy matches what the new session read.
    EXPECT_EQ(holder->fleet->Snapshot(0).Sections.value("4.5"), channel);

    // The same edit again sends nothing.
    ASSERT_EQ(Run(edit), TConfigOutcome::Done);
    // The count stays at 2, because unchanged sections are not uploaded.
    EXPECT_EQ(Uploads(), 2);
}

TEST_F(ConfigSession, RetrievalRetriesUntilTheLostSectionComes)
{
    TSimConfig c = Logger();
    c.LoseSection = "4.20";
    c.LoseTimes = 3; // the unasked delivery and the first two requests
    c.SettingsDelayMs = 100;
    StartSim(c);
    ASSERT_EQ(Run(), TConfigOutcome::Done);
    // attempts counts the requests: the first two are lost and the third is answered.
    EXPECT_EQ(attempts, 3);

    // With far more losses than the retries allow, retrieval fails; the simulator is restarted so
    // the new setting applies.
    c.LoseTimes = 100;
    holder.reset();
    StartSim(c);
    EXPECT_EQ(Run(), TConfigOutcome::RetrieveFailed);
}

TEST_F(ConfigSession, RefusedEditSendsNothing)
{
    StartSim(Logger());
    const auto edit = [](TRemoteSettings& s) {
        QString why = SettingsFields::Set(s, "1", "site_name", "Valley");
        // A hold_time of 0 is refused, so the whole edit, including the valid site name, is
        // rejected before anything is sent.
        return why + SettingsFields::Set(s, "1", "hold_time", 0);
    };
    EXPECT_EQ(Run(edit), TConfigOutcome::Refused);
    EXPECT_TRUE(detail.contains("hold_time"));
    EXPECT_EQ(Uploads(), 0);
    // The site text in the simulator's section 1 still reads Ridge.
    EXPECT_EQ(PacketBytes::Text(holder->fleet->Snapshot(0).Sections.value("1"), 15, 25), QByteArray("Ridge"));
}

} // namespace
