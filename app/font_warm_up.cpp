// Fontconfig loads its default configuration once a process (a second load at the same time
// would be thrown away); Qt's font database is filled once, under its own lock, from whichever
// thread asks first (its functions are thread-safe), and asking again is cheap.
#include "app/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <future>

namespace {

// Set by the main thread before any thread that waits on it starts.
std::shared_future<void> configLoaded;

} // namespace

FontConfigLoad::FontConfigLoad() {
    std::promise<void> loaded;
    configLoaded = loaded.get_future().share();
    thread_ = std::thread([loaded = std::move(loaded)]() mutable {
        FcInit();
        loaded.set_value();
    });
}

FontConfigLoad::~FontConfigLoad() {
    thread_.join();
    configLoaded = {};
}

void FontConfigLoad::wait() {
    if (configLoaded.valid()) configLoaded.wait();
}

FontDatabaseWarmUp::FontDatabaseWarmUp()
    : thread_([] {
          FontConfigLoad::wait();
          QFontDatabase::families();
      }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() {
    thread_.join();
}
