/*
 * Turns SIGTERM, SIGINT and SIGHUP into a quit on the UI thread by way of a socket pair: the
 * signal handler writes one byte, and a socket notifier on the read end runs the handler or quits
 * the application. The pair is process-wide, so while one instance holds it another sets nothing
 * up. The destructor restores default signal handling and closes both ends.
 */
#include "app/shell/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace ravo {

namespace {

int g_pipe[2] = {-1, -1};  // written by the signal handler, read on the UI thread

void OnSignal(int /*signal*/) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already carries a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

CQuitOnSignal::CQuitOnSignal() {
    // If the pair cannot be created, m_notifier stays null, no signal handler is installed and the
    // destructor does nothing.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [handler = m_handler] {
        char buffer[16];
        // Reading up to 16 bytes drains several quick signals at once, so they lead to one quit.
        [[maybe_unused]] const ssize_t got = ::read(g_pipe[0], buffer, sizeof buffer);
        if (*handler)
            (*handler)();
        else
            QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls cut short by one of these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

CQuitOnSignal::~CQuitOnSignal() {
    if (m_notifier == nullptr)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace ravo
