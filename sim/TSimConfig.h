#pragma once
// Identity and behaviour of one simulated receiver, as the fleet file and the command line set it.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

// What a receiver does wrong on purpose, for tests and demonstrations.
enum class TSimFault : uint8_t {
    None,
    Refuse,   // port not listening: connections are refused
    Silent,   // accept and never answer
    Close,    // close right after accepting
    Drop,     // close the link after FaultAfter packets sent
    Stall,    // after FaultAfter packets, neither read nor send for FaultSeconds
    Corrupt,  // after FaultAfter packets, send one frame with a wrong length byte
    Short,    // after FaultAfter packets, every other measurement and RDS packet cut short
};

// What the receiver's FTP server does wrong on purpose.
enum class TSimFtpFault : uint8_t {
    None,
    RefuseLogin,  // every password is wrong
    DropControl,  // halfway through a file, close the control and the data connection
    DropData,     // halfway through a file, close the data connection and answer 426
    Stall,        // halfway through a file, send nothing for FaultSeconds, then the rest
    BadLine,      // listings hold a line that is no entry
    WrongLength,  // listings give every file 17 bytes more than is sent
    Hostile,      // listings also offer names that would leave the log tree (TSimHostileListing)
};

// The fan the status block reports.
enum class TSimFan : uint8_t { None, Ok, Warning, Fail };

struct TSimStation {
    int FrequencyKHz = 0;
    double LevelDbuv = 60.0;
    int WidthKHz = 200; // as the band scan sees it: 12 dB down at half this from the centre
};

struct TSimAltFreq {
    int FrequencyKHz = 0;
    bool Regional = false; // method B: shown as a regional variant
};

struct TSimConfig {
    // Identity and addresses.
    QByteArray Serial = "SIM00001";
    QByteArray Password = "demo1234";
    QString Host = QStringLiteral("127.0.0.1");
    uint16_t DataPort = 0;   // 0: any free port
    uint16_t StatusPort = 0;
    uint16_t FtpPort = 0;    // 0: any free port
    QByteArray Firmware = "4.07.1";
    QByteArray FirmwareBuild = "0412";
    QByteArray SecondVersion = "1.03.0";
    QByteArray SecondBuild = "0107";
    QByteArray Site = "Simulated site";
    uint8_t Mode = 0;        // status-port mode outside a session: 0 Idle, 1 Logger, 3-5 busy modes
    uint8_t Refusal = 0;     // LoginReply code 4-7 for every login, 0 for none
    bool AnswerVersion = true; // false: RequestVersion goes unanswered

    // Radio.
    bool Rbds = false;
    int FrequencyKHz = 98500;
    QList<TSimStation> Stations;  // present in the band besides the tuned one
    double HomeLevelDbuv = 60.0;  // RF of the tuned station
    int Rate = 10;                // measurements per second
    int MeasurementBytes = 64;    // 60 or 64
    int HasSnmp = -1;             // -1: from the firmware version
    int HasIfm = -1;
    bool StatusLog = false;
    int StatusLogSeconds = 10;

    // RDS content of the tuned station.
    uint16_t Pi = 0xD3C2;
    uint8_t Pty = 10;
    bool Tp = true;
    bool Ta = false;
    bool Music = true;
    uint8_t Di = 1;
    QByteArray Ps = "SIMRADIO";
    QByteArray RadioTextA = "Simulated receiver - radiotext A";
    QByteArray RadioTextB;
    bool ClockTime = true;
    int ClockOffsetHalfHours = 2;
    uint8_t AfMethod = 1;         // 1 = A, 2 = B
    QList<TSimAltFreq> AltFreqs;

    // Network block and MAC.
    uint32_t Ip = 0xC0A80164, Mask = 0xFFFFFF00, Gateway = 0xC0A80101, Dns = 0xC0A80101, Wan = 0x00000000;
    bool Dhcp = false;
    QByteArray Mac = QByteArray::fromHex("001B2C000001");

    // Maintenance.
    uint8_t TestBits = 0x9F;
    uint16_t TestPrimaryCode = 0, TestSecondaryCode = 0;
    int StatusIntervalMs = 1000;  // DeviceStatus
    int StorageMB = 1024;
    int StorageFreeMB = 900;
    int LogBytesPerSecond = 4096; // the card fills as the receiver logs
    double TemperatureC = 35.5;   // the mean the temperature drifts around
    TSimFan Fan = TSimFan::Ok;
    int FormatSeconds = 0;        // how long a format keeps the card unmounted
    bool FormatDrop = false;      // drop the link in the middle of a format
    int ResetSeconds = 5;
    int ScanLevelsPerPacket = 100;
    int ScanIntervalMs = 50;
    double NoiseFloorDbuv = 10.0; // of the band scan

    // Logger files and the FTP server that offers them.
    QByteArray FtpUser = "logs";  // the account of settings section 1
    QByteArray FtpPassword = "logs";
    int LogIntervalSeconds = 300; // one line per scheduled channel this often
    int LogDays = 7;              // days held, today included
    QDateTime LogClock;           // fixed moment the files are seen at; invalid: the receiver's clock
    TSimFtpFault FtpFault = TSimFtpFault::None;

    // Fault injection.
    TSimFault Fault = TSimFault::None;
    bool FaultOnData = true;
    bool FaultOnStatus = false;
    int FaultAfter = 0;
    int FaultSeconds = 5;
    // Settings retrieval: answers to RequestIfm/RequestSettings come this late, and the first
    // LoseTimes deliveries (the unasked one after the login included) leave out the packet that
    // carries section LoseSection ("1", "2To1", "3", "4.20", "SNMP", "IFM").
    int SettingsDelayMs = 0;
    QString LoseSection;
    int LoseTimes = 0;

    int FirmwareMajor() const;
    int FirmwareMinor() const;
    bool Snmp() const;
    bool Ifm() const;

    // Sets one key of the fleet file or a --set option; false with a reason for unknown keys or
    // values that do not parse.
    bool Apply(const QString& key, const QString& value, QString* error);
};

// The keys Apply accepts, each with a one-line description, for --help.
const QList<QPair<QString, QString>>& SimConfigKeys();
const char* SimFaultName(TSimFault f);
const char* SimFtpFaultName(TSimFtpFault f);
