// The operator presenter with a fake view and in-memory settings, its port folder its own, and
// tarvel-sim as the register on a pseudo-terminal in that folder.
#pragma once

#include "fake_view.h"
#include "operator/operator_presenter.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tarvel::testing {

inline const std::string kReady = "00-Ошибок нет";

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvel-operator-XXXXXX";
        root = mkdtemp(tmpl);
        portDir = root / "ports";
        std::filesystem::create_directories(portDir);
        setenv("TARVEL_PORT_DIR", portDir.c_str(), 1);
        renewView();
    }
    // A window as it first shows, before the presenter has filled anything in.
    void renewView() {
        presenter.reset();
        view = std::make_unique<FakeView>();
        view->texts[Control::ComboBox1] = "COM1";
        view->texts[Control::ComboBox2] = "115200";
        view->texts[Control::Button4] = "Подключить";
        view->texts[Control::Button12] = "Поиск ФР";
        view->texts[Control::Button15] = "Состояние";
        view->texts[Control::Button2] = "Режим";
        view->texts[Control::Button48] = "Печать";
    }
    void TearDown() override {
        presenter.reset();
        register_.reset();
        std::filesystem::remove_all(root);
    }

    // The presenter as the window shows it: built, then FormShow.
    OperatorPresenter &open() {
        presenter = std::make_unique<OperatorPresenter>(*view, settings);
        presenter->FormShow();
        return *presenter;
    }
    // tarvel-sim on COM1 (unless `options` name another port) in this test's port folder.
    SimProcess &sim(std::vector<std::string> options) {
        register_ = std::make_unique<SimProcess>(std::move(options), portDir.string());
        return *register_;
    }
    // A register on COM1 and the presenter connected to it.
    OperatorPresenter &connectTo(std::vector<std::string> options) {
        sim(std::move(options));
        OperatorPresenter &p = open();
        p.Button4Click();
        EXPECT_TRUE(waitForExchange());
        return p;
    }
    // Runs the window's thread until no exchange runs; false when one still runs after `ms`.
    bool waitForExchange(int ms = 60000) {
        return view->runUntil([this] { return !presenter->exchangeRunning(); }, ms);
    }
    std::string shown(Control control) const { return view->text(control); }

    std::filesystem::path root, portDir;
    std::unique_ptr<FakeView> view;
    FakeSettings settings;
    std::unique_ptr<SimProcess> register_;
    std::unique_ptr<OperatorPresenter> presenter;
};

} // namespace tarvel::testing
