#include <QCoreApplication>
#include <gtest/gtest.h>

// Workers hand results to the main thread, so every test binary needs an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
