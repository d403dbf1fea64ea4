// Whole device sessions against the simulator over loopback: status check, connection, serial
// check, login, version gate, disconnection and the status-bar texts.
#include "link/Packets.h"
#include "link/TConnTCPfun.h"
#include "link/TStatusPortScanner.h"
#include "link/TProtocolAutomata.h"
#include "monitor/THeadlessDeviceForm.h"
#include "monitor/VersionField.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "sim/SimClient.h"
#include <gtest/gtest.h>

using namespace simtest;
using qmtest::WaitUntil;

namespace {

// Limit passed to every WaitUntil in this file, so a stalled session fails the test instead of
// hanging it.
constexpr int kWaitMs = 15000;

// Fixture for full sessions: one simulated device and one registered TDev bound to a headless
// form. Vectors record every callback the session fires, so tests can check content and order
// afterwards.
class DeviceSession : public ::testing::Test {
protected:
    void StartSim(const TSimConfig& c)
    {
        // Assigning a new holder destroys any simulator started by an earlier loop iteration. For
        // that reason the tests clear the registry before calling this.
        holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(holder->Start());
    }

    // A registered device bound to a headless window; serial and password as the record holds them.
    void MakeDevice(const QString& serial, const QString& password)
    {
        auto dev = std::make_unique<TDev>();
        auto config = std::make_unique<TDeviceConfig>();
        config->SetAlias(QStringLiteral("Hill"));
        config->SetSerial(serial);
        config->SetPassword(password);
        config->SetIP(0x7F000001);
        config->SetDataPort(holder->fleet->DataPort(0));
        config->SetStatusPort(holder->fleet->StatusPort(0));
        dev->SetConfig(std::move(config));
        dev->SetAutomaton(std::make_unique<TPAQM7100>());
        // release() hands out the raw form pointer, so this unique_ptr no longer deletes it.
        dev->FormFactory = [](TDev*) { return std::make_unique<THeadlessDeviceForm>().release(); };
        device = manager.Add(std::move(dev));
        // The static_cast is valid only because the factory above always builds a
        // THeadlessDeviceForm.
        form = static_cast<THeadlessDeviceForm*>(device->GetForm());
        TDeviceSession& s = form->Session();
        // These scanner times and the per-connection retry settings below are small compared with
        // kWaitMs. Retries and failures therefore happen well inside each wait.
        s.SetScannerTimes(2000, 20);
        s.OnConnectionCreated = [](TConnTCPfun* c) {
            c->SetRetryInterval(200);
            c->SetNotConnectedPause(20);
        };
        // Each callback only appends to its vector; the assertions read the vectors after the
        // waits.
        s.OnStatusText = [this](const TStatusBarText& t) { texts.push_back(t); };
        s.OnMessage = [this](TMessageKind k, const QString& text) { messages.push_back({k, text}); };
        s.OnOutcome = [this](TSessionOutcome o) { outcomes.push_back(o); };
        s.OnControlsEnabled = [this](bool on) { controls.push_back(on); };
        s.OnPacket = [this](const TChange& c) { packets.push_back(c.Data); };
    }

    TDeviceSession& S() { return form->Session(); }
    TSimSnapshot Snap() const { return holder->fleet->Snapshot(0); }
    // How many packets with this id the simulator has received so far, read from a fresh snapshot.
    int Received(uint8_t id) const { return Snap().Received.value(id); }
    bool WaitOutcome(int n = 1) { return WaitUntil([&] { return int(outcomes.size()) >= n; }, kWaitMs); }
    // Waits for a login whose firmware version has also arrived, the state every passing session
    // reaches.
    bool WaitLoggedIn()
    {
        return WaitUntil([&] { return S().AuthState() == asLoggedIn && S().VersionKnown(); }, kWaitMs);
    }
    // Counts recorded packets by their first byte, which holds the packet id.
    int CountPackets(uint8_t id) const
    {
        return int(std::count_if(packets.begin(), packets.end(), [id](const QByteArray& p) { return uint8_t(p[0]) == id; }));
    }
    bool HasText(const QString& text) const
    {
        return std::any_of(texts.begin(), texts.end(), [&](const TStatusBarText& t) { return t.Text == text; });
    }

