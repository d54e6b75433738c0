/*
 * Implements both ends of the runner's control channel over a Unix stream socket. The runner side
 * binds and listens with ListenForControl, then reads a single command line from each accepted
 * connection with ReadControlLine. The client side, SendGadgetCommand, connects, writes the
 * command and a newline, then waits for one reply line and splits it into success and text. Both
 * sides read through ReadLine, which polls against a deadline so a silent peer cannot hold the
 * caller forever.
 */
#include "gadget/GadgetControl.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ravo::gadget {

namespace {

using Clock = std::chrono::steady_clock;

// Cap on a buffered line: once more than this many bytes arrive with no newline, ReadLine gives
// up.
constexpr size_t kMaxLine = 4096;

bool MakeAddress(const std::string& path, sockaddr_un* address, std::string* error) {
    *address = {};
    address->sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path exactly as long as the array is
    // refused.
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        if (error)
            *error = "unusable control socket path \"" + path + "\"";
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamps to 0 once the deadline has passed, so poll then returns at once instead of getting a
    // negative timeout, which would mean waiting forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads up to the first newline (or end of stream) before the deadline.
bool ReadLine(int fd, Clock::time_point deadline, std::string* line) {
    line->clear();
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !line->empty();
        line->append(buffer, static_cast<size_t>(n));
        // Only the first newline counts; resize drops that newline and any bytes read after it.
        const size_t end = line->find('\n');
        if (end != std::string::npos) {
            line->resize(end);
            return true;
        }
        if (line->size() > kMaxLine)
            return false;
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL makes a vanished peer show up as an EPIPE error here instead of raising
        // SIGPIPE in the process.
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int ListenForControl(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!MakeAddress(path, &address, error))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    // Removes a socket file left by an earlier runner; otherwise bind fails with EADDRINUSE.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        if (error)
            *error = "cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

bool ReadControlLine(int connection, std::chrono::milliseconds limit, std::string* line) {
    return ReadLine(connection, Clock::now() + limit, line);
}

bool SendGadgetCommand(const std::string& socketPath, const std::string& command,
                       std::string* reply, std::chrono::milliseconds limit) {
    std::string scratch;
    // Every failure path writes its reason into answer, which is the caller's reply when given and
    // a local scratch string when reply is null.
    std::string& answer = reply ? *reply : scratch;
    sockaddr_un address;
    if (!MakeAddress(socketPath, &address, &answer))
        return false;
    // The runner reads only up to the first newline, so an embedded one would split the command.
    if (command.find('\n') != std::string::npos) {
        answer = "a command is one line";
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        answer = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    const auto deadline = Clock::now() + limit;
    bool ok = false;
    std::string line;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        answer = "no gadget runner at " + socketPath + ": " + std::strerror(errno);
    } else if (!WriteAll(fd, command + "\n") || !ReadLine(fd, deadline, &line)) {
        answer = "no answer from the gadget runner to \"" + command + "\"";
    } else if (line == "ok" || line.rfind("ok ", 0) == 0) {
        answer = line.size() > 3 ? line.substr(3) : "";
        ok = true;
    } else {
        answer = line.rfind("error ", 0) == 0 ? line.substr(6) : line;
    }
    close(fd);
    return ok;
}

std::string GadgetSocketFromEnvironment() {
    const char* path = std::getenv("RAVO_GADGET_SOCKET");
    // An unset or empty variable both select the default path.
    return path && *path ? path : "/tmp/ravo-gadget.sock";
}

}  // namespace ravo::gadget
