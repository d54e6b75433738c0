// ctest-labels: threads
#include "app/shell/MessageBus.h"
#include "app/shell/RegisteredMessages.h"
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ravo {
namespace {

// Runs this thread's event loop in slices of at most 20 ms until done() holds, returning false
// once timeoutMs has passed. Bus replies and deliveries arrive as events on this thread, so a
// plain sleep would never let them in.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// One handler call as it arrived: the message id, both parameters, and the thread it ran on. Tests
// that don't check the thread store nullptr.
struct Got {
    unsigned id;
    quintptr wParam;
    qintptr lParam;
    QThread* thread;
};

// Two programs on one session bus: each with its own connection.
class MessageBusTest : public ::testing::Test {
protected:
    // Registers the program's message names before any bus end is made, and stops the test at once
    // when there is no session bus.
    void SetUp() override {
        RegisterProgramMessages();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    // Each distinct name opens a separate session-bus connection with its own unique name, so two
    // CMessageBus objects in one process act as two programs.
    static QDBusConnection Connect(const QString& name) {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
};

TEST_F(MessageBusTest, PostedMessageArrivesByNameOnUiThread) {
    CMessageBus receiver(Connect("receiver"));
    CMessageBus sender(Connect("sender"));
    ASSERT_TRUE(receiver.Open());
    ASSERT_TRUE(sender.Open());
    std::vector<Got> got;
    receiver.SetMessageHandler([&](unsigned id, quintptr w, qintptr l) {
        got.push_back({id, w, l, QThread::currentThread()});
    });
    // The receiver connection's unique bus name, so the post goes to that one connection only.
    const QString target = receiver.Connection().baseService();
    bool delivered = false;
    bool unknownDelivered = false;
    std::atomic<bool> posted{false};
    // The sender waits for the bus while this thread runs the receiver's event loop.
    std::thread worker([&] {
        delivered = sender.PostTo(target, msgname::kDeviceReport, 0, 0);
        unknownDelivered = sender.PostTo(target, "NOT_REGISTERED_HERE", 1, 1);
        posted = true;
    });
    // Waits for posted as well as one arrival, so both PostTo results exist before they are
    // checked.
    const bool arrived = WaitFor([&] { return posted && got.size() == 1; });
    // Joined before any assertion, so the thread never outlives the locals it captures, even when
    // arrived is false.
    worker.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(unknownDelivered) << "delivered, then ignored by the receiver";
    // Gives a late delivery of the unregistered name one more chance to arrive. The count must
    // still be one, because the receiver drops names it doesn't know.
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, Messages().DeviceReportMessage);
    EXPECT_EQ(got[0].thread, QThread::currentThread());
    // A well-formed name that no connection owns makes PostTo return false.
    EXPECT_FALSE(sender.PostTo("org.ravo.NobodyHere", msgname::kInstance, 0, 1, 500));
}

TEST_F(MessageBusTest, BroadcastReachesEveryProgramWithItsValues) {
    CMessageBus a(Connect("a"));
    CMessageBus b(Connect("b"));
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    std::vector<Got> gotA;
    std::vector<Got> gotB;
    a.SetMessageHandler([&](unsigned id, quintptr w, qintptr l) {
        gotA.push_back({id, w, l, nullptr});
    });
    b.SetMessageHandler([&](unsigned id, quintptr w, qintptr l) {
        gotB.push_back({id, w, l, nullptr});
    });
    ASSERT_TRUE(a.BroadcastMessage(msgname::kLightControlNotify, 1, 1));
    ASSERT_TRUE(WaitFor([&] { return !gotA.empty() && !gotB.empty(); }));
    EXPECT_EQ(gotB[0].id, Messages().LightControlNotifyMessage);
    EXPECT_EQ(gotB[0].wParam, 1u);
    EXPECT_EQ(gotB[0].lParam, 1);
    EXPECT_EQ(gotA[0].id, gotB[0].id) << "the sender hears its own broadcast, as on the desktop";

    // After Close, a must hear nothing. The vectors are cleared so the second round starts empty.
    a.Close();
    gotA.clear();
    gotB.clear();
    // The id that arrives must equal the registry's id for the name passed.
    ASSERT_TRUE(b.BroadcastMessage("Game_Start", 0, 3));
    ASSERT_TRUE(WaitFor([&] { return !gotB.empty(); }));
    EXPECT_TRUE(gotA.empty()) << "a closed bus end hears nothing";
    EXPECT_EQ(gotB[0].id, CRegisteredMessages::Instance().Find("Game_Start"));
}

TEST_F(MessageBusTest, CopyDataBlocksArriveWhole) {
    CMessageBus receiver(Connect("cd_receiver"));
    CMessageBus sender(Connect("cd_sender"));
    ASSERT_TRUE(receiver.Open());
    QByteArray received;
    unsigned receivedId = 0;
    receiver.SetCopyDataHandler([&](unsigned id, const QByteArray& data) {
        receivedId = id;
        received = data;
    });
    // The first and last bytes are distinct, so a truncated or shifted copy fails the equality
    // check at the end.
    QByteArray block(1024, '\0');
    block[0] = 2;
    block[1023] = 7;
    bool ok = false;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        // Only the receiver was opened, and CopyDataTo is still expected to succeed from a sender
        // that never called Open.
        ok = sender.CopyDataTo(receiver.Connection().baseService(), 5, block);
        sent = true;
    });
    const bool arrived = WaitFor([&] { return sent && receivedId == 5; });
    worker.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, block);
}

