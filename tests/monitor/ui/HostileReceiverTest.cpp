// The device window against a receiver that sends what no sane one would: readings that are
// not numbers, and serial replies in a flood after the login.
#include "DeviceFormFixture.h"
#include "link/PacketMeasurement.h"
#include "link/PacketSession.h"
#include "link/Packets.h"
#include <cmath>
#include <limits>

using namespace devform;
using qmtest::WaitUntil;

namespace {

class HostileReceiver : public DeviceFormFixture {
protected:
    void Live()
    {
        StartSim({});
        MakeDevice();
        ShowAndConnect();
        ASSERT_TRUE(WaitLive());
    }
};

} // namespace

TEST_F(HostileReceiver, NonFiniteReadingsNeverReachCollectorsOrDisplays)
{
    Live();
    const TFMCollector& mpx = form->Readings().Collector(mcMpx);
    ASSERT_TRUE(WaitUntil([&] { return mpx.SampleCount() > 0; }, kWaitMs)) << "buffering ends";

    // Spaced like real measurements and on the tuned frequency, so nothing restarts buffering
    // and each one would be fed.
    TMeasurementPacket p;
    p.FrequencyKHz = 98500;
    p.Mpx = std::numeric_limits<float>::quiet_NaN();
    p.Rf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 10; ++i) {
        p.Uptime = 0x0e000000u + uint32_t(i) * 10;
        holder->fleet->SendRaw(0, p.Build());
        qmtest::Spin(100);
    }
    EXPECT_TRUE(std::isfinite(mpx.Mean()));
    EXPECT_TRUE(std::isfinite(mpx.Maximum()));
    const std::vector<TDevBin>& bins = mpx.Bins();
    EXPECT_TRUE(std::none_of(bins.begin(), bins.end(), [](const TDevBin& b) { return !std::isfinite(b.Value); }));
    EXPECT_TRUE(std::isfinite(form->Readings().Stats(mcRf).Maximum));

    // The bytes a receiver was seen to send: NaN MPX, frequency 0 and every other field zero.
    // Taken in, it would retune the display and start the readings afresh.
    const QByteArray seen = QByteArray::fromHex("0e000000000000c07f") + QByteArray(51, '\0');
    ASSERT_EQ(seen.size(), 60);
    const int before = mpx.SampleCount();
    holder->fleet->SendRaw(0, seen);
    qmtest::Spin(500);
    EXPECT_GE(mpx.SampleCount(), before) << "a dropped packet does not retune the display";
    EXPECT_EQ(form->Display().Value(), 98500);
    EXPECT_EQ(form->Session().AuthState(), asLoggedIn);
}

// Each box runs its own event loop, so more replies arrive while it is open; they still send the
// password again, yet the box is not stacked.
TEST_F(HostileReceiver, SerialRepliesWhileLoggedInRaiseOneBoxAtATime)
{
    Live();
    int open = 0, most = 0;
    bool flooded = false;
    TDeviceFormServices s = TDeviceFormServices::Get();
    s.MessageBox = [&](const QString& text, TFormMsgKind kind, int) {
        messages.push_back({text, kind});
        most = std::max(most, ++open);
        if (!flooded) {
            flooded = true;
            for (int i = 0; i < 10; ++i) {
                holder->fleet->SendRaw(0, TSerialReplyPacket{"SIM00001"}.Build());
                qmtest::Spin(100);
            }
            // The box stays open while the replies are answered (on a busy machine that can
            // take longer than the sending did). Under heavy load the device's stream was seen
            // to wait for the box to close instead; the replies are then answered afterwards and
            // may raise the box again, one at a time, which the checks below allow.
            WaitUntil([&] { return holder->Lines().filter(QStringLiteral("login repeated")).size() == 11; }, kWaitMs);
        }
        --open;
        return int(fbOK);
    };
    TDeviceFormServices::Install(s);
    holder->fleet->SendRaw(0, TSerialReplyPacket{"SIM00001"}.Build());
    ASSERT_TRUE(WaitUntil([&] { return flooded && open == 0; }, kWaitMs));
    qmtest::Spin(500);

    EXPECT_EQ(most, 1) << "never stacked";
    ASSERT_GE(messages.size(), 1u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.Text, QStringLiteral("Get Serial While Authenticated!"));
        EXPECT_EQ(m.Kind, fmError);
    }
    // Every reply was answered with the password, as before.
    EXPECT_TRUE(WaitUntil([&] { return holder->Lines().filter(QStringLiteral("login repeated")).size() == 11; }, kWaitMs))
        << holder->Lines().filter(QStringLiteral("login")).join('\n').toStdString();
    EXPECT_EQ(form->Session().AuthState(), asLoggedIn);
}
