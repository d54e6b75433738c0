/*
 * Runs the ravo-tkl-audio companion as a child process on the session bus, with the test standing
 * in for the main program. In SetUp, StandInProgram is registered at the program's object path and
 * service name. It takes each CopyData call and appends it to received, so tests can read every
 * block the companion sent. StartCompanion launches the binary with PULSE_SERVER pointed at a
 * chosen sound server, and Command sends Command calls to the companion's service without waiting
 * for a reply. TearDown kills a companion that is still running, then releases the program's name
 * and object.
 */
#pragma once

// ravo-tkl-audio as a process against a stand-in program on the test's private session bus.
#include "companion/AudioCompanion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace ravo::audio::test {

// Kept as QString copies so the D-Bus registration and calls below can use them directly.
inline const QString kProgramService = QString::fromUtf8(AudioCompanion::kProgramService);
inline const QString kProgramPath = QString::fromUtf8(AudioCompanion::kProgramPath);
inline const QString kCompanionService = QString::fromUtf8(AudioCompanion::kServiceName);

// The companion binary is expected in the same folder as the test binary.
inline QString CompanionPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-tkl-audio");
}

// The program's side of the link: records every CopyData block the companion sends.
class StandInProgram : public QDBusVirtualObject {
public:
    struct Received {
        int dataId;
        QByteArray data;
    };

    // Takes only CopyData on the program interface with exactly two arguments; anything else
    // returns false and stays unhandled. A reply is sent only when the caller waits for one.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(AudioCompanion::kProgramInterface) ||
            message.member() != QLatin1String("CopyData") || message.arguments().size() != 2)
            return false;
        received.push_back({message.arguments()[0].toInt(), message.arguments()[1].toByteArray()});
        if (message.isReplyRequired())
            connection.send(message.createReply());
        return true;
    }
    // Describes CopyData(int dataId, byte array data) for clients that introspect the object.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.ravo.TklRgb.AudioLink\"><method name=\"CopyData\">"
            "<arg name=\"dataId\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"data\" type=\"ay\" direction=\"in\"/></method></interface>");
    }

    std::vector<Received> received;
};

class CompanionProcessTest : public ::testing::Test {
protected:
    // Registers the object before claiming the name, so the path is already served when the name
    // appears on the bus.
    void SetUp() override {
        ASSERT_TRUE(m_bus.isConnected()) << "the tests run on a private session bus";
        ASSERT_TRUE(m_bus.registerVirtualObject(kProgramPath, &m_program));
        ASSERT_TRUE(m_bus.registerService(kProgramService));
    }
    void TearDown() override {
        if (m_companion.state() != QProcess::NotRunning) {
            m_companion.kill();
            m_companion.waitForFinished(5000);
        }
        m_bus.unregisterService(kProgramService);
        m_bus.unregisterObject(kProgramPath);
    }

    void StartCompanion(const QString& pulseServer) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
        m_companion.setProcessEnvironment(env);
        m_companion.start(CompanionPath(), {});
        ASSERT_TRUE(m_companion.waitForStarted(5000)) << m_companion.errorString().toStdString();
    }
    bool CompanionOnBus() {
        // True only while some process holds the companion's service name on this bus.
        return m_bus.interface()->isServiceRegistered(kCompanionService).value();
    }
    // Sends a method call to the companion's object without waiting for a reply, so a companion
    // that has ended does not block the test.
    void Command(int command, int value) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kCompanionService, QString::fromUtf8(AudioCompanion::kObjectPath), kCompanionService,
            QStringLiteral("Command"));
        call << command << value;
        m_bus.send(call);
    }
    // Returns whatever the companion has written to standard error so far; the tests add it to
    // their failure messages.
    std::string CompanionErrors() { return m_companion.readAllStandardError().toStdString(); }

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    StandInProgram m_program;
    QProcess m_companion;
};

}  // namespace ravo::audio::test
