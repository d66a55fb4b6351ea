// The search's failure-watching wrapper hands every call on to the port beneath it, the exchange
// log's recorder in tarvel-cli: a call it dropped would cost the log its frame marks (and so the
// password mask of a frame sent only in part) or a network port's notes.
#include <gtest/gtest.h>

#include "cli/open_watching_port.h"
#include "support/scripted_serial_port.h"

namespace {

class NotingPort : public tarvel::test::ScriptedSerialPort {
public:
    std::vector<std::size_t> announced;
    void announceFrame(std::size_t length) override { announced.push_back(length); }
    std::vector<tarvel::PortNote> openNotes() const override {
        return {{std::chrono::steady_clock::now(), "сервер 127.0.0.1:2217"}};
    }
};

TEST(OpenWatchingPort, HandsFrameMarksAndOpenNotesOnToThePortBeneath) {
    NotingPort inner;
    tarvel::cli::OpenWatchingPort watched(inner);
    watched.setPortName("COM1");
    ASSERT_TRUE(watched.Connect());
    watched.announceFrame(7);
    EXPECT_EQ(inner.announced, std::vector<std::size_t>{7});
    const auto notes = watched.openNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "сервер 127.0.0.1:2217");
}

} // namespace
