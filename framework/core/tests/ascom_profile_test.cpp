/*
 * Checks AscomProfile against a throwaway home folder. A device type must be set before Register
 * succeeds, entries land under "Software\ASCOM\<type> Drivers\<progId>" in the store, and
 * IsRegistered looks only under the current type. The other two tests spoil the store file, once
 * with a folder in its place and once with junk bytes, and expect set-up or registration to report
 * failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "framework/core/AscomProfile.h"
#include "korvex/store.h"
#include "korvex/testing/TempHome.h"

namespace korvex {
namespace {

TEST(AscomProfile, RegistersUnderTheDeviceType) {
    korvex::testing::TempHome home;
    AscomProfile profile;
    EXPECT_FALSE(profile.Register("Corrindale.Dome", "Korvex Quill (THIRD port)"));  // no type yet
    ASSERT_TRUE(profile.SetDeviceType("Dome"));
    ASSERT_TRUE(profile.Register("Corrindale.Dome", "Korvex Quill (THIRD port)"));
    ASSERT_TRUE(profile.SetDeviceType("Switch"));
    ASSERT_TRUE(profile.Register("Corrindale.Switch", "Korvex Quill (THIRD port)"));

    // The key is built from the type last given to SetDeviceType, so the same description ends up
    // under two different driver folders.
    EXPECT_EQ(store::Get("Software\\ASCOM\\Dome Drivers\\Corrindale.Dome", ""),
              "Korvex Quill (THIRD port)");
    EXPECT_EQ(store::Get("Software\\ASCOM\\Switch Drivers\\Corrindale.Switch", ""),
              "Korvex Quill (THIRD port)");
    EXPECT_TRUE(profile.IsRegistered("Corrindale.Switch"));
    EXPECT_FALSE(profile.IsRegistered("Corrindale.Dome"));  // registered as a dome, not a switch
    EXPECT_FALSE(profile.SetDeviceType(""));
}

TEST(AscomProfile, StoreThatCannotBeOpenedIsAMissingPlatform) {
    korvex::testing::TempHome home;
    ASSERT_TRUE(QDir(QString::fromStdString(home.Path()))
                    .mkdir("registry.sqlite3"));  // a folder where the file belongs
    AscomProfile profile;
    // With the store unopenable, even choosing a type fails. In the junk-file case below,
    // SetDeviceType still succeeds and only the write is refused.
    EXPECT_FALSE(profile.SetDeviceType("Rotator"));
}

TEST(AscomProfile, StoreThatRefusesWritesRefusesTheRegistration) {
    korvex::testing::TempHome home;
    QFile damaged(QString::fromStdString(home.Path()) + "/registry.sqlite3");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file that exists but holds no usable store contents.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    AscomProfile profile;
    EXPECT_TRUE(profile.SetDeviceType("Rotator"));
    EXPECT_FALSE(profile.Register("KorvexRotator.Rotator", "Korvex Rotator (MAIN port)"));
    // The refusal names the file and the store's reason.
    EXPECT_TRUE(profile.Problem().contains(damaged.fileName())) << profile.Problem().toStdString();
    // A refused write leaves nothing for IsRegistered to find.
    EXPECT_FALSE(profile.IsRegistered("KorvexRotator.Rotator"));
}

}  // namespace
}  // namespace korvex
