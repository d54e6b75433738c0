/*
 * Entry point of the audio companion: it checks the command line, then builds the companion on the
 * session bus, starts it and runs the Qt event loop. The loop runs until the companion reports it
 * has finished, and its exit code and message become the process's result.
 */
#include "companion/AudioCompanion.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstring>
#include <iostream>

namespace {

constexpr char kHelp[] =
    "Usage: ravo-tkl-audio [--help]\n"
    "\n"
    "The music lighting companion of RAVO TKL RGB. It records what the computer plays (the\n"
    "monitor of the default sound output, through PulseAudio or PipeWire), measures it 96\n"
    "times a second in 100 frequency bands from 40 Hz to 16 kHz, and sends the levels to the\n"
    "running ravo-tkl-rgb over the session bus, which lights the keyboard in its music modes.\n"
    "ravo-tkl-rgb starts it when a music mode or the music window needs it and dismisses it\n"
    "when done; it also ends when ravo-tkl-rgb ends. On the bus it is\n"
    "org.ravo.TklRgb.AudioRecord.\n"
    "\n"
    "Exit status: 0 when dismissed or when ravo-tkl-rgb has gone; 1 when there is no sound\n"
    "server, no session bus or no ravo-tkl-rgb; 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument decides, and both outcomes exit before Qt starts: help exits 0 and
    // anything else exits 2. So "-h extra" shows help, while "extra -h" is an error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kHelp;
            return 0;
        }
        std::cerr << "ravo-tkl-audio: unknown argument '" << argv[i] << "'\n\n" << kHelp;
        return 2;
    }

    QCoreApplication app(argc, argv);
    ravo::audio::AudioCompanion companion(QDBusConnection::sessionBus());
    // The connection is queued, so a Finished emitted before app.exec() runs is still delivered
    // once the loop starts, and its exit then takes effect.
    QObject::connect(
        &companion, &ravo::audio::AudioCompanion::Finished, &app,
        [](int exitCode, const QString& message) {
            if (!message.isEmpty())
                std::cerr << "ravo-tkl-audio: " << message.toStdString() << '\n';
            QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
    QString error;
    if (!companion.Start(&error)) {
        std::cerr << "ravo-tkl-audio: " << error.toStdString() << '\n';
        return 1;
    }
    return app.exec();
}
