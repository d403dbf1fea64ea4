#pragma once
// How the tree's commands judge status-port replies: the probe before a device is added or
// re-addressed, and the pick of the first free device of a group.
#include <QStringList>
#include <vector>

struct TTCPNode;
class TDev;
class TDevManager;
class TDeviceGroup;

enum TProbeOutcome {
    poAccepted,         // serial and data port agree
    poSerialMismatch,   // the receiver reports another serial
    poDataPortMismatch, // same serial, another data port (ReportedDataPort)
    poInaccessible,     // no usable reply
};

struct TProbeVerdict {
    TProbeOutcome Outcome = poInaccessible;
    int ReportedDataPort = 0;
};

// A node counts as answered only with a complete 13-byte reply: a shorter one cannot carry a
// data port and a serial, so it is judged as no reply at all, and nothing past its end is read.
bool NodeAnswered(const TTCPNode& node);

TProbeVerdict JudgeProbe(const TTCPNode& node, const QString& serial, int dataPort);

// Connect Group: the group's devices in registry order. A device that is already connected
// ends the walk (its window is shown instead of a scan).
struct TConnectGroupPlan {
    TDev* AlreadyConnected = nullptr;
    std::vector<TDev*> Candidates;
};
TConnectGroupPlan PlanConnectGroup(const TDevManager& registry, const TDeviceGroup* group);

// The first answered node whose receiver is free and whose serial matches; busy and
// mismatching ones add a translated line to memo.
TDev* PickConnectable(const TDevManager& registry, const std::vector<TTCPNode>& nodes, QStringList& memo);

// "a.b.c.d", most significant octet first.
QString IPText(uint32_t ip);
