/*
 * Runs the gadget service on one thread: Start makes and plugs each named device, routes SIGINT
 * and SIGTERM to a signalfd and opens the control socket. Run then polls the control socket, the
 * signal fd and every device node together. Readable nodes go to the devices, and an unplug a
 * device asks for is carried out in that same pass. Each control connection carries one command,
 * which Execute parses into words and answers with one "ok" or "error" line. Device-specific verbs
 * go to ExecuteForDevice, and those needing keyboard firmware work through VirtualKeyboard.
 */
#include "gadget/GadgetRunner.h"

#include "gadget/GadgetControl.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace ravo::gadget {

namespace {

// The timeout only ends a wait with nothing ready, and the loop then polls again.
constexpr int kIdleWakeMs = 60000;  // the loop wakes at least this often

struct DeviceVerb {
    const char* name;
    const char* arguments;
};
// One table serves both the usage text of a single verb and the full Help listing, so a new verb
// needs an entry here as well as a branch in ExecuteForDevice.
constexpr DeviceVerb kDeviceVerbs[] = {
    {"plug", ""},
    {"unplug", ""},
    {"nodes", ""},
    {"silent", "on|off"},
    {"drop", "N (-1: every one)"},
    {"stale", "N (0 to 2)"},
    {"fail", "CODE CHUNK STATUS"},
    {"vanish", "CODE CHUNK"},
    {"offline", ""},
    {"online", ""},
    {"clear", ""},
    {"keys", "N"},
    {"boot-keys", "N"},
    {"system", "BITS (0 to 7)"},
    {"consumer", "CODE"},
    {"requests", ""},
};

// Example: "silent" gives "error usage: DEVICE silent on|off", while "plug" gets no space after
// its name because it takes no arguments.
std::string VerbUsage(const std::string& verb) {
    for (const DeviceVerb& known : kDeviceVerbs)
        if (verb == known.name)
            return std::string("error usage: DEVICE ") + known.name +
                   (*known.arguments ? " " : "") + known.arguments;
    return "error unknown command \"" + verb + "\"";
}
// How long a connected client may take to send its command line.
constexpr auto kControlLineLimit = std::chrono::seconds(5);

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A whole decimal or 0x-prefixed number within [low, high].
bool ParseNumber(const std::string& text, long low, long high, long* value) {
    if (text.empty())
        return false;
    // strtol sets errno only on overflow, so it is cleared first; base 0 also reads a leading 0 as
    // octal, and *end must be the NUL so trailing text is refused.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// The USB interface carrying the reports of the collection with this report ID.
size_t InterfaceOfCollection(const GadgetDevice& device, uint8_t collection) {
    for (size_t i = 0; i < device.InterfaceCount(); ++i)
        if (device.Spec(i).collectionNumber == collection)
            return device.Spec(i).interfaceNumber;
    // SIZE_MAX means no spec has this collection, and the send helper in ExecuteForDevice refuses
    // it.
    return SIZE_MAX;
}

}  // namespace

GadgetRunner::~GadgetRunner() {
    m_devices.clear();  // each unplugs and removes its gadget
    if (m_control >= 0) {
        close(m_control);
        // The socket file is removed along with the listener, so the path does not outlive the
        // runner.
        unlink(m_socketPath.c_str());
    }
    if (m_signals >= 0)
        close(m_signals);
}

bool GadgetRunner::Start(const std::vector<std::string>& names, const std::string& socketPath,
                         std::string* error) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // With the signals blocked, SIGINT and SIGTERM no longer end the process; they only make
    // m_signals readable, which Run polls.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    m_signals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);

    for (size_t i = 0; i < names.size(); ++i) {
        for (const auto& device : m_devices)
            if (device->Name() == names[i]) {
                *error = names[i] + " is named twice";
                return false;
            }
        // Device i goes on controller dummy_udc.i, so the order of names picks the controllers.
        auto device = GadgetDevice::Create(names[i], "dummy_udc." + std::to_string(i), error);
        if (!device)
            return false;
        // Stored before plugging, so a device that fails to plug is still released by the
        // destructor.
        m_devices.push_back(device);
        if (!device->Plug(error))
            return false;
    }
    m_socketPath = socketPath;
    // The socket is opened only after every device is plugged, so no command arrives before the
    // devices are ready.
    m_control = ListenForControl(socketPath, error);
    return m_control >= 0;
}

