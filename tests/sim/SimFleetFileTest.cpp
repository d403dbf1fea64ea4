#include "sim/TSimFleetFile.h"
#include <gtest/gtest.h>

namespace {

TEST(SimFleetFile, DefaultsSectionsQuotesAndComments)
{
    const QString text = QStringLiteral(
        "# fleet\n"
        "[defaults]\n"
        "password = demo1234\n"
        "rate = 5\n"
        "[DEMO0001]\n"
        "data_port = 20011 \n"
        "ps = \"DEMO FM \"\n"
        "stations = 88.1:48, 101.1, 94.7:40:350\n"
        "noise_floor = 14.5\n"
        "; more\n"
        "[defaults]\n"
        "rate = 20\n"
        "[X]\n"
        "serial = DEMO0002\n"
        "mode = logger\n"
        "rds_standard = RBDS\n"
        "af = 98.5, 104.6r\n"
        "fault = drop\n"
        "fault_ports = both\n");
    QList<TSimConfig> out;
    QString error;
    ASSERT_TRUE(TSimFleetFile::Parse(text, &out, &error)) << error.toStdString();
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].Serial, "DEMO0001");
    EXPECT_EQ(out[0].Password, "demo1234");
    EXPECT_EQ(out[0].Rate, 5);
    EXPECT_EQ(out[0].DataPort, 20011);
    EXPECT_EQ(out[0].Ps, "DEMO FM ");
    ASSERT_EQ(out[0].Stations.size(), 3);
    EXPECT_EQ(out[0].Stations[0].FrequencyKHz, 88100);
    EXPECT_EQ(out[0].Stations[0].LevelDbuv, 48);
    EXPECT_EQ(out[0].Stations[0].WidthKHz, 200);
    EXPECT_EQ(out[0].Stations[1].LevelDbuv, 60);
    EXPECT_EQ(out[0].Stations[2].WidthKHz, 350);
    EXPECT_EQ(out[0].NoiseFloorDbuv, 14.5);
    EXPECT_EQ(out[1].Serial, "DEMO0002");
    EXPECT_EQ(out[1].Rate, 20);
    EXPECT_EQ(out[1].Mode, 1);
    EXPECT_TRUE(out[1].Rbds);
    ASSERT_EQ(out[1].AltFreqs.size(), 2);
    EXPECT_TRUE(out[1].AltFreqs[1].Regional);
    EXPECT_EQ(out[1].Fault, TSimFault::Drop);
    EXPECT_TRUE(out[1].FaultOnData && out[1].FaultOnStatus);
}

TEST(SimFleetFile, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"rate = 5\n", "line 1: key outside a section"},
        {"[A]\nrate = 0\n", "line 2: bad value for rate"},
        {"[A]\ncolour = red\n", "line 2: unknown key"},
        {"[A]\n\n[B\n", "line 3: section header without ]"},
        {"[A]\nno equals sign\n", "line 2: expected key = value"},
        {"[TOOLONGSERIAL]\n", "line 1: bad value for serial"},
        {"[A]\nrefusal = 3\n", "line 2: bad value for refusal"},
        {"[A]\nmeasurement_bytes = 62\n", "line 2: bad value"},
        {"[A]\nfrequency = 250\n", "line 2: bad value"},
        {"[A]\nstations = 95.5:60:5\n", "line 2: bad value"},
        {"[A]\nstations = 95.5:60:200:1\n", "line 2: bad value"},
        {"[A]\nnoise_floor = -3\n", "line 2: bad value"},
    };
    for (const Case& c : cases) {
        QList<TSimConfig> out;
        QString error;
        EXPECT_FALSE(TSimFleetFile::Parse(QString::fromLatin1(c.text), &out, &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(SimFleetFile, GeneratedReceiversGetSerialsAndPortPairs)
{
    const QList<TSimConfig> out = TSimFleetFile::Generate(12, TSimConfig{}, "SIM", 30000);
    ASSERT_EQ(out.size(), 12);
    EXPECT_EQ(out[0].Serial, "SIM00001");
    EXPECT_EQ(out[11].Serial, "SIM00012");
    EXPECT_EQ(out[11].DataPort, 30022);
    EXPECT_EQ(out[11].StatusPort, 30023);
    EXPECT_NE(out[0].Mac, out[1].Mac);
    EXPECT_EQ(TSimFleetFile::Generate(1, TSimConfig{}, "SIM", 0)[0].DataPort, 0);
}

TEST(SimFleetFile, FirmwareDecidesSnmpAndIfmUnlessSet)
{
    struct Case {
        const char* firmware;
        bool snmp;
        bool ifm;
    };
    for (const Case& c : {Case{"4.07.1", true, true}, Case{"4.06.", true, false}, Case{"6.01.", true, false},
                          Case{"2.08.5", false, true}, Case{"2.07.", false, false}, Case{"3.9.", false, true}, Case{"4.07", true, false}}) {
        TSimConfig cfg;
        cfg.Firmware = c.firmware;
        EXPECT_EQ(cfg.Snmp(), c.snmp) << c.firmware;
        EXPECT_EQ(cfg.Ifm(), c.ifm) << c.firmware;
    }
    TSimConfig forced;
    forced.Firmware = "2.07.";
    ASSERT_TRUE(forced.Apply("snmp", "yes", nullptr));
    EXPECT_TRUE(forced.Snmp());
}

} // namespace
