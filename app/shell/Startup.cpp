/*
 * Runs the desktop program from start to end in a fixed order: display check, application object,
 * message numbers, bus, single-instance claim, fonts and resources, control classes, HID bus, main
 * window and loop, then teardown. The instance claim comes after the bus is opened because it
 * claims its name on that connection, and a second copy leaves before any resource is loaded.
 * Failures of the bus, the resource index or the HID setup are only reported, and the program runs
 * on without them.
 */
#include "app/shell/Startup.h"

#include "app/shell/ControlClasses.h"
#include "app/shell/MainWnd.h"
#include "app/shell/MessageBus.h"
#include "app/shell/PrivateFonts.h"
#include "app/shell/QuitOnSignal.h"
#include "app/shell/RegisteredMessages.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupLog.h"
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/Autostart.h"
#include "profile/DataFolders.h"
#include "virtualbus/HidBusSetup.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace ravo {

// Warnings of this category are on by default; info and debug messages stay off unless the logging
// rules enable them.
Q_LOGGING_CATEGORY(lcStartup, "ravo.startup", QtWarningMsg)

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int RunProgram(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs(
            "ravo-tkl-rgb: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so "
            "the window cannot be shown.\n"
            "Start it from a desktop session, or without one under a virtual display:\n"
            "    xvfb-run -a ravo-tkl-rgb\n"
            "The devices can be reached without a display with ravo-tkl-cli.\n",
            stderr);
        return 1;
    }
    // The program takes no arguments; Qt does not get to read them either.
    int qtArgc = argc > 0 ? 1 : 0;
    // QApplication keeps a reference to qtArgc, so it must outlive app, as it does here; with a
    // count of 1, Qt sees only the program name in argv[0].
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
    // Lets the desktop match the window with the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ravo.TklRgb"));
    QApplication::setQuitOnLastWindowClosed(true);
    CQuitOnSignal quitOnSignal;

    const ProgramMessages& messages = RegisterProgramMessages();
    qCInfo(lcStartup) << "activation message" << messages.InstanceMessage;

    CMessageBus bus;
    QString busError;
    if (!bus.Open(&busError))
        qCInfo(lcStartup) << "messages between programs unavailable:" << busError;
    CSingleInstance instance(bus.Connection());
    if (instance.Claim() == CSingleInstance::Role::Second) {
        // The running copy comes to the front; this one leaves without a window.
        qCInfo(lcStartup) << "already running: asking it to come to the front";
        // The message goes by name to the running copy's service. The result of PostTo is not
        // checked, and this copy exits with 0 either way.
        bus.PostTo(instance.ServiceName(), QString::fromUtf8(msgname::kInstance), 0, 1);
        return 0;
    }

    const QString programDir = ProgramFilesFolder();
    CPrivateFonts fonts;
    fonts.Load(programDir);

    CResourceManager& resources = CResourceManager::Instance();
    resources.SetResourcePath(programDir + QStringLiteral("skin/"));
    QString error;
    if (!resources.LoadResource("res.xml", &error))
        qCWarning(lcStartup) << "resource index:" << error;

    RegisterControlClasses(CControlFactory::Instance());

    // The system's HID devices, and the virtual ones RAVO_TKL_VIRTUAL names.
    HidBusSetup hidBus;
    std::string hidError;
    // A HID setup failure is printed and the program carries on.
    if (!SetUpHidBus(VirtualDeviceListFromEnvironment(), &hidBus, &hidError))
        std::fprintf(stderr, "ravo-tkl-rgb: %s\n", hidError.c_str());

    int exitCode = 0;
    {
        // The window lives in this block, so it is destroyed before bus.Close and only after the
        // bus handler has been cleared at the end of the block.
        auto mainWnd = std::make_unique<CMainWnd>();
        mainWnd->SetMessageBus(&bus);
        mainWnd->SetStartInTray(qEnvironmentVariable(autostart::kStartInTrayVariable) ==
                                QLatin1String("1"));
        // QPointer turns null once the window is deleted, so the handlers below, held by the bus
        // and the signal object, never call into a destroyed window.
        QPointer<CMainWnd> window(mainWnd.get());
        if (mainWnd->Create(nullptr, QString::fromUtf8(kProductTitle), 0, 0, CMainWnd::kWidth,
                            CMainWnd::kHeight, &error)) {
            bus.SetMessageHandler([window](unsigned message, quintptr wParam, qintptr lParam) {
                if (window != nullptr)
                    window->HandleCustomMessage(message, wParam, lParam);
            });
            // A signal ends the program as the tray menu's "exit" does; any other close of the
            // window only hides it.
            quitOnSignal.SetHandler([window] {
                if (window != nullptr)
                    window->ExitProgram();
                else
                    QCoreApplication::quit();
            });
            mainWnd->CenterWindow();
            // The window shows itself once the first device scan is done.
            QApplication::exec();
            // Drops the handler that captures the window before the block destroys the window.
            quitOnSignal.SetHandler({});
            qCInfo(lcStartup) << "message loop ended";
        } else {
            std::fprintf(stderr, "ravo-tkl-rgb: the main window cannot be built: %s\n",
                         qPrintable(error));
            exitCode = 1;
        }
        bus.SetMessageHandler({});
    }
    // Releases in reverse order of setup: bus, instance claim, resource manager, fonts.
    bus.Close();
    instance.Release();
    resources.Release();
    fonts.Unload();
    qCInfo(lcStartup) << "torn down";
    return exitCode;
}

}  // namespace ravo