    // Recorded events; declared before the registry so they outlive every callback.
    std::vector<TStatusBarText> texts;
    std::vector<std::pair<TMessageKind, QString>> messages;
    std::vector<TSessionOutcome> outcomes;
    std::vector<bool> controls;
    std::vector<QByteArray> packets;

    // Members are destroyed in reverse order, so this simulator holder outlives the registry
    // declared after it.
    std::unique_ptr<SimFleetHolder> holder;
    TDevManager manager; // frees the devices, their windows and connections first
    // Non-owning pointers to the registry's current device and its form; MakeDevice sets both
    // again each time.
    TDev* device = nullptr;
    THeadlessDeviceForm* form = nullptr;
};

// A channel-data section for seven channels starting at first, with every record zeroed;
// ChannelPacket(42) covers channels 42 to 48.
QByteArray ChannelPacket(int first)
{
    return TSectionPacket{SectionDataChannels, first, QByteArray(7 * PacketSize::ChannelRecord, '\0')}.Build();
}

// VersionField returns the n-th dot-separated field as a number only when a dot follows it.
// "4.07.1" gives 4, then 7 with the leading zero dropped, then 0 for the last field, which no dot
// ends. Empty or non-numeric fields and a negative n also give 0.
TEST(VersionFieldTest, OnlyFieldsFollowedByADotCount)
{
    struct Case {
        const char* text;
        int n;
        int expected;
    };
    for (const Case& c : {Case{"4.07.1", 0, 4}, Case{"4.07.1", 1, 7}, Case{"4.07.1", 2, 0}, Case{"2.8.", 1, 8}, Case{"2.8", 1, 0},
                          Case{"2.8", 0, 2}, Case{".5.", 0, 0}, Case{"x.5.", 0, 0}, Case{"3..", 1, 0}, Case{"", 0, 0}, Case{"1.2.3.4", 2, 3},
                          Case{"1.2.", -1, 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionField(QString::fromLatin1(c.text), c.n), c.expected) << c.n;
    }
}

// LinkStatusText fills t and returns true only for statuses in its table. Connecting gets a red
// bar and blinks; Idle gets a cyan bar and does not blink.
TEST(StatusTextTest, TextsAndColoursOfTheTable)
{
    TStatusBarText t;
    ASSERT_TRUE(LinkStatusText(stConnecting, asNone, "Hill", Tr, t));
    EXPECT_EQ(t, (TStatusBarText{"Connecting to Hill...", SessionColor::Red, SessionColor::Yellow, true}));
    ASSERT_TRUE(LinkStatusText(stIdle, asNone, "Hill", Tr, t));
    EXPECT_EQ(t, (TStatusBarText{"Idle.", SessionColor::Cyan, SessionColor::Black, false}));
    ASSERT_TRUE(LinkStatusText(stConnectTimeout, asNone, "Hill", Tr, t));
    EXPECT_EQ(t.Text, "Disconnected from Hill. Connection Timeout.");
    ASSERT_TRUE(LinkStatusText(stConnectionRefused, asNone, "Hill", Tr, t));
    EXPECT_EQ(t.Text, "Connection Refused from Hill.");
    ASSERT_TRUE(LinkStatusText(stDisconnectedFromDevice, asNone, "Hill", Tr, t));
    EXPECT_EQ(t.Text, "Device Hill caused Disconnect.");
    ASSERT_TRUE(LinkStatusText(stUnableToConnect, asNone, "Hill", Tr, t));
    EXPECT_EQ(t.Text, "Unable to Connect to Hill.");
    // Statuses outside the table leave the bar alone.
    EXPECT_FALSE(LinkStatusText(stSocketError, asNone, "Hill", Tr, t));
    EXPECT_FALSE(LinkStatusText(stDisconnecting, asNone, "Hill", Tr, t));
    // The alias is put in once, whatever it holds itself.
    ASSERT_TRUE(LinkStatusText(stConnected, asNone, "100%s", Tr, t));
    EXPECT_EQ(t.Text, "Connected to 100%s.");
    // Each piece is looked up on its own.
    const TTranslator tr = [](const char* s) { return "[" + QString::fromUtf8(s) + "]"; };
    ASSERT_TRUE(LinkStatusText(stDisconnected, asWrongPassword, "Hill", tr, t));
    EXPECT_EQ(t.Text, "[Disconnected from Hill][. ][Wrong Password][!]");
    EXPECT_EQ(BusyText(3, tr).Text, "[Device is Busy. Try again after few minutes.][ (][GSM Mode][)]");
    EXPECT_EQ(StatusCheckText(ssWaitResponse, tr).Text, "[Status Check][: ][Wait Status Response]");
    // Code 3 names GSM Mode. Code 9 has no name, so the parentheses stay empty.
    EXPECT_EQ(BusyText(9, Tr).Text, "Device is Busy. Try again after few minutes. ()");
}

// One complete good session: status check, connect, serial check, one login and one version
// request, then measurements. A clean disconnect follows, then a second session against the same
// simulator.
TEST_F(DeviceSession, GoodSerialLogsInPassesTheGateAndReconnects)
{
    StartSim(Receiver());
    MakeDevice("TEST0001", "secret99");
    // Before any connection is made, the bar already reads Idle.
    EXPECT_EQ(S().StatusText(), (TStatusBarText{"Idle.", SessionColor::Cyan, SessionColor::Black, false}));
    device->Connect();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_EQ(S().FirmwareVersion(), "4.07.1");
    EXPECT_EQ(S().SecondVersion(), "1.03.0");
    EXPECT_EQ(S().VersionRequests(), 1);
    // Two measurement packets show that data flows once the version gate has passed.
    ASSERT_TRUE(WaitUntil([&] { return CountPackets(Measurement) >= 2; }, kWaitMs));

    // The status check showed its steps before the link texts.
    const auto check = std::find_if(texts.begin(), texts.end(), [](const TStatusBarText& t) { return t.Text.startsWith("Status Check: "); });
    ASSERT_NE(check, texts.end());
    EXPECT_EQ(check->Bar, SessionColor::Magenta);
    EXPECT_TRUE(check->Blink);
    EXPECT_TRUE(HasText("Connecting to Hill..."));
    EXPECT_TRUE(HasText("Connected to Hill."));
    EXPECT_EQ(Received(RequestSerial), 1);
    EXPECT_EQ(Received(Login), 1);
    EXPECT_EQ(Received(RequestVersion), 1);
    EXPECT_EQ(Received(RequestNetwork), 0); // 4.x needs none
    EXPECT_TRUE(messages.empty());

    device->Disconnect();
    ASSERT_TRUE(WaitOutcome());
    // A user disconnect ends with Closed and resets the login and version state, so the next
    // session must obtain both again.
    EXPECT_EQ(outcomes.back(), TSessionOutcome::Closed);
    EXPECT_EQ(S().StatusText(), (TStatusBarText{"Disconnected from Hill.", SessionColor::Red, SessionColor::White, false}));
    EXPECT_EQ(S().AuthState(), asNone);
    EXPECT_FALSE(S().VersionKnown());

    // A new connection starts from a fresh status check and logs in again.
    texts.clear();
    device->Connect();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_TRUE(HasText("Connected to Hill."));
    // Across both sessions the simulator counts two connections and two logins.
    EXPECT_EQ(Snap().Connections, 2);
    EXPECT_EQ(Snap().Logins, 2);
}

// The serial from the simulator must equal the record's serial exactly. A prefix, a longer serial
// or a change of case each stops the session before login.
TEST_F(DeviceSession, SerialIsComparedInFullAndCaseSensitively)
{
    struct Case {
        QByteArray sim;
        QString record;
        bool match;
    };
    for (const Case& c : {Case{"TEST0001", "TEST0001", true}, Case{"ABC", "ABC", true}, Case{"TEST0001", "test0001", false},
                          Case{"TEST0001", "TEST000", false}, Case{"ABC", "ABCD", false}}) {
        SCOPED_TRACE(c.record.toStdString());
        outcomes.clear();
        messages.clear();
        // Clearing the registry first drops the old device before StartSim replaces, and so
        // destroys, the previous simulator.
        manager.Clear();
        StartSim(Receiver(c.sim));
        MakeDevice(c.record, "secret99");
        device->Connect();
        if (c.match) {
            ASSERT_TRUE(WaitLoggedIn());
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(outcomes.back(), TSessionOutcome::SerialMismatch);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, TMessageKind::Error);
        EXPECT_EQ(messages[0].second, "Device Serial Mismatch! Please Check Device!");
        EXPECT_EQ(S().StatusText().Text, "Disconnected from Hill.");
        // No login packet is sent once the serial mismatches.
        EXPECT_EQ(Received(Login), 0);
        EXPECT_EQ(S().AuthState(), asNone);
    }
}

// Each refusal maps to its own auth state, bar text and bar colour. Only the wrong password gives
// a red bar; the others are blue.
TEST_F(DeviceSession, RefusedLoginsDisconnectWithTheReasonOnTheBar)
{
    struct Case {
        uint8_t refusal;
        const char* password;
        QString text;
        uint32_t bar;
        TAuthState state;
    };
    const QList<Case> cases = {
        {0, "wrong", "Disconnected from Hill. Wrong Password!", SessionColor::Red, asWrongPassword},
        {4, "secret99", "Disconnected from Hill. GSM Session underway!", SessionColor::Blue, asGsmSession},
        {5, "secret99", "Disconnected from Hill. SNMP Session underway!", SessionColor::Blue, asSnmpSession},
        {6, "secret99", "Disconnected from Hill. Unknown Reason!", SessionColor::Blue, asUnknownReason},
        {7, "secret99", "Disconnected from Hill. Incorrect Authentication Sequence!", SessionColor::Blue, asBadSequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        outcomes.clear();
        manager.Clear();
        TSimConfig cfg = Receiver();
        cfg.Refusal = c.refusal;
        StartSim(cfg);
        MakeDevice("TEST0001", c.password);
        TAuthState seen = asNone;
        // The state is captured as it changes, because the session falls back to asNone once it
        // closes, as checked below.
        S().OnSessionChange = [&] {
            if (S().AuthState() != asNone)
                seen = S().AuthState();
        };
        device->Connect();
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(outcomes.back(), TSessionOutcome::LoginRefused);
        EXPECT_EQ(seen, c.state);
        // With refusal 0 the wrong password is the cause, and the session reports code 3.
        // Otherwise it reports the simulator's code.
        EXPECT_EQ(S().RefusalCode(), c.refusal ? c.refusal : 3);
        EXPECT_EQ(S().StatusText(), (TStatusBarText{c.text, c.bar, SessionColor::White, false}));
        EXPECT_EQ(S().AuthState(), asNone);
        EXPECT_TRUE(messages.empty());
    }

    // After a wrong password the next connection starts over as usual.
    manager.Clear();
    outcomes.clear();
    StartSim(Receiver());
    MakeDevice("TEST0001", "wrong");
    device->Connect();
    ASSERT_TRUE(WaitOutcome());
    // Only the password changes. The same device record reconnects and must go through the whole
    // sequence again, connecting text included.
    device->Config()->SetPassword("secret99");
    texts.clear();
    device->Connect();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_TRUE(HasText("Connecting to Hill..."));
}

TEST_F(DeviceSession, VersionGate)
{
    struct Case {
        QByteArray firmware;
        bool passes;
        bool requestsNetwork;
    };
    // Passing cases are 2.8., 2.10.1 and 4.0.; 2.7., 3.9. and "2.8" fail. Fields compare as
    // numbers, so 2.10 passes. "2.8" has no dot after its minor field, which VersionField
    // therefore reads as 0.
    for (const Case& c : {Case{"2.7.", false, false}, Case{"2.8.", true, true}, Case{"3.9.", false, false}, Case{"4.0.", true, false},
                          Case{"2.8", false, false}, Case{"2.10.1", true, true}}) {
        SCOPED_TRACE(c.firmware.toStdString());
        outcomes.clear();
        controls.clear();
        manager.Clear();
        TSimConfig cfg = Receiver();
        cfg.Firmware = c.firmware;
        StartSim(cfg);
        MakeDevice("TEST0001", "secret99");
        device->Connect();
        // A rejected firmware ends the session as Incompatible, with a blue bar, and the network
        // block is never requested.
        if (!c.passes) {
            ASSERT_TRUE(WaitOutcome());
            EXPECT_EQ(outcomes.back(), TSessionOutcome::Incompatible);
            EXPECT_EQ(S().StatusText(), (TStatusBarText{"Disconnected from Hill. Incompatible Device Hardware!", SessionColor::Blue,
                                                        SessionColor::White, false}));
            EXPECT_EQ(Received(RequestNetwork), 0);
            continue;
        }
        ASSERT_TRUE(WaitLoggedIn());
        EXPECT_EQ(S().FirmwareVersion(), QString::fromLatin1(c.firmware));
        // 2.x firmware gets exactly one explicit network request per session.
        if (c.requestsNetwork) {
            // The network block enables the window's controls.
            ASSERT_TRUE(WaitUntil([&] { return !controls.empty(); }, kWaitMs));
            EXPECT_TRUE(controls.back());
            EXPECT_EQ(Received(RequestNetwork), 1);
        } else {
            // Firmware 4 sends its network block unasked; the program never asks for it.
            ASSERT_TRUE(WaitUntil([&] { return CountPackets(Measurement) >= 3 && !controls.empty(); }, kWaitMs));
            EXPECT_TRUE(controls.back());
            EXPECT_EQ(Received(RequestNetwork), 0);
        }
        // A passing gate leaves the session open, so no outcome has been reported.
        EXPECT_TRUE(outcomes.empty());
    }
}

TEST_F(DeviceSession, EveryChannel49RecordAsksForTheVersionUntilItArrives)
{
    TSimConfig cfg = Receiver();
    // With version replies off, each channel packet whose range holds channel 49 adds one version
    // request. The requests stop once a version block arrives.
    cfg.AnswerVersion = false;
    StartSim(cfg);
    MakeDevice("TEST0001", "secret99");
    device->Connect();
    // The sections delivered after the login end with channel 49.
    ASSERT_TRUE(WaitUntil([&] { return Received(RequestVersion) == 1; }, kWaitMs));
    EXPECT_FALSE(S().VersionKnown());
    // Channels 42-48 stop short of 49, so this packet adds nothing. The next two packets each add
    // one request: 1 + 2 = 3.
    holder->fleet->SendRaw(0, ChannelPacket(42)); // channels 42-48
    holder->fleet->SendRaw(0, ChannelPacket(49));
    holder->fleet->SendRaw(0, ChannelPacket(45)); // 45-51: holds 49 as well
    ASSERT_TRUE(WaitUntil([&] { return Received(RequestVersion) == 3; }, kWaitMs));
    EXPECT_EQ(S().VersionRequests(), 3);

    // Injected directly, this version block answers the outstanding requests.
    holder->fleet->SendRaw(0, TVersionBlockPacket{"4.07.1", "0412", "1.03.0", "0107"}.Build());
    ASSERT_TRUE(WaitUntil([&] { return S().VersionKnown(); }, kWaitMs));
    holder->fleet->SendRaw(0, ChannelPacket(49));
    // A serial reply behind it marks when the channel packet has been handled.
    holder->fleet->SendRaw(0, TSerialReplyPacket{"TEST0001"}.Build());
    // Login reaching 2 shows that the serial reply has been handled, and with it the channel
    // packet sent before it. The spin then gives any late version request time to show up in the
    // counts.
    ASSERT_TRUE(WaitUntil([&] { return Received(Login) == 2; }, kWaitMs));
    qmtest::Spin(200);
    EXPECT_EQ(Received(RequestVersion), 3);
    EXPECT_EQ(S().VersionRequests(), 3);
}

// A serial reply during a logged-in session raises one error message and triggers a new login. The
// session stays logged in and keeps its version.
TEST_F(DeviceSession, SecondSerialReplyWarnsAndLogsInAgain)
{
    StartSim(Receiver());
    MakeDevice("TEST0001", "secret99");
    device->Connect();
    ASSERT_TRUE(WaitLoggedIn());
    holder->fleet->SendRaw(0, TSerialReplyPacket{"TEST0001"}.Build());
    ASSERT_TRUE(WaitUntil([&] { return Received(Login) == 2; }, kWaitMs));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::pair{TMessageKind::Error, QStringLiteral("Get Serial While Authenticated!")}));
    // The repeated login reply (code 2 again) keeps the session as it is.
    const int before = CountPackets(Measurement);
    // More than two further measurement packets show that the data stream continued after the
    // repeated login.
    ASSERT_TRUE(WaitUntil([&] { return CountPackets(Measurement) > before + 2; }, kWaitMs));
    EXPECT_EQ(S().AuthState(), asLoggedIn);
    EXPECT_TRUE(S().VersionKnown());
    EXPECT_TRUE(outcomes.empty());
}

// Failures found by the status check end the attempt before any data connection is opened.
TEST_F(DeviceSession, StatusCheckFailuresLeaveTheDataPortAlone)
{
    struct Case {
        const char* key;
        const char* value;
        TSessionOutcome outcome;
        QString text;
    };
    for (const Case& c : {Case{"fault", "refuse", TSessionOutcome::Unreachable, "Device Unreachable"},
                          Case{"mode", "gsm", TSessionOutcome::Busy, "Device is Busy. Try again after few minutes. (GSM Mode)"},
                          Case{"mode", "snmp", TSessionOutcome::Busy, "Device is Busy. Try again after few minutes. (SNMP Mode)"}}) {
        SCOPED_TRACE(c.text.toStdString());
        outcomes.clear();
        messages.clear();
        manager.Clear();
        TSimConfig cfg = Receiver();
        QString error;
        ASSERT_TRUE(cfg.Apply(c.key, c.value, &error)) << error.toStdString();
        // The refusing fault is limited to the status port, so it surfaces during the status
        // check.
        if (QByteArray(c.key) == "fault") {
            ASSERT_TRUE(cfg.Apply("fault_ports", "status", &error));
        }
        StartSim(cfg);
        MakeDevice("TEST0001", "secret99");
        device->Connect();
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(outcomes.back(), c.outcome);
        // These failures keep the red bar of the connecting text but stop blinking. The same text
        // also goes out as an information message.
        EXPECT_EQ(S().StatusText(), (TStatusBarText{c.text, SessionColor::Red, SessionColor::Yellow, false}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], (std::pair{TMessageKind::Information, c.text}));
        // The spin gives a late data connection time to appear before the test asserts that none
        // was made.
        qmtest::Spin(300);
        EXPECT_EQ(Snap().Connections, 0);
        EXPECT_EQ(device->Connection(), nullptr);
    }
}

} // namespace
