/*
 * Judges replies from status-port probes for the tree's commands. NodeAnswered is the common gate:
 * the node connected and its reply parses as valid. JudgeProbe compares one reply with the
 * expected serial and data port. PlanConnectGroup lists a group's devices unless one is already
 * connected, and PickConnectable walks the scan results in order.
 */
#include "app/TProbeRules.h"
#include "link/Translate.h"
#include "link/TStatusPortScanner.h"
#include "link/TStatusReply.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"

QString IPText(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

bool NodeAnswered(const TTCPNode& node)
{
    return node.Result == stConnected && TStatusReply::Parse(node.Reply).Valid;
}

TProbeVerdict JudgeProbe(const TTCPNode& node, const QString& serial, int dataPort)
{
    TProbeVerdict v;
    // A node without an answer keeps the defaults: poInaccessible with port 0.
    if (!NodeAnswered(node))
        return v;
    const TStatusReply reply = TStatusReply::Parse(node.Reply);
    v.ReportedDataPort = reply.DataPort;
    // Serials are compared in upper case, and the serial is checked before the port, so a reply
    // wrong in both gives poSerialMismatch. ReportedDataPort is filled for every answered node.
    if (reply.Serial.toUpper() != serial.toUpper())
        v.Outcome = poSerialMismatch;
    else if (reply.DataPort != dataPort)
        v.Outcome = poDataPortMismatch;
    else
        v.Outcome = poAccepted;
    return v;
}

TConnectGroupPlan PlanConnectGroup(const TDevManager& registry, const TDeviceGroup* group)
{
    TConnectGroupPlan plan;
    if (!group)
        return plan;
    for (int i = 0; i < registry.Count(); ++i) {
        TDev* d = registry.Devices(i);
        if (!d->Config() || d->Config()->GroupID() != group->ID)
            continue;
        // Devices collected before the connected one are dropped, so the caller gets either the
        // connected device or candidates, never both.
        if (d->IsConnected()) {
            plan.AlreadyConnected = d;
            plan.Candidates.clear();
            return plan;
        }
        plan.Candidates.push_back(d);
    }
    return plan;
}

TDev* PickConnectable(const TDevManager& registry, const std::vector<TTCPNode>& nodes, QStringList& memo)
{
    for (const TTCPNode& node : nodes) {
        if (!NodeAnswered(node))
            continue;
        TDev* dev = nullptr;
        for (int i = 0; i < registry.Count() && !dev; ++i)
            if (registry.Devices(i)->ID == node.NodeID)
                dev = registry.Devices(i);
        // A node whose ID matches no registered device, or one without a config, is skipped
        // without a memo line.
        if (!dev || !dev->Config())
            continue;
        const TStatusReply reply = TStatusReply::Parse(node.Reply);
        const QString alias = dev->Config()->Alias();
        // Busy is checked first, so a busy receiver with a wrong serial is reported only as busy.
        if (!reply.IsFree()) {
            memo << alias + QStringLiteral(" - ") + Tr("Busy") + QStringLiteral("! [") + Tr(StatusModeText(reply.Mode)) + QStringLiteral("]");
            continue;
        }
        if (reply.Serial.toUpper() == dev->Config()->Serial().toUpper())
            return dev;
        memo << alias + QStringLiteral(" - ") + Tr("Serial Mismatch") + Tr("!");
    }
    return nullptr;
}
