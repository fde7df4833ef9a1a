#pragma once

class QQuickWindow;

namespace qiro {
class Navigator;
}

namespace qiro::ui {

// For benchmarks and end-to-end tests only. With QIRO_MILESTONES=1 in the environment the
// program prints "qiro-milestone NAME MS" on standard error when the window shows its first
// frame ("first-frame") and when the main screen is first drawn ("main-screen"), MS counted from
// the start of main(). With QIRO_EXIT_AFTER=NAME it ends right after that milestone. Without
// these variables nothing is printed and nothing changes.
class Milestones
{
public:
    // Called first thing in main().
    static void startClock();
    static void watch(QQuickWindow *window, Navigator *navigator);
};

} // namespace qiro::ui
