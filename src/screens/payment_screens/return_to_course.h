#pragma once

#include "app/screen.h"

#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// Once a subscription exists, the student is brought back to the course: the catalogue and the
// user are loaded again, the screens of the subscription close, and a new main screen opens with
// the course's page on top of it, now with the lessons unlocked.
namespace return_to_course {

// How far down the screens close before the new ones open.
enum class Down
{
    // Everything above the main screen the student came from (after a payment screen).
    ToMainScreen,
    // Everything above the course's own page, which stays beneath the new screens (after a free
    // enrolment, or a sign-in by PIN of an existing subscriber).
    ToCourseScreen,
};

enum class Outcome
{
    Done,      // the new screens are open
    Failed,    // a request got no answer: nothing was closed
    Abandoned, // the screen whose flow ran it closed first: nothing was closed
};

// The screen the closing stops at: the nearest main screen (or, for ToCourseScreen, the nearest
// page of the course) below the top, and never below the first screen of the program. The
// screens are found by what they are, not counted, so a dialog the student dismissed on the
// way changes nothing.
[[nodiscard]] Screen *stopAt(const Navigator &navigator, Down down, int courseId);

// Runs on `flow`, a flow of a screen that stays open while the requests run (the caller's). The
// flow is released before anything is closed, since its own screen is usually among them.
[[nodiscard]] QCoro::Task<Outcome> run(MyApp &app, Flow flow, int courseId, Down down);

} // namespace return_to_course
} // namespace qiro
