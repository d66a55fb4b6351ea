// A register behind ser2net, reached by typing tcp://127.0.0.1:PORT into the port box.
#include "support/ser2net_process.h"
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTabWidget>

#include <fstream>
#include <sstream>

using tarvel::testing::Ser2netProcess;
using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

// Drives the window with network addresses typed into its port box, as an operator would. One test
// puts a simulated register behind a ser2net server, connects and prints over raw TCP, then closes
// the window and looks for the address in the settings file. The other types a loopback address
// where no server listens and expects the reason for the refusal.
class NetworkPortWindowTest : public WindowTest {};

TEST_F(NetworkPortWindowTest, ATypedTcpAddressConnectsPrintsAndIsRemembered) {
    if (!Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
    register_ =
        std::make_unique<SimProcess>(std::vector<std::string>{"--name", "COM1"}, portDir.string());
    // The register comes first because the server is handed its port path; as a local, the server
    // also goes away before the fixture's register does.
    Ser2netProcess server(register_->portPath());
    const QString url = QString::fromStdString(server.rawUrl());

    TForm1 &w = open();
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), url);
    EXPECT_EQ(panel0(), url);
    click(w.Button4);
    EXPECT_EQ(panel0(), url);
    // The connect ends with the status query, whose result code panel 1 shows.
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
    // A raw TCP port cannot set the speed: panel 1's tooltip says so.
    EXPECT_TRUE(
        w.StatusPanel1->toolTip().contains(QStringLiteral("скорость 115200 не установлена")))
        << w.StatusPanel1->toolTip().toStdString();
    EXPECT_TRUE(memo1().contains(QStringLiteral("Зав.номер")));

    w.PageControl1->setCurrentIndex(2);
    click(w.Button48);
    // Panel 1 read the same after the connect, so the 20 taped lines are the proof that printing
    // happened.
    EXPECT_EQ(register_->tapeLines().size(), 20u);
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));

    closeWindow();
    std::ifstream file(settingsFile());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("prt=" + server.rawUrl()), std::string::npos) << text.str();
}

TEST_F(NetworkPortWindowTest, AnUnreachableServerSaysWhyInPanelOnesTooltip) {
    // A port just found free has no listener, so the connection is refused.
    const std::string url =
        "rfc2217://127.0.0.1:" + std::to_string(tarvel::testing::freeLoopbackPort());
    TForm1 &w = open();
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), QString::fromStdString(url));
    click(w.Button4);
    EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
    EXPECT_EQ(w.StatusPanel1->toolTip(),
              QString::fromStdString("Сервер портов " + url +
                                     " отказал в соединении: в соединении отказано"));
}

} // namespace
