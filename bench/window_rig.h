// The real main window for a benchmark: offscreen, with a settings folder and a port folder of
// its own, so it never reads the operator's settings nor touches the machine's serial ports.
//
//     WindowRig rig;                      // before the QApplication: it sets the environment
//     QApplication application(argc, argv);
//     SimProcess sim({"--name", "COM1"}, rig.portDir());
//     auto window = rig.openWindow();
//     if (!WindowRig::connect(*window, "COM1", "115200")) ...
#pragma once

#include "app/operator_dialogs.h"
#include "app/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace tarvel::bench {

// A message box would wait for a click that never comes; a bench says on stderr what it showed.
class TerminalDialogs : public OperatorDialogs {
public:
    void message(QWidget *, const QString &caption, const QString &text, Icon) override {
        std::fprintf(stderr, "message box \"%s\": %s\n", caption.toStdString().c_str(),
                     text.toStdString().c_str());
    }
    bool runFileDialog(QFileDialog &) override { return false; }
    QString chosenFile(QFileDialog &) override { return {}; }
};

class WindowRig {
public:
    WindowRig() {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvel-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "config");
        std::filesystem::create_directories(root_ / "ports");
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            // Qt wants a private runtime folder and complains on every start without one.
            std::filesystem::create_directories(root_ / "runtime");
            std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
            setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("TARVEL_PORT_DIR", (root_ / "ports").c_str(), 1);
    }
    ~WindowRig() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    WindowRig(const WindowRig &) = delete;
    WindowRig &operator=(const WindowRig &) = delete;

    std::string portDir() const { return (root_ / "ports").string(); }

    // A fresh window, shown and exposed, as the operator first sees it.
    static std::unique_ptr<TForm1> openWindow() {
        QApplication::setApplicationName(QStringLiteral("Tarvel Print"));
        auto window = std::make_unique<TForm1>(std::make_unique<TerminalDialogs>());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            throw std::runtime_error("the window was never exposed");
        return window;
    }

    // The connect button on the given port and speed; true when the register answered ready
    // and the port stays open.
    static bool connect(TForm1 &window, const QString &port, const QString &speed) {
        window.ComboBox1->setCurrentText(port);
        window.ComboBox2->setCurrentText(speed);
        runExchange(window, [&] { window.Button4Click(); });
        return window.commPortDriver().Connected() && window.probeAnswer() == "06";
    }

    // Starts an exchange and waits in the window's event loop until it is over, without any
    // timer of its own, so the process's processor time is the window's alone.
    template <typename Start> static void runExchangeQuietly(TForm1 &window, Start start) {
        QEventLoop loop;
        QObject::connect(&window, &TForm1::exchangeFinished, &loop, &QEventLoop::quit);
        start();
        if (window.exchangeRunning()) loop.exec();
    }

    // Runs `start`, then turns the window's event loop until `done` holds. Returns the longest
    // time in milliseconds the event loop went without turning meanwhile, `start` included,
    // measured by a timer that asks to tick every millisecond.
    template <typename Done, typename Start>
    static double turnEventLoopUntil(Done done, Start start) {
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        start();
        while (!done())
            QTest::qWait(1);
        return std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    }

    // Starts an exchange and turns the window's event loop until it is over. Returns the
    // longest time in milliseconds the event loop went without turning meanwhile, measured by a
    // timer that asks to tick every millisecond.
    template <typename Start> static double runExchange(TForm1 &window, Start start) {
        return turnEventLoopUntil([&] { return !window.exchangeRunning(); }, start);
    }

private:
    std::filesystem::path root_;
};

} // namespace tarvel::bench
