/*
 * Feeds packets built by the link packet types to a fresh TRdsDecoder and checks two results: the
 * bit set that Handle, SetTable and Clear return, with one rf bit for each display field whose
 * text changed, and the TRdsTexts strings the decoder keeps. Raw PS and radiotext bytes are stored
 * so that SetTable can convert them again with another character table. The second Handle argument
 * switches PI and PTY to the call-letter mode, and a translator passed to the constructor wraps
 * the fixed words the decoder shows.
 */
#include "link/PacketRds.h"
#include "monitor/TRdsDecoder.h"
#include <gtest/gtest.h>

namespace {

using F = TRdsDecoder;

QByteArray PiPty(uint16_t pi, uint8_t pty, bool tp)
{
    return TRdsPiPtyPacket{pi, pty, tp}.Build();
}

QByteArray AltFreqs(uint8_t method, std::vector<uint8_t> codes)
{
    TRdsAltFreqsPacket p;
    p.Method = method;
    p.Codes = std::move(codes);
    return p.Build();
}

TEST(TRdsDecoderTest, StartsEmpty)
{
    TRdsDecoder d;
    const TRdsTexts& t = d.Texts();
    EXPECT_EQ(t.PiLabel, "PI");
    EXPECT_TRUE(t.Pi.isEmpty());
    EXPECT_TRUE(t.Ps.isEmpty());
    EXPECT_EQ(t.AfMethod, "unknown");
    EXPECT_EQ(t.AfCount, "not transmitted");
    EXPECT_TRUE(t.AfList.isEmpty());
}

TEST(TRdsDecoderTest, PiAndPtyFollowTheMode)
{
    TRdsDecoder d;
    // A new PI, PTY and TP each set their own bit; the identical packet at the end returns 0
    // because no text changes.
    EXPECT_EQ(d.Handle(PiPty(0x00A1, 4, true), false), unsigned(F::rfPi | F::rfPty | F::rfTp));
    EXPECT_EQ(d.Texts().PiLabel, "PI");
    EXPECT_EQ(d.Texts().Pi, "  A1"); // "%4X": upper case, padded with spaces
    EXPECT_EQ(d.Texts().Pty, "Sport");
    EXPECT_EQ(d.Texts().Tp, "ON");
    EXPECT_EQ(d.Handle(PiPty(0x00A1, 4, true), false), 0u);

    d.Handle(PiPty(0xD3C2, 4, false), false);
    EXPECT_EQ(d.Texts().Pi, "D3C2");
    EXPECT_EQ(d.Texts().Tp, "OFF");

    // PTY code 4 and TP are the same as before, yet rfPty is set: in call-letter mode code 4 reads
    // "Talk" instead of "Sport". TP stays OFF, so its bit stays clear.
    EXPECT_EQ(d.Handle(PiPty(0x54A8, 4, false), true), unsigned(F::rfPi | F::rfPty));
    EXPECT_EQ(d.Texts().PiLabel, "CALL");
    EXPECT_EQ(d.Texts().Pi, "WAAA");
    EXPECT_EQ(d.Texts().Pty, "Talk");
    // PTY 31 reads "Emergency", and this PI gives no call letters, so four dashes are shown.
    d.Handle(PiPty(0x9961, 31, false), true);
    EXPECT_EQ(d.Texts().Pi, "----");
    EXPECT_EQ(d.Texts().Pty, "Emergency");
}

TEST(TRdsDecoderTest, PsFlagsAndTableChange)
{
    TRdsDecoder d;
    TRdsPsFlagsPacket p;
    // Eight bytes that include 0xC0 and 0xFF; under the default G0 table they show as "Á" and a
    // space.
    p.Ps = QByteArray("CAF\xC0 FM\xFF", 8);
    p.Ta = true;
    p.Music = true;
    p.Di = 1;
    EXPECT_EQ(d.Handle(p.Build(), false), unsigned(F::rfPs | F::rfTa | F::rfMs | F::rfDi));
    EXPECT_EQ(d.Texts().Ps, QString::fromUtf16(u"CAFÁ FM "));
    // RawPs keeps the unconverted bytes, which SetTable reads again later.
    EXPECT_EQ(d.RawPs(), p.Ps);
    EXPECT_EQ(d.Texts().Ta, "ON");
    EXPECT_EQ(d.Texts().Ms, "MUSIC");
    EXPECT_EQ(d.Texts().Di, "1");
    // DI 1 sets only the lowest of four bits and 14 sets the other three, so the bits read, from
    // low to high, stereo, AH, compressed and dynamic.
    EXPECT_EQ(d.Texts().DiAll, "STEREO, Not AH, Not Compressed, Static");

    p.Ta = false;
    p.Music = false;
    p.Di = 14;
    d.Handle(p.Build(), false);
    EXPECT_EQ(d.Texts().Ta, "OFF");
    EXPECT_EQ(d.Texts().Ms, "SPEECH");
    EXPECT_EQ(d.Texts().Di, "14");
    EXPECT_EQ(d.Texts().DiAll, "MONO, AH, Compressed, Dynamic");

    // Only PS is converted again, because no radiotext was received; 0xC0 becomes "Є" in G1.
    EXPECT_EQ(d.SetTable(rtG1), unsigned(F::rfPs)); // radiotexts are still empty
    EXPECT_EQ(d.Texts().Ps, QString::fromUtf16(u"CAFЄ FM "));
    EXPECT_EQ(d.Table(), rtG1);
    // Falling back to G0 turns the PS text back, so rfPs is reported again.
    EXPECT_EQ(d.SetTable(9), unsigned(F::rfPs));    // unknown numbers mean G0
    EXPECT_EQ(d.Table(), rtG0);
}

TEST(TRdsDecoderTest, RadioTextAAndB)
{
    TRdsDecoder d;
    // A false flag marks text A; byte 0x91 shows as "ä" in G0.
    TRdsRadioTextPacket a{QByteArray("Now playing \x91", 13), false};
    TRdsRadioTextPacket b{QByteArray("Traffic news"), true};
    EXPECT_EQ(d.Handle(a.Build(), false), unsigned(F::rfRtA));
    EXPECT_EQ(d.Handle(b.Build(), false), unsigned(F::rfRtB));
    // Both texts are padded to 64 characters, and RawRtB holds the 64 padded bytes.
    EXPECT_EQ(d.Texts().RtA.size(), 64);
    EXPECT_TRUE(d.Texts().RtA.startsWith(QString::fromUtf16(u"Now playing ä")));
    EXPECT_TRUE(d.Texts().RtB.startsWith("Traffic news  "));
    EXPECT_EQ(d.RawRtB().size(), 64);

    // Any non-zero flag is text B.
    QByteArray raw = a.Build();
    // Byte 65 is the A/B flag; 0x80 there sends the A bytes to text B.
    raw[65] = char(0x80);
    EXPECT_EQ(d.Handle(raw, false), unsigned(F::rfRtB));

    // G2 changes both stored texts, so both bits come back; 0x91 now maps to U+0639.
    EXPECT_EQ(d.SetTable(rtG2), unsigned(F::rfRtA | F::rfRtB));
    EXPECT_TRUE(d.Texts().RtA.startsWith(QString::fromUtf16(u"Now playing \u0639")));
}

TEST(TRdsDecoderTest, ClockTime)
{
    TRdsDecoder d;
    // Day number 58849 with 17:42 and offset code 4 reads as Wednesday 01 Jan; the offset counts
    // half hours, so 4 gives "+ 2:0 ".
    TRdsClockTimePacket c{58849, TRdsClockTimePacket::MakeTimeWord(17, 42, 4)};
    EXPECT_EQ(d.Handle(c.Build(), false), unsigned(F::rfClock));
    EXPECT_EQ(d.Texts().Clock.Day, "01");
    EXPECT_EQ(d.Texts().Clock.Month, "Jan");
    EXPECT_EQ(d.Texts().Clock.Weekday, "Wed");
    EXPECT_EQ(d.Texts().Clock.Hour, "17");
    EXPECT_EQ(d.Texts().Clock.Minute, "42");
    EXPECT_EQ(d.Texts().Clock.Offset, "+ 2:0 ");
    // The same clock packet again changes nothing and returns 0.
    EXPECT_EQ(d.Handle(c.Build(), false), 0u);
    // A zero day with a zero time word is shown as not transmitted.
    d.Handle(TRdsClockTimePacket{0, 0}.Build(), false);
    EXPECT_EQ(d.Texts().Clock.Full, "not transmitted");
}

TEST(TRdsDecoderTest, AlternativeFrequencyLists)
{
    struct {
        uint8_t Method;
        std::vector<uint8_t> Codes;
        const char* Shown;
        const char* Count;
        QStringList List;
    } const cases[] = {
        {1, {1, 45, 204}, "A", "3", {"87.6", "92.0", "107.9"}},
        {1, {}, "A", "0", {}},
        {1, {0, 250}, "A", "2", {"87.5", "112.5"}}, // codes are not range-checked
        {2, {45, 45, 30, 45, 60}, "B", "2", {"90.5 (reg.)", "93.5 (same)"}},
        {2, {45, 30, 45, 60, 45}, "B", "2", {"90.5 (same)", "93.5 (reg.)"}}, // tuned second
        {2, {45, 45, 45, 70, 80}, "B", "2", {"94.5 (same)"}},                // equal pair adds nothing
        {2, {45, 45, 30, 99}, "B", "1", {"90.5 (reg.)"}},                    // odd code left over
        {2, {45}, "B", "0", {}},
        {2, {}, "B", "0", {}},
    };
    // Method 1 (list A) turns each code c into 87.5 + c/10 MHz and counts codes, so 1, 45, 204
    // give 87.6, 92.0, 107.9. Method 2 (list B) takes the first code as the tuned one and counts
    // the pairs after it. A pair shows its second code when the first is the tuned one, else its
    // first, marked "(same)" when the pair rises and "(reg.)" when it falls: in 45, 45, 30, 45, 60
    // the pair 45, 30 gives 90.5 (reg.) and 45, 60 gives 93.5 (same).
    for (const auto& c : cases) {
        TRdsDecoder d;
        EXPECT_EQ(d.Handle(AltFreqs(c.Method, c.Codes), false), unsigned(F::rfAf));
        EXPECT_EQ(d.Texts().AfMethod, c.Shown);
        EXPECT_EQ(d.Texts().AfCount, c.Count);
        EXPECT_EQ(d.Texts().AfList, c.List) << d.Texts().AfList.join('|').toStdString();
    }

    TRdsDecoder d;
    d.Handle(AltFreqs(1, {10, 20}), false);
    EXPECT_EQ(d.Handle(AltFreqs(3, {1, 2, 3}), false), 0u); // other methods change nothing
    EXPECT_EQ(d.Texts().AfList, QStringList({"88.5", "89.5"}));
    // Tuned 10 and the falling pair 20, 10 leave one entry, 89.5 (reg.), which replaces the A
    // list.
    EXPECT_EQ(d.Handle(AltFreqs(2, {10, 20, 10}), false), unsigned(F::rfAf));
    EXPECT_EQ(d.Texts().AfList, QStringList({"89.5 (reg.)"}));
}

TEST(TRdsDecoderTest, DropsShortPacketsAndOtherIds)
{
    TRdsDecoder d;
    // Cut-short packets, bare ID bytes and an empty array must all return 0 and store nothing.
    const QByteArray packets[] = {
        PiPty(0x1000, 1, true).left(3),
        TRdsPsFlagsPacket{"ABCDEFGH", true, true, 1}.Build().left(9),
        TRdsRadioTextPacket{"text", true}.Build().left(65),
        TRdsClockTimePacket{58849, 1}.Build().left(5),
        AltFreqs(1, {1, 2, 3}).left(5), // promises three codes, carries two
        QByteArray(1, char(19)),
        QByteArray(10, char(14)),
        QByteArray(),
    };
    for (const QByteArray& p : packets)
        EXPECT_EQ(d.Handle(p, false), 0u) << p.toHex().toStdString();
    EXPECT_TRUE(d.Texts().Pi.isEmpty());
    EXPECT_EQ(d.Texts().AfMethod, "unknown");
}

TEST(TRdsDecoderTest, ClearEmptiesEverythingAndSetsCaption)
{
    TRdsDecoder d;
    d.Handle(PiPty(0x1000, 1, true), false);
    d.Handle(TRdsPsFlagsPacket{"ABCDEFGH", true, true, 1}.Build(), false);
    d.Handle(TRdsRadioTextPacket{"text", true}.Build(), false);
    d.Handle(AltFreqs(1, {1}), false);
    // Clear reports only fields that held text; RtA and the clock were never set, so their bits
    // are absent.
    const unsigned changed = d.Clear(true);
    EXPECT_EQ(changed, unsigned(F::rfPi | F::rfPty | F::rfTp | F::rfTa | F::rfMs | F::rfDi | F::rfPs
                                | F::rfRtB | F::rfAf));
    // The true argument sets the PI caption to "CALL".
    EXPECT_EQ(d.Texts().PiLabel, "CALL");
    EXPECT_TRUE(d.Texts().Pi.isEmpty());
    EXPECT_TRUE(d.Texts().RtB.isEmpty());
    EXPECT_TRUE(d.RawPs().isEmpty());
    EXPECT_EQ(d.Texts().AfMethod, "unknown");
    EXPECT_EQ(d.Texts().AfCount, "not transmitted");
    // With the raw PS and radiotexts emptied, a table change has nothing to convert again.
    EXPECT_EQ(d.SetTable(rtG2), 0u); // nothing left to re-convert
}

TEST(TRdsDecoderTest, TextsGoThroughTheTranslator)
{
    // The translator wraps each word it gets in angle brackets, so the checks show which strings
    // pass through it: the fixed words do, while PI letters and frequency numbers do not.
    TRdsDecoder d([](const char* s) { return QStringLiteral("<%1>").arg(QString::fromUtf8(s)); });
    EXPECT_EQ(d.Texts().AfCount, "<not transmitted>");
    d.Handle(PiPty(0x1000, 4, true), true);
    EXPECT_EQ(d.Texts().PiLabel, "<CALL>");
    EXPECT_EQ(d.Texts().Pi, "KAAA");
    EXPECT_EQ(d.Texts().Pty, "<Talk>");
    EXPECT_EQ(d.Texts().Tp, "<ON>");
    d.Handle(TRdsPsFlagsPacket{"ABCDEFGH", false, true, 1}.Build(), false);
    EXPECT_EQ(d.Texts().DiAll, "<STEREO>, <Not AH>, <Not Compressed>, <Static>");
    d.Handle(AltFreqs(2, {45, 45, 30}), false);
    EXPECT_EQ(d.Texts().AfList, QStringList({"90.5 <(reg.)>"}));
}

} // namespace
