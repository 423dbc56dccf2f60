#include "platform/InstanceLock.h"

#include <memory>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using State = platform::InstanceLock::State;

// Each start opens the lock file anew, as another process would; the lock goes with
// its holder.
TEST(InstanceLock, OneHolderAtATime)
{
    QTemporaryDir folder;
    auto first = std::make_unique<platform::InstanceLock>(folder.path());
    EXPECT_EQ(first->state(), State::Held);
    EXPECT_EQ(platform::InstanceLock(folder.path()).state(), State::HeldElsewhere);

    first.reset();
    EXPECT_EQ(platform::InstanceLock(folder.path()).state(), State::Held);
    EXPECT_EQ(platform::InstanceLock(QString()).state(), State::Unavailable) << "no folder, no lock";
}
