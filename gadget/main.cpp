// ravo-gadget: serves the program's virtual devices as USB HID gadgets to the same kernel's
// USB host side (dummy_hcd), so the real hidraw stack can be tested without hardware.
//
//   ravo-gadget serve [--socket PATH] [--background] keyboard[,keyboard-receiver...]
//   ravo-gadget ctl [--socket PATH] COMMAND...      (ravo-gadget ctl help)
#include "gadget/GadgetControl.h"
#include "gadget/GadgetRunner.h"
#include "virtualbus/VirtualDeviceRegistry.h"

#include <QCoreApplication>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Plugging waits up to 30 s per device for the host.
constexpr int kReadyLimitMs = 120000;

int Usage() {
    std::cerr << "usage: ravo-gadget serve [--socket PATH] [--background] DEVICE[,DEVICE...]\n"
                 "       ravo-gadget ctl [--socket PATH] COMMAND...\n";
    return kExitUsage;
}

int Serve(const std::vector<std::string>& names, const std::string& socketPath, bool background) {
    int ready[2] = {-1, -1};
    if (background) {
        // The parent returns once the child has plugged every device, with its verdict.
        if (pipe(ready) != 0) {
            std::perror("ravo-gadget: pipe");
            return kExitFailed;
        }
        const pid_t child = fork();
        if (child < 0) {
            std::perror("ravo-gadget: fork");
            return kExitFailed;
        }
        if (child > 0) {
            close(ready[1]);
            pollfd wait{ready[0], POLLIN, 0};
            char verdict[512] = {};
            ssize_t n = 0;
            if (poll(&wait, 1, kReadyLimitMs) > 0)
                n = read(ready[0], verdict, sizeof verdict - 1);
            if (n > 0 && std::string(verdict, static_cast<size_t>(n)) == "ready\n")
                return kExitOk;
            std::cerr << "ravo-gadget: "
                      << (n > 0 ? std::string(verdict, static_cast<size_t>(n)) : "not ready\n");
            return kExitFailed;
        }
        close(ready[0]);
        setsid();
    }

    int status = kExitOk;
    {
        ravo::gadget::GadgetRunner runner;
        std::string error;
        const bool started = runner.Start(names, socketPath, &error);
        const std::string verdict = started ? "ready\n" : error + "\n";
        if (!started && !background)  // else the parent tells
            std::cerr << "ravo-gadget: " << error << "\n";
        if (background) {
            [[maybe_unused]] ssize_t n = write(ready[1], verdict.data(), verdict.size());
            close(ready[1]);
        }
        if (started)
            runner.Run();
        else
            status = kExitFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The firmware keeps its memory where a virtual keyboard would (Qt finds the folders).
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string mode = args[0];
    std::string socketPath = ravo::gadget::GadgetSocketFromEnvironment();
    bool background = false;
    std::vector<std::string> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size())
            socketPath = args[++i];
        else if (args[i] == "--background" && mode == "serve")
            background = true;
        else
            rest.push_back(args[i]);
    }
    if (mode == "ctl") {
        std::string command;
        for (const std::string& word : rest)
            command += (command.empty() ? "" : " ") + word;
        if (command.empty())
            return Usage();
        std::string reply;
        const bool ok = ravo::gadget::SendGadgetCommand(socketPath, command, &reply);
        (ok ? std::cout : std::cerr)
            << (ok ? "" : "ravo-gadget: ") << reply << (reply.empty() ? "" : "\n");
        return ok ? kExitOk : kExitFailed;
    }
    if (mode == "serve") {
        if (rest.size() != 1)
            return Usage();
        std::vector<std::string> names;
        std::string error;
        if (!ravo::virt::ParseVirtualDeviceList(rest[0], &names, &error) || names.empty()) {
            std::cerr << "ravo-gadget: " << (error.empty() ? "no device named" : error) << "\n";
            return kExitUsage;
        }
        return Serve(names, socketPath, background);
    }
    return Usage();
}
