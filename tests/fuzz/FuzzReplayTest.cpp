// Replays each fuzz target's seed corpus and its regression inputs (earlier findings) through
// the target's own entry function, so the normal suite keeps every finding fixed. A failed
// check inside a target aborts, which fails the test run loudly.
#include "fuzz/FuzzTarget.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// A function-local static is built on first use, so Register works even when it runs during
// another file's static initialisation.
std::map<std::string, QmFuzz::TEntry>& Registry()
{
    static std::map<std::string, QmFuzz::TEntry> targets;
    return targets;
}

QString FuzzDir() { return QStringLiteral(QM_SOURCE_DIR "/fuzz"); }

// Names come out in the map's sorted order, which also sets the order of the parameterised tests.
std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : Registry())
        names.push_back(name);
    return names;
}

} // namespace

// Registering a name twice keeps the later entry; the return value lets the call initialise a
// static variable.
bool QmFuzz::Register(const char* name, TEntry entry)
{
    Registry()[name] = entry;
    return true;
}

TEST(FuzzReplay, EveryTargetFolderIsReplayed)
{
    QStringList folders;
    // A folder counts as a target only if it holds a source file named after itself; both lists
    // are sorted so that order cannot cause a mismatch.
    for (const QFileInfo& d : QDir(FuzzDir()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(d.filePath() + "/" + d.fileName() + ".cpp"))
            folders << d.fileName();
    QStringList registered;
    for (const std::string& n : TargetNames())
        registered << QString::fromStdString(n);
    folders.sort();
    registered.sort();
    EXPECT_EQ(folders, registered);
}

class FuzzReplayInputs : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplayInputs, SeedsAndRegressionsPass)
{
    const QString name = QString::fromStdString(GetParam());
    const QmFuzz::TEntry entry = Registry().at(GetParam());
    int replayed = 0;
    // Seed corpus files run before the regression inputs, each folder in name order; a missing
    // folder adds no files.
    for (const char* sub : {"corpus", "regressions"}) {
        const QDir dir(FuzzDir() + "/" + name + "/" + sub);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.filePath().toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(f.filePath().toStdString());
            // Inputs are checked only by the target's own checks, which abort the process on
            // failure.
            entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    // A target with no inputs in either folder fails here instead of passing vacuously.
    EXPECT_GT(replayed, 0) << "no seed corpus for " << name.toStdString();
}

// The target's name becomes the test's name suffix, so gtest requires it to contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayInputs, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
