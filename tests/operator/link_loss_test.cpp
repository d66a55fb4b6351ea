// The link that is gone: a port that hangs up between exchanges (the register's device closed,
// a network server that ends the connection) is said at once, and the next query finds the port
// closed; a search started over a typed network address says it searches local ports only.
#include "presenter_fixture.h"
#include "support/closing_server.h"
#include "support/ser2net_process.h"

#include <algorithm>

namespace tarvel::testing {
namespace {

const std::string kStartCaption = "Vemo-03  ПЕЧАТЬ v2";

class LinkLossTest : public PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        view->texts[Control::Caption] = kStartCaption;
    }
    // Runs the idle drain as the window's timer would, until the port is found closed.
    bool idleUntilClosed() {
        return SimProcess::waitUntil([this] {
            presenter->idleTick();
            return !presenter->commPortDriver().Connected();
        });
    }
    bool logHas(const std::string &line) {
        const std::vector<LogLine> lines = presenter->exchangeLog().store().snapshot();
        return std::any_of(lines.begin(), lines.end(), [&](const LogLine &logged) {
            return logged.text.find(line) != std::string::npos;
        });
    }
    std::string logText() {
        std::string text;
        for (const LogLine &line : presenter->exchangeLog().store().snapshot())
            text += line.text + "\n";
        return text;
    }
};

TEST_F(LinkLossTest, ARegisterWhoseDeviceIsGoneIsNoLongerShownReady) {
    OperatorPresenter &p = connectTo({});
    ASSERT_EQ(shown(Control::StatusPanel1), kReady);
    ASSERT_NE(shown(Control::Caption), kStartCaption); // the model's name
    ASSERT_TRUE(view->timerRunning);

    register_.reset(); // the simulator ends: its pseudo-terminal closes under the open port
    ASSERT_TRUE(idleUntilClosed());
    EXPECT_EQ(shown(Control::StatusPanel1), "Нет связи");
    EXPECT_NE(view->toolTips[Control::StatusPanel1].find("устройство пропало"), std::string::npos)
        << view->toolTips[Control::StatusPanel1];
    EXPECT_EQ(shown(Control::Caption), kStartCaption);
    EXPECT_FALSE(view->timerRunning);
    EXPECT_TRUE(logHas("порт закрыт: устройство пропало")) << logText();

    // A query, a mode query or a print asked now meets the closed port: each says so and asks
    // for a connect, rather than blaming a register it never reached (the device back again
    // makes no difference: the port is closed until the operator connects).
    sim({});
    view->texts[Control::Memo2] = "line 1\nline 2\n";
    for (const auto &[name, click] : {std::pair<const char *, void (OperatorPresenter::*)()>{
                                          "status", &OperatorPresenter::Button15Click},
                                      {"mode", &OperatorPresenter::Button2Click},
                                      {"print", &OperatorPresenter::Button48Click}}) {
        SCOPED_TRACE(name);
        view->texts[Control::StatusPanel1] = "";
        (p.*click)();
        EXPECT_FALSE(p.exchangeRunning());
        EXPECT_EQ(shown(Control::StatusPanel1), "Порт закрыт: нажмите «Подключить ФР»");
        EXPECT_NE(view->toolTips[Control::StatusPanel1].find("устройство пропало"),
                  std::string::npos);
    }
    EXPECT_TRUE(register_->bytesReceived().empty());
    // A connect opens it again, and the queries work as before.
    p.Button4Click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
    p.Button15Click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
}

TEST_F(LinkLossTest, ANetworkServerThatClosesIsNamedAsTheOneThatDidIt) {
    ClosingServer server;
    view->texts[Control::ComboBox1] = server.url();
    OperatorPresenter &p = open();
    view->texts[Control::ComboBox1] = server.url();
    p.Button4Click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_TRUE(p.commPortDriver().Connected());
    ASSERT_TRUE(server.take());
    server.say("Port closed by the administrator\r\n");
    server.end();

    ASSERT_TRUE(idleUntilClosed());
    EXPECT_EQ(shown(Control::StatusPanel1), "Нет связи");
    EXPECT_EQ(view->toolTips[Control::StatusPanel1],
              "Сервер портов " + server.url() +
                  " закрыл соединение: «Port closed by the administrator»");
    EXPECT_TRUE(logHas("порт закрыт: сервер закрыл соединение: «Port closed by the administrator»"))
        << logText();
}

TEST_F(LinkLossTest, Ser2netsRefusalIsShownAsTheServersWordsOverBothKindsOfPort) {
    if (!Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
    Ser2netProcess server((root / "no-such-device").string());
    OperatorPresenter &p = open();
    for (const std::string &url : {server.rawUrl(), server.telnetUrl()}) {
        SCOPED_TRACE(url);
        view->texts[Control::ComboBox1] = url;
        p.Button4Click();
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(shown(Control::StatusPanel1), "Нет связи");
        const std::string tip = view->toolTips[Control::StatusPanel1];
        EXPECT_EQ(tip.find("Сервер портов " + url), 0u) << tip;
        EXPECT_NE(tip.find("«Device open failure"), std::string::npos) << tip;
    }
}

TEST_F(LinkLossTest, ASearchOverATypedNetworkAddressKeepsItAndSaysItIsNotSearched) {
    const std::string url = "rfc2217://127.0.0.1:1";
    view->lists[Control::ComboBox1] = {"COM1", "COM2", "COM3", "COM4", "COM5",
                                       "COM6", "COM7", "COM8", "COM9"};
    OperatorPresenter &p = open();
    LineTimings quick;
    quick.searchPauseMs = 1;
    p.setLineTimings(quick);
    view->texts[Control::ComboBox1] = url;
    p.Button12Click();
    ASSERT_TRUE(waitForExchange());
    const std::vector<std::string> &list = view->lists[Control::ComboBox1];
    EXPECT_EQ(std::count(list.begin(), list.end(), url), 1) << "the typed address is kept once";
    const std::string note = view->toolTips[Control::StatusPanel1];
    EXPECT_NE(note.find("Сетевые порты не ищутся"), std::string::npos) << note;
    EXPECT_NE(note.find(url), std::string::npos) << note;
    EXPECT_TRUE(logHas("Сетевые порты не ищутся")) << logText();
}

} // namespace
} // namespace tarvel::testing