void GadgetRunner::Run() {
    std::vector<pollfd> fds;
    while (!m_stop) {
        fds.clear();
        // Slot 0 is always the control socket and slot 1 the signal fd; device nodes follow from
        // slot 2.
        fds.push_back({m_control, POLLIN, 0});
        fds.push_back({m_signals, POLLIN, 0});
        for (const auto& device : m_devices)
            device->AppendPollFds(fds);
        const int ready = poll(fds.data(), fds.size(), kIdleWakeMs);
        if (ready < 0 && errno != EINTR) {
            std::perror("ravo-gadget: poll");
            return;
        }
        if (ready <= 0)
            continue;
        // A pending stop signal ends serving at once; the signal is left unread.
        if (fds[1].revents)
            return;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            // Every device sees every ready node and ignores the ones it does not own. POLLIN
            // wins; other events such as POLLERR or POLLHUP count as a node error.
            for (const auto& device : m_devices) {
                // A node in error would wake every poll: the device is taken off the bus.
                if (fds[i].revents & POLLIN)
                    device->OnReadable(fds[i].fd);
                else
                    device->OnNodeError(fds[i].fd);
                // Checked after each call, so an unplug asked for while firmware handled an output
                // report, as with vanish, happens before the next poll.
                if (device->TakeUnplugRequest()) {
                    std::string error;
                    if (!device->Unplug(&error))
                        std::fprintf(stderr, "ravo-gadget: %s\n", error.c_str());
                }
            }
        }
        // Handled after the nodes, so output reports already waiting reach the firmware before a
        // command runs.
        if (fds[0].revents & POLLIN)
            ServeControl();
    }
}