TEST_F(MessageBusTest, WithoutABusNothingIsSentAndNothingBreaks) {
    // A named connection that never connected. Open fails with error text, and both send paths
    // return false.
    CMessageBus bus(QDBusConnection(QStringLiteral("never-connected")));
    QString error;
    EXPECT_FALSE(bus.Open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(bus.BroadcastMessage(msgname::kLightControlNotify, 1, 1));
    EXPECT_FALSE(bus.PostTo("org.ravo.TklRgb", msgname::kInstance, 0, 1));
}

TEST_F(MessageBusTest, OneInstanceOwnsTheNameUntilItReleasesIt) {
    CSingleInstance first(Connect("first"), "org.ravo.TklRgb.Test");
    CSingleInstance second(Connect("second"), "org.ravo.TklRgb.Test");
    EXPECT_EQ(first.Claim(), CSingleInstance::Role::First);
    EXPECT_TRUE(first.UsesBus());
    EXPECT_EQ(second.Claim(), CSingleInstance::Role::Second);
    // Release gives up the bus name, so a later claimant becomes First again.
    first.Release();
    CSingleInstance third(Connect("third"), "org.ravo.TklRgb.Test");
    EXPECT_EQ(third.Claim(), CSingleInstance::Role::First);
}

TEST_F(MessageBusTest, WithoutABusALockFileGuardsTheInstance) {
    QTemporaryDir dir;
    const QString lock = dir.filePath("instance.lock");
    // The service name is empty and no bus is used, so the shared lock path alone decides which
    // instance is First.
    CSingleInstance first(QDBusConnection(QStringLiteral("never-connected")), QString(), lock);
    CSingleInstance second(QDBusConnection(QStringLiteral("never-connected")), QString(), lock);
    EXPECT_EQ(first.Claim(), CSingleInstance::Role::First);
    EXPECT_FALSE(first.UsesBus());
    EXPECT_EQ(second.Claim(), CSingleInstance::Role::Second);
    first.Release();
    CSingleInstance third(QDBusConnection(QStringLiteral("never-connected")), QString(), lock);
    EXPECT_EQ(third.Claim(), CSingleInstance::Role::First);

    // A lock file that cannot be made does not stop the program.
    CSingleInstance unguarded(QDBusConnection(QStringLiteral("never-connected")), QString(),
                              dir.filePath("missing/folder/instance.lock"));
    EXPECT_EQ(unguarded.Claim(), CSingleInstance::Role::First);
}

}  // namespace
}  // namespace ravo
