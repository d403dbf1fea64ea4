/*
 * Tests TSingleInstance with two real processes: the test program starts itself again with a gtest
 * filter, and environment variables tell the child its role and the instance name. A child in role
 * check reports Check's result through its exit code, 10 plus the result; a child in role hold
 * takes the instance, prints ready and spins until it is killed. The name includes this process's
 * ID, so separate test runs use different names.
 */
#include "app/TSingleInstance.h"
#include "support/Wait.h"
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <gtest/gtest.h>

// Two real processes: this test program starts itself again as the other instance.
namespace {
constexpr const char* kRole = "QM_SINGLE_INSTANCE_ROLE";
constexpr const char* kName = "QM_SINGLE_INSTANCE_NAME";

QString UniqueName()
{
    return QStringLiteral("QM7100TEST-%1").arg(QCoreApplication::applicationPid());
}

std::unique_ptr<QProcess> StartOther(const QString& role, const QString& name)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kRole), role);
    env.insert(QLatin1String(kName), name);
    p->setProcessEnvironment(env);
    // Child stderr goes to this console, while stdout stays readable, so the hold test can wait
    // for ready.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs only the child's test in the new process.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstanceOther.Run")});
    return p;
}
} // namespace

// The other process's part; skipped in an ordinary run.
TEST(SingleInstanceOther, Run)
{
    const QString role = qEnvironmentVariable(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "only run as the second process";
    TSingleInstance instance(qEnvironmentVariable(kName));
    const TSingleInstance::TResult r = instance.Check(10000);
    // A holder that got the instance tells the parent it is ready and does not end by itself.
    if (role == QLatin1String("hold") && r == TSingleInstance::siFirst) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        qmtest::Spin(60000); // until the test kills it
    }
    // _Exit ends at once with the result as exit code, skipping normal shutdown and gtest's own
    // exit status.
    std::_Exit(10 + int(r));
}

TEST(SingleInstance, SecondStartActivatesTheFirstAndEnds)
{
    const QString name = UniqueName();
    TSingleInstance first(name);
    ASSERT_EQ(first.Check(), TSingleInstance::siFirst);
    int activations = 0;
    // The second start should make the first emit ActivateRequested exactly once.
    QObject::connect(&first, &TSingleInstance::ActivateRequested, [&] { ++activations; });

    auto other = StartOther(QStringLiteral("check"), name);
    ASSERT_TRUE(qmtest::WaitUntil([&] { return other->state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(other->exitCode(), 10 + int(TSingleInstance::siOtherRunning));
    EXPECT_TRUE(qmtest::WaitUntil([&] { return activations == 1; }, 10000));
}

TEST(SingleInstance, ACrashedRunDoesNotBlockTheNext)
{
    const QString name = UniqueName() + QStringLiteral("-crash");
    auto holder = StartOther(QStringLiteral("hold"), name);
    QByteArray out;
    ASSERT_TRUE(qmtest::WaitUntil([&] {
        out += holder->readAllStandardOutput();
        return out.contains("ready\n") || holder->state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_TRUE(out.contains("ready\n")) << out.constData();
    {
        TSingleInstance blocked(name);
        // While the holder lives, a check with the short limit of 300 finds the other instance.
        EXPECT_EQ(blocked.Check(300), TSingleInstance::siOtherRunning);
    }
    holder->kill(); // no chance to clean up, as in a crash
    ASSERT_TRUE(holder->waitForFinished(30000));
    // Once the holder is killed, a new instance is first again, so nothing the killed process left
    // behind blocks it.
    TSingleInstance next(name);
    EXPECT_EQ(next.Check(), TSingleInstance::siFirst);
}
