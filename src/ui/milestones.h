#pragma once

class QQuickWindow;

namespace qiro {
class Navigator;
}

namespace qiro::ui {

// For benchmarks and end-to-end tests only. With QIRO_MILESTONES=1 in the environment the
// program prints "qiro-milestone NAME MS" on standard error when the window's first frame is
// swapped ("first-frame") and when the first frame drawn with the main screen is ("main-screen"),
// MS counted from the start of main(). With QIRO_EXIT_AFTER=NAME it ends right after that milestone. Without
// these variables nothing is printed and nothing changes.
//
// The steps of the start-up before the first frame are milestones too ("application", "fonts",
// "engine", "settings", "view", ...), so a benchmark can tell where the time before the first
// picture goes; main.cpp names them.
class Milestones
{
public:
    // Called first thing in main().
    static void startClock();
    // A step of the start-up is done: printed with QIRO_MILESTONES=1, else nothing.
    static void mark(const char *name);
    static void watch(QQuickWindow *window, Navigator *navigator);
};

} // namespace qiro::ui
