// The exchange runner.
#include "app/exchange_runner.h"

#include <QMetaObject>

ExchangeRunner::ExchangeRunner(QObject *parent) : QObject(parent) {}

ExchangeRunner::~ExchangeRunner() {
    if (!running()) return;
    stop_.request();
    worker_.join();
}

bool ExchangeRunner::start(std::function<void()> work, std::function<void()> done) {
    if (running()) return false;
    stop_.reset();
    stopAfterLine_.store(false);
    done_ = std::move(done);
    worker_ = std::thread([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    });
    return true;
}

void ExchangeRunner::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ExchangeRunner::finish() {
    if (!running()) return; // already finished by stopAndWait
    worker_.join();
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
    emit finished();
}

void ExchangeRunner::stopAndWait() {
    if (!running()) return;
    stop_.request();
    finish();
}
