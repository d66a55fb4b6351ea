// The fonts' start-up work moved beside other work, on a second thread: the font configuration
// (some seventy files parsed) while the application object starts, then Qt's font database
// while the window builds its menu bar, which measures no text. Whatever measures text first
// waits for the configuration: a second load at the same time would be all wasted.
#pragma once

#include <thread>

// Loads the font configuration; made before the QApplication, kept until after it is gone.
class FontConfigLoad {
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad &) = delete;
    FontConfigLoad &operator=(const FontConfigLoad &) = delete;

    // Returns once the configuration a FontConfigLoad started is loaded; at once when none was.
    // Call it before the first text is measured.
    static void wait();

private:
    std::thread thread_;
};

// Fills Qt's font database (needs the QApplication); joined when it goes out of scope.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp &) = delete;
    FontDatabaseWarmUp &operator=(const FontDatabaseWarmUp &) = delete;

private:
    std::thread thread_;
};
