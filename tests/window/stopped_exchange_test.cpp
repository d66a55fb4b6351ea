// An exchange the operator stops is reported as stopped, never as a fault of the register: no
// "Нет данных от ФР", no "Нет ответа от ФР-Ошибка".
#include "support/sim_process.h"
#include "window_fixture.h"

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

struct StopCase {
    const char *name;
    bool connectFirst; // the register's first frame is the connect's own status query
    QPushButton *TForm1::*button;
};

class StoppedExchangeTest : public WindowTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedExchangeTest, SaysTheExchangeWasStopped) {
    const StopCase &c = GetParam();
    // The register takes its reply's announcement slowly: the query waits in the reply reader.
    const std::string frame = c.connectFirst ? "@2" : "@1";
    TForm1 &w =
        c.connectFirst ? connectTo({"--fault", "enq-delay=30000" + frame}) : [&]() -> TForm1 & {
        register_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--fault", "enq-delay=30000" + frame, "--name", "COM1"},
            portDir.string());
        return open();
    }();
    ASSERT_EQ(register_->tapeLines().size(), 0u);
    const std::size_t before = register_->bytesReceived().size();
    press(w.*c.button);
    // The tool sent its frame and answered the register's ACK with EOT.
    ASSERT_TRUE(SimProcess::waitUntil([&] {
        const auto bytes = register_->bytesReceived();
        return bytes.size() > before && bytes.back() == 0x04;
    }));
    w.requestStop(false); // Esc
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(panel1(), QStringLiteral("Обмен остановлен."));
    EXPECT_EQ(memo1(), QString());
}

// The status and mode queries stopped the same way are the presenter's decision, checked by
// StopAndFocusTest.AStoppedQuerySaysSo with a fake view; OperatorStopTest stops each exchange
// through the window's own button and Esc.
INSTANTIATE_TEST_SUITE_P(Exchanges, StoppedExchangeTest,
                         ::testing::Values(StopCase{"Connect", false, &TForm1::Button4}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
