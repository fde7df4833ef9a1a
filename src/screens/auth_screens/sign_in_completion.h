#pragma once

#include <QCoroTask>
#include <QString>

namespace qiro {

class Flow;
class MyApp;

// The end of every successful sign-in: stores the access token, loads the catalogue and the now
// signed-in user, and opens the main screen on `tabIndex` in place of every screen on the stack
// (the signing-in screen included). Its requests belong to `flow`, the signing-in screen's. False
// when storing or loading failed, or when that flow ended meanwhile (the student closed the
// screen); the token is then removed again.
[[nodiscard]] QCoro::Task<bool> completeSignIn(MyApp &app, Flow flow, QString token, int tabIndex);

} // namespace qiro