void GadgetRunner::ServeControl() {
    // Reached only after POLLIN on the listener, so a connection is normally waiting; a failed
    // accept is just skipped.
    const int connection = accept4(m_control, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    std::string line;
    if (ReadControlLine(connection, kControlLineLimit, &line)) {
        const std::string reply = Execute(line) + "\n";
        // The send result is ignored: the connection is closed next in any case.
        [[maybe_unused]] ssize_t n = send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    close(connection);
}

std::string GadgetRunner::Help() {
    std::string text = "commands: devices | stop | help";
    for (const DeviceVerb& verb : kDeviceVerbs)
        text +=
            std::string(" | DEVICE ") + verb.name + (*verb.arguments ? " " : "") + verb.arguments;
    return text;
}

std::string GadgetRunner::Execute(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return "error empty command";
    // Global commands are matched before device names, so a device named "help", "stop" or
    // "devices" cannot be addressed.
    if (words[0] == "help")
        return "ok " + Help();
    if (words[0] == "stop") {
        m_stop = true;
        return "ok";
    }
    if (words[0] == "devices") {
        std::string reply = "ok";
        for (const auto& device : m_devices)
            reply += " " + device->Name() + (device->Plugged() ? ":plugged" : ":unplugged");
        return reply;
    }
    for (const auto& device : m_devices)
        if (device->Name() == words[0]) {
            if (words.size() < 2)
                return "error what should " + words[0] + " do? " + Help();
            return ExecuteForDevice(*device, words);
        }
    return "error no device or command \"" + words[0] + "\"";
}

std::string GadgetRunner::ExecuteForDevice(GadgetDevice& device,
                                           const std::vector<std::string>& words) {
    const std::string& verb = words[1];
    const size_t argumentCount = words.size() - 2;
    // Holds up to three parsed arguments, the most any verb takes ("fail").
    long numbers[3] = {};
    // Reads the arguments as numbers within one range; false when any is missing or wrong.
    auto arguments = [&](size_t count, long low, long high) {
        if (argumentCount != count)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!ParseNumber(words[2 + i], low, high, &numbers[i]))
                return false;
        return true;
    };
    // Built once for the verb and returned by every branch whose arguments do not fit.
    const std::string usage = VerbUsage(verb);
    std::string error;

    if (verb == "plug" || verb == "unplug") {
        if (argumentCount != 0)
            return usage;
        const bool ok = verb == "plug" ? device.Plug(&error) : device.Unplug(&error);
        return ok ? "ok" : "error " + error;
    }
    if (verb == "nodes") {
        std::string reply = "ok";
        for (const std::string& node : device.Usb().HostNodes())
            reply += " " + node;
        return reply;
    }
    if (verb == "silent") {
        if (argumentCount != 1 || (words[2] != "on" && words[2] != "off"))
            return usage;
        device.SetSilent(words[2] == "on");
        return "ok";
    }

    // Reports sent by hand.
    auto send = [&](size_t interfaceNumber, const std::vector<uint8_t>& report) {
        return interfaceNumber != SIZE_MAX && device.SendInput(interfaceNumber, report, &error);
    };
    if (verb == "keys" || verb == "boot-keys") {
        if (!arguments(1, 0, 100000))
            return usage;
        const bool boot = verb == "boot-keys";
        const size_t interfaceNumber =
            boot ? 0 : InterfaceOfCollection(device, virt::kKeyboardNkroReportId);
        // Presses and releases of the A key (usage 4), one report each.
        for (long i = 0; i < numbers[0]; ++i) {
            const uint8_t a = (i % 2 == 0) ? 0x04 : 0x00;
            std::vector<uint8_t> report;
            // Boot keyboard layout: modifiers, a reserved byte, then six key slots, with A in the
            // first slot; boot-keys always uses interface 0.
            if (boot)
                report = {0, 0, a, 0, 0, 0, 0, 0};
            else
                report = {virt::kKeyboardNkroReportId,
                          0,
                          static_cast<uint8_t>(a ? 0x10 : 0),
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0};
            if (!send(interfaceNumber, report))
                return "error report " + std::to_string(i) + ": " + error;
        }
        return "ok";
    }
    if (verb == "system") {
        if (!arguments(1, 0, 7))
            return usage;
        const std::vector<uint8_t> report = {virt::kKeyboardSystemReportId,
                                             static_cast<uint8_t>(numbers[0])};
        // The single byte after the ID carries the bits, limited to 0 through 7 by the argument
        // check.
        return send(InterfaceOfCollection(device, virt::kKeyboardSystemReportId), report)
                   ? "ok"
                   : "error " + error;
    }
    if (verb == "requests") {
        auto keyboard = std::dynamic_pointer_cast<virt::VirtualKeyboard>(device.Firmware());
        // Replies "ok R O": requests counted by keyboard firmware (0 without it) and output
        // reports the device took from the host.
        return "ok " + std::to_string(keyboard ? keyboard->RequestCount() : 0) + " " +
               std::to_string(device.OutputReportCount());
    }

    // The keyboard firmware's own faults and announcements.
    auto keyboard = std::dynamic_pointer_cast<virt::VirtualKeyboard>(device.Firmware());
    if (!keyboard)
        return "error " + device.Name() + " has no keyboard firmware for \"" + verb + "\"";
    if (verb == "consumer") {
        if (!arguments(1, 0, 0xFFFF))
            return usage;
        return keyboard->Announce(static_cast<uint16_t>(numbers[0]))
                   ? "ok"
                   : "error the keyboard is not attached";
    }
    if (verb == "drop") {
        // -1 is accepted in addition to counts up to INT_MAX, as the usage text lists it.
        if (!arguments(1, -1, INT_MAX))
            return usage;
        keyboard->DropAnswers(static_cast<int>(numbers[0]));
        return "ok";
    }
    if (verb == "stale") {
        if (!arguments(1, 0, 2))
            return usage;
        keyboard->StaleAnswersBeforeNext(static_cast<int>(numbers[0]));
        return "ok";
    }
    if (verb == "fail") {
        if (!arguments(3, 0, 0xFF))
            return usage;
        keyboard->FailChunk(static_cast<uint8_t>(numbers[0]), static_cast<int>(numbers[1]),
                            static_cast<uint8_t>(numbers[2]));
        return "ok";
    }
    if (verb == "vanish") {
        if (!arguments(2, 0, 0xFF))
            return usage;
        // The cable is pulled right after the request that makes the keyboard vanish.
        std::weak_ptr<GadgetDevice> weak = device.shared_from_this();
        keyboard->VanishAtChunk(static_cast<uint8_t>(numbers[0]), static_cast<int>(numbers[1]),
                                [weak] {
                                    if (auto vanishing = weak.lock())
                                        vanishing->RequestUnplug();
                                });
        return "ok";
    }
    if (verb == "offline" || verb == "online") {
        if (argumentCount != 0)
            return usage;
        keyboard->SetOnline(verb == "online");
        return "ok";
    }
    if (verb == "clear") {
        if (argumentCount != 0)
            return usage;
        keyboard->ClearFaults();
        // Silence is kept by the device rather than the firmware, so clearing the firmware faults
        // alone would leave it silent.
        device.SetSilent(false);
        return "ok";
    }
    // Reached only by verbs missing from the branches above, so VerbUsage returns its
    // unknown-command error, followed by the command list.
    return VerbUsage(verb) + "; " + Help();
}

}  // namespace ravo::gadget
