// ctest-labels: threads
// The key picture of a shown keyboard page follows frames published on other threads (the
// synchronised lighting worker sets lights from its own): the newest frame always ends up on
// the keys, also after the page was hidden and shown again, while a burst of frames costs the
// UI thread at most one hand-over per screen refresh.
#include "panels/DeviceKeyButtonUI.h"
#include "tests/devices/keyboard/page/KeyboardPageFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ravo {
namespace {

// Counts the paint events of the widgets it watches, and the rectangle each painted.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.push_back({watched, static_cast<QPaintEvent*>(event)->rect()});
        }
        return QObject::eventFilter(watched, event);
    }
    struct Paint {
        QObject* widget;
        QRect rect;
    };
    std::vector<Paint> painted;
};

// Counts the calls queued to the page: each is one wake-up of the UI thread.
class QueuedCallCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) {
            ++calls;
        }
        return QObject::eventFilter(watched, event);
    }
    int calls = 0;
};

class KeyPictureTest : public test::KeyboardPageFixture {
protected:
    void SetUp() override {
        KeyboardPageFixture::SetUp();
        if (HasFatalFailure())
            return;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    bool EscIsRed() { return device->KeyButton(0)->LightColour() == 0x0000FFu; }

    std::atomic<bool> done{false};
};

TEST_F(KeyPictureTest, TheNewestFrameReachesTheKeysWithOneHandOverPerRefreshAtMost) {
    QueuedCallCounter counter;
    device->installEventFilter(&counter);
    constexpr int kFrames = 300;
    const auto start = std::chrono::steady_clock::now();
    std::thread publisher([&] {
        for (int i = 0; i < kFrames; ++i) {
            const auto level = static_cast<uint8_t>(i % 200);
            device->SetLight(
                0, i == kFrames - 1 ? LightEntry{255, 0, 0, 255} : LightEntry{0, level, 40, 255});
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        done.store(true);
    });
    // A running event loop, as the program's: every queued call is taken as soon as it comes.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.load()) {
            loop.quit();
        }
    });
    poll.start(20);
    loop.exec();
    publisher.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return EscIsRed(); }, 2000))
        << std::hex << device->KeyButton(0)->LightColour();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    device->removeEventFilter(&counter);
    // A refresh is at most every 1000 / 240 ms; every frame handed over alone would be 300.
    EXPECT_LE(counter.calls, elapsed / 4 + 2) << "over " << elapsed << " ms";
    EXPECT_LT(counter.calls, kFrames / 2);
}

TEST_F(KeyPictureTest, APageShownAgainFollowsFramesAgain) {
    // A frame comes while the page is hidden, with a hand-over possibly still queued.
    device->SetLight(0, {0, 255, 0, 255});
    window.hide();
    std::thread([&] { device->SetLight(0, {0, 0, 255, 255}); }).join();
    QCoreApplication::processEvents();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(device->KeyButton(0)->LightColour(), 0x00FF00u) << "the frame of the hidden time";
    // Later frames from another thread are followed again.
    std::thread([&] { device->SetLight(0, {255, 0, 0, 255}); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return EscIsRed(); }, 2000))
        << std::hex << device->KeyButton(0)->LightColour();
}

TEST_F(KeyPictureTest, AFrameChangingOneKeyRepaintsThatKeyAlone) {
    // Every key lit once, and the picture settled.
    for (int light = 0; light < 170; ++light) {
        device->SetLight(light, {0, 80, 40, 255});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return device->KeyButton(0)->LightColour() == device->KeyButton(1)->LightColour(); },
        2000));
    QTest::qWait(50);
    QWidget* panel = device->GetKeyLightContainer();
    ASSERT_NE(panel, nullptr);
    PaintRecorder recorder;
    std::vector<QWidget*> watched{panel, device};
    for (QWidget* key : panel->findChildren<CDeviceKeyButtonUI*>()) {
        watched.push_back(key);
    }
    for (QWidget* w : watched) {
        w->installEventFilter(&recorder);
    }
    // The same frame again paints nothing; a frame where the Esc key turns red paints it only.
    for (int light = 0; light < 170; ++light) {
        device->SetLight(light, {0, 80, 40, 255});
    }
    QTest::qWait(50);
    EXPECT_TRUE(recorder.painted.empty()) << recorder.painted.size() << " paints";
    recorder.painted.clear();
    device->SetLight(0, {255, 0, 0, 255});
    EXPECT_TRUE(QTest::qWaitFor([&] { return EscIsRed(); }, 2000));
    QTest::qWait(50);
    for (QWidget* w : watched) {
        w->removeEventFilter(&recorder);
    }
    ASSERT_FALSE(recorder.painted.empty());
    for (const PaintRecorder::Paint& paint : recorder.painted) {
        EXPECT_EQ(paint.widget, device->KeyButton(0)) << paint.widget->objectName().toStdString();
        EXPECT_EQ(paint.rect, device->KeyButton(0)->rect());
    }
}

TEST_F(KeyPictureTest, AMinimizedWindowTakesNoFramesAndCatchesUpWhenRestored) {
    QueuedCallCounter counter;
    device->installEventFilter(&counter);
    window.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    std::thread([&] {
        for (int i = 0; i < 20; ++i) {
            device->SetLight(0, {0, static_cast<uint8_t>(i), 0, 255});
        }
        device->SetLight(0, {255, 0, 0, 255});
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 0) << "frames handed over to a minimized window";
    EXPECT_FALSE(EscIsRed());
    device->removeEventFilter(&counter);
    window.setWindowState(Qt::WindowNoState);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return EscIsRed(); }, 2000))
        << std::hex << device->KeyButton(0)->LightColour();
}

}  // namespace
}  // namespace ravo
