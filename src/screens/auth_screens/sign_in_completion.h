#pragma once

#include <QCoroTask>
#include <QString>

namespace qiro {

class MyApp;
class Screen;

// The end of every successful sign-in: stores the access token, loads the catalogue and the now
// signed-in user, and opens the main screen on `tabIndex` in place of every screen on the stack
// (the signing-in screen included). False when storing or loading failed, or when `screen` has
// left the stack meanwhile (the student closed it); the token then stays stored.
[[nodiscard]] QCoro::Task<bool> completeSignIn(MyApp &app, Screen *screen, QString token, int tabIndex);

} // namespace qiro
