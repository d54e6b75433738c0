// Not a test of the suite: the load measurement (scripts/measure-load.sh) runs it to time how
// long the main window takes from plugging the virtual keyboard to showing its page. Prints
// the median of MEASURE_PLUGS plugs (10 by default).
#include "app/devicelist/DeviceOptionUI.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ravo {
namespace {

// Notes when the watched page is shown.
class ShowClock : public QObject {
public:
    explicit ShowClock(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shownAt < 0)
            shownAt = m_clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }
    qint64 shownAt = -1;

private:
    const QElapsedTimer& m_clock;
};

class PlugLatency : public test::MainWndFixture {};

TEST_F(PlugLatency, PlugToPageShown) {
    WaitShown();
    CNorvexKeyboardDevice* keyboard = nullptr;
    for (int i = 0; i < window->Devices().ItemCount() && keyboard == nullptr; ++i) {
        auto* item = dynamic_cast<CDeviceOptionUI*>(window->Devices().ItemAt(i));
        if (item != nullptr)
            keyboard = dynamic_cast<CNorvexKeyboardDevice*>(item->DeviceObject());
    }
    ASSERT_NE(keyboard, nullptr);
    auto memory = std::make_shared<virt::VirtualKeyboardMemory>();
    auto firmware =
        std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
    const int plugs = qEnvironmentVariableIntValue("MEASURE_PLUGS") > 0
                          ? qEnvironmentVariableIntValue("MEASURE_PLUGS")
                          : 10;
    QElapsedTimer clock;
    ShowClock shown(clock);
    keyboard->installEventFilter(&shown);
    std::vector<double> times;
    for (int i = 0; i < plugs; ++i) {
        shown.shownAt = -1;
        clock.start();
        auto cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shownAt >= 0; }, 5000));
        times.push_back(static_cast<double>(shown.shownAt) / 1e6);
        // Its first contact done, the keyboard leaves again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard->GetAssignments().empty(); }, 5000));
        bus->Unplug(cable);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard->isVisible(); }, 5000));
        keyboard->SetAssignments({});
    }
    std::sort(times.begin(), times.end());
    std::printf("plug to keyboard page shown: median %.1f ms of %d (%.1f .. %.1f ms)\n",
                times[times.size() / 2], plugs, times.front(), times.back());
}

}  // namespace
}  // namespace ravo
