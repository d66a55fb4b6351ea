// `tarvel-cli print` sends exactly what the window's print job sends for the same lines, from a
// Windows-1251 file or from standard input, and reports each line's result code.
#include <gtest/gtest.h>

#include "cli/cli_fixture.h"
#include "cli/json_contract.h"
#include "exchanges/print_job.h"
#include "link/comm_port_driver.h"
#include "printing/cp1251.h"

namespace tarvel::testing {
namespace {

const std::u16string kReceipt[] = {
    u"!ООО \"Тарвел\"",     u"~~~~~~~~~~~~", u"?ИТОГО 100.00", u"Молоко 1 шт.  55.00", u"",
    u"^ККМ С [ФП] 1234567^"};

std::vector<std::string> receiptCp1251() {
    std::vector<std::string> lines;
    for (const std::u16string &line : kReceipt)
        lines.push_back(unicodeToCp1251(line));
    return lines;
}

// The bytes the print job puts on the line for `lines`, read off a simulator of its own.
std::vector<std::uint8_t> printJobBytes(const std::vector<std::string> &lines) {
    SimProcess sim({"--speed", "9600"});
    TCommPortDriver port;
    port.setPortName(sim.portPath());
    port.setBaudRateValue(9600);
    EXPECT_TRUE(port.Connect());
    const PrintJobResult result = runPrintJob(port, lines, 0x30, ExchangeContext{});
    EXPECT_EQ(result.lines.size(), lines.size());
    port.Disconnect();
    return sim.bytesReceived();
}

TEST_F(CliTest, PrintSendsByteForByteWhatThePrintJobSendsFromAFileOrStandardInput) {
    const std::vector<std::string> lines = receiptCp1251();
    const std::vector<std::uint8_t> expected = printJobBytes(lines);
    ASSERT_FALSE(expected.empty());

    std::string cp1251Text, utf8Text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Mixed line breaks: the file reader takes CR LF, CR and LF alike.
        cp1251Text += lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        for (char16_t c : kReceipt[i]) {
            if (c < 0x80) {
                utf8Text += static_cast<char>(c);
            } else {
                utf8Text += static_cast<char>(0xC0 | (c >> 6));
                utf8Text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        utf8Text += "\n";
    }
    const std::string file = (root / "receipt.txt").string();
    std::ofstream(file, std::ios::binary) << cp1251Text;

    struct Way {
        const char *name;
        std::vector<std::string> arguments;
        std::string input;
    };
    for (const Way &way :
         {Way{"file", {"print", file}, ""}, Way{"utf-8 stdin", {"print", "-"}, utf8Text},
          Way{"cp1251 stdin", {"--encoding", "cp1251", "print", "-"}, cp1251Text}}) {
        auto sim = registerOn({"--speed", "9600"});
        const CliResult r = run(
            [&] {
                std::vector<std::string> arguments = {"--speed", "9600", "--password", "30"};
                arguments.insert(arguments.end(), way.arguments.begin(), way.arguments.end());
                return arguments;
            }(),
            way.input);
        EXPECT_EQ(r.status, 0) << way.name << ": " << r.err;
        EXPECT_EQ(outputLines(r.out), std::vector<std::string>(lines.size(), "00-Ошибок нет"))
            << way.name;
        EXPECT_EQ(sim->bytesReceived(), expected) << way.name;
        EXPECT_EQ(sim->tapeLines().size(), lines.size()) << way.name;
    }
}

TEST_F(CliTest, PrintReportsEachLinesResultCodeAndExitsWithTheWorst) {
    const std::string file = (root / "receipt.txt").string();
    std::ofstream(file) << "one\ntwo\nthree\n";
    {
        auto sim = registerOn({"--print-result-at", "2=67"});
        const CliResult r = run({"print", file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "00-Ошибок нет\n67-Нет бумаги\n00-Ошибок нет\n");
    }
    {
        // A line the register is busy for is passed over, as the window passes it over.
        auto sim = registerOn({"--probe-at", "2=nak"});
        const CliResult r = run({"--json", "print", file});
        EXPECT_EQ(r.status, 2);
        for (const char *field : {"\"text\":\"two\",\"probeAnswer\":\"15\",\"sent\":false",
                                  "\"total\":3", "\"sent\":2", "\"exitStatus\":2"})
            EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
        EXPECT_EQ(sim->tapeLines().size(), 2u);
    }
    {
        const CliResult r = run({"--port", "COM4", "print", file});
        EXPECT_EQ(r.status, 69);
    }
}

// The register stops answering after line 2 of 4: the lines it took are counted, the JSON says
// which line failed, and standard error ends with how far the job got and why.
TEST_F(CliTest, APrintCutByTheRegisterSaysHowFarItGot) {
    const std::string file = (root / "receipt.txt").string();
    std::ofstream(file) << "one\ntwo\nthree\nfour\n";
    {
        auto sim = registerOn({"--probe-at", "3=silent", "--probe-at", "4=silent"});
        const CliResult r = run({"print", file});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "00-Ошибок нет\n00-Ошибок нет\n");
        ASSERT_FALSE(r.err.empty());
        const std::string lastLine = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_EQ(lastLine,
                  "tarvel-cli: Печать прервана: нет ответа от ФР. Напечатано строк: 2 из 4.\n")
            << r.err;
    }
    {
        auto sim = registerOn({"--probe-at", "3=silent", "--probe-at", "4=silent"});
        const CliResult r = run({"--json", "print", file});
        EXPECT_EQ(r.status, 3);
        for (const char *field :
             {"\"text\":\"two\",\"probeAnswer\":\"06\",\"sent\":true,\"printed\":true",
              "\"text\":\"three\",\"probeAnswer\":\"00\",\"sent\":false,\"printed\":false",
              "\"sent\":2,", "\"failedLine\":3"})
            EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
    }
    {
        // Every line printed: no failed line, and nothing more on standard error.
        auto sim = registerOn({});
        const CliResult r = run({"--json", "print", file});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\"sent\":4,"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"failedLine\":null"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("Напечатано"), std::string::npos) << r.err;
    }
}

// A line the register took whose reply never came, and a line it refused with NAK: neither is
// counted as printed, each is named apart in the text mode's last line and in the JSON, and the
// register's later lines still print. (Frame k is line k: print makes no status query.)
TEST_F(CliTest, ALostReplyAndARefusedLineAreNamedApart) {
    const std::string file = (root / "receipt.txt").string();
    std::ofstream(file) << "one\ntwo\nthree\n";
    lineTimings = "input=20";
    JsonContract contract;
    struct Case {
        const char *name;
        const char *fault;
        const char *lastLine;
        const char *code;
        const char *message;
    };
    for (const Case &c :
         {Case{"reply lost", "no-enq@2",
               "tarvel-cli: Напечатано строк: 2 из 3; ответ на строку 2 не получен.\n", "no_link",
               "Нет ответа от ФР-Ошибка"},
          Case{"refused", "frame-answer=15@2",
               "tarvel-cli: Напечатано строк: 2 из 3; не напечатана строка 2 (ФР отказал в приёме "
               "строки (NAK)).\n",
               "frame_refused", "ФР отказал в приёме строки (NAK)"}}) {
        SCOPED_TRACE(c.name);
        {
            auto sim = registerOn({"--fault", c.fault});
            const CliResult r = run({"print", file});
            EXPECT_EQ(r.status, 3);
            ASSERT_FALSE(r.err.empty());
            EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1), c.lastLine) << r.err;
        }
        auto sim = registerOn({"--fault", c.fault});
        const nlohmann::json object = contract.record(c.name, run({"--json", "print", file}).out);
        EXPECT_EQ(object["exitStatus"], 3);
        EXPECT_EQ(object["code"], c.code);
        EXPECT_EQ(object["message"], c.message);
        EXPECT_EQ(object["sent"], 2);
        EXPECT_EQ(object["failedLine"], 2);
        ASSERT_EQ(object["receipt"].size(), 3u) << object;
        EXPECT_EQ(object["receipt"][1]["printed"], false);
        EXPECT_EQ(object["receipt"][2]["printed"], true);
    }
}

TEST_F(CliTest, AReceiptThatCannotBeReadOrHoldsNoTextIsRefusedBeforeThePortOpens) {
    auto sim = registerOn({});
    std::ofstream(root / "empty.txt");
    for (const std::string &file :
         {(root / "missing.txt").string(), (root / "empty.txt").string(), root.string()}) {
        const CliResult r = run({"print", file});
        EXPECT_EQ(r.status, 66) << file;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_NE(run({"print", "-"}, "").err.find("Нет текста для печати!"), std::string::npos);
    EXPECT_TRUE(sim->bytesReceived().empty());
}

} // namespace
} // namespace tarvel::testing
