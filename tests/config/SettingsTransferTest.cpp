// Retrieval attempts and spacing, upload order and gaps, and an upload cut short, on the main
// thread's timers (a recording send function stands in for the link's framing).
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "config/TSettingsTransfer.h"
#include "link/PacketIds.h"
#include "support/Wait.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

using qmtest::WaitUntil;

namespace {

// The send function records each packet with the milliseconds since the clock started, and returns
// writable; the second function reports whether the link is up. Because store is declared before
// transfer, it is constructed before transfer takes it.
class Transfer : public ::testing::Test {
protected:
    Transfer()
        : transfer(store, [this](const QByteArray& p) {
              sent.push_back({p, clock.elapsed()});
              return writable;
          }, [this] { return connected; })
    {
        clock.start();
        store.RegisterCatalogue();
        // The tests check spacing with small tolerances: 290 ms between attempts, 45 ms between
        // the two requests of an attempt, 35 ms between uploads, and Failed after five attempts.
        transfer.SetTimes({300, 50, 40, 5});
    }
    void DeliverAll()
    {
        for (int i = 0; i < store.Count(); ++i)
            store.StoreReceived(store.At(i).Name, QByteArray(store.At(i).Name == "1" ? 100 : 21, 0));
    }
    std::vector<uint8_t> Ids() const
    {
        std::vector<uint8_t> ids;
        for (const auto& s : sent)
            ids.push_back(uint8_t(s.first[0]));
        return ids;
    }

    QElapsedTimer clock;
    std::vector<std::pair<QByteArray, qint64>> sent;
    bool connected = true;
    bool writable = true;
    TRemoteSettings store;
    TSettingsTransfer transfer;
};

TEST_F(Transfer, RetrievalGivesUpAfterFiveSpacedRequests)
{
    std::vector<TRetrieveResult> results;
    transfer.Retrieve([&](TRetrieveResult r) { results.push_back(r); });
    // The 10-second limit leaves room for five 300 ms attempts.
    ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }, 10000));
    EXPECT_EQ(results, std::vector<TRetrieveResult>{TRetrieveResult::Failed});
    // Five attempts of two requests each give ten packets.
    ASSERT_EQ(sent.size(), 10u);
    for (size_t i = 0; i < sent.size(); i += 2) {
        EXPECT_EQ(uint8_t(sent[i].first[0]), RequestIfm);
        EXPECT_EQ(uint8_t(sent[i + 1].first[0]), RequestSettings);
        // The settings request follows the IFM request of the same attempt by at least 45 ms.
        EXPECT_GE(sent[i + 1].second - sent[i].second, 45);
        if (i > 0)
            EXPECT_GE(sent[i].second - sent[i - 2].second, 290);
    }
    // Failed comes a full interval after the fifth request.
    EXPECT_GE(clock.elapsed() - sent[8].second, 290);
}

TEST_F(Transfer, RetrievalCompletesWhenTheLastSectionArrivesAndStopsOnALinkDown)
{
    std::vector<TRetrieveResult> results;
    transfer.Retrieve([&](TRetrieveResult r) { results.push_back(r); });
    DeliverAll();
    // Completion is reported from within SectionsArrived, without waiting for a timer, once every
    // section is held.
    transfer.SectionsArrived();
    EXPECT_EQ(results, std::vector<TRetrieveResult>{TRetrieveResult::Complete});
    EXPECT_EQ(transfer.Attempts(), 1);

    store.Reset();
    connected = false;
    // With the link down, Retrieve reports NotConnected at once, before anything is sent.
    transfer.Retrieve([&](TRetrieveResult r) { results.push_back(r); });
    EXPECT_EQ(results.back(), TRetrieveResult::NotConnected);
}

TEST_F(Transfer, UploadSendsChangedSectionsInOrderWithGaps)
{
    DeliverAll();
    SettingsFields::Set(store, "1", "site_name", "Hill");
    // Changing one byte in each of these sections marks them for upload, along with site_name in
    // section "1".
    store.Find("4.3")->Working[0] = 1;
    store.Find("2Pass2")->Working[0] = 1;
    store.Find("IFM")->Working[0] = 1;
    store.Find("3")->Working[0] = 1;
    QStringList done {"(none)"};
    transfer.OnUploadDone = [&](const QStringList& lost) { done = lost; };
    store.Commit();
    // Commit only starts the upload; Stored stays behind Working until sections are confirmed.
    EXPECT_TRUE(store.AnyChanged()); // nothing written yet
    ASSERT_TRUE(WaitUntil([&] { return done != QStringList {"(none)"}; }, 5000));
    EXPECT_TRUE(done.isEmpty());
    // Section "1" goes last even though it was edited first.
    EXPECT_EQ(Ids(), (std::vector<uint8_t> {SectionUploadMail, SectionUpload3, SectionUploadChannel, SectionUploadIfm, SectionUpload1}));
    // The second byte of a packet tells which section of its kind it carries.
    EXPECT_EQ(uint8_t(sent[0].first[1]), 7); // "2Pass2"
    EXPECT_EQ(uint8_t(sent[2].first[1]), 3); // channel 3
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].second - sent[i - 1].second, 35);
    // After completion every changed section has been confirmed, so Stored matches Working again.
    EXPECT_FALSE(store.AnyChanged());

    // Nothing changed: nothing sent.
    sent.clear();
    store.Commit();
    // One round of events gives any immediately queued send a chance to run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.empty());
}

TEST_F(Transfer, ALinkDropDuringAnUploadNamesWhatWasNotConfirmed)
{
    DeliverAll();
    for (int ch : {0, 1, 2})
        store.Find(TRemoteSettings::ChannelName(ch))->Working[0] = 9;
    store.Find("1")->Working[0] = 9;
    QStringList lost {"(none)"};
    transfer.OnUploadDone = [&](const QStringList& l) { lost = l; };
    store.Commit();
    // Waiting for exactly two sends lets the link drop in the middle of the five-section upload.
    ASSERT_TRUE(WaitUntil([&] { return sent.size() == 2; }, 5000));
    connected = false;
    ASSERT_TRUE(WaitUntil([&] { return lost != QStringList {"(none)"}; }, 5000));
    // The third channel and section "1" were never sent, so they are the ones named.
    EXPECT_EQ(lost, (QStringList {"4.2", "1"}));
    // Stored is the last confirmed state: the first two channels went, the rest did not.
    EXPECT_EQ(store.Find("4.1")->Stored[0], 9);
    EXPECT_EQ(store.Find("4.2")->Stored[0], 0);
    EXPECT_EQ(store.Find("1")->Stored[0], 0);
    // "4.2" and "1" still differ from their stored bytes.
    EXPECT_TRUE(store.AnyChanged());
}

} // namespace
