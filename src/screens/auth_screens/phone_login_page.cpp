/*
 * Drives a two-step sign-in in which a pair of flags selects the step shown and two coroutines do
 * the waiting. submitPhone() validates the number and hands over to initLogin(), which stores it
 * and asks the service about it. confirm() checks the PIN's length and hands over to
 * confirmLogin(), which reads the number back from the settings store, so the store links the two
 * steps. State changes are announced through changed(), while the countdown runs apart from them
 * on tick().
 */
#include "screens/auth_screens/phone_login_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/auth_screens/auth_answers.h"
#include "screens/auth_screens/sign_in_completion.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"
#include "widgets/dialog_message.h"

#include <QElapsedTimer>

namespace qiro {

namespace {
// The timer starts on the first call and is shared by all later ones, so a reading has meaning
// only as a difference from another reading.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}
} // namespace

PhoneLoginPage::PhoneLoginPage(MyApp &app, int tabIndex, QObject *parent)
    : Screen(parent), m_app(app), m_tabIndex(tabIndex), m_clock(&monotonicMs)
{
    countDown();
    initPhoneData();
}

QUrl PhoneLoginPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/auth_screens/PhoneLoginPage.qml"));
}

void PhoneLoginPage::countDown()
{
    m_countdownStart = m_clock();
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        Q_EMIT tick();
        // tick() goes out before this test, so the view is also refreshed at the end, when
        // timerString() has reached "0:00".
        if (m_clock() - m_countdownStart >= kCountdownMs)
            m_ticker.stop();
    });
    m_ticker.start();
}

// Readings of two clocks share no origin, so the countdown starts again from the new clock's
// present value. The function is called at once and must not be empty.
void PhoneLoginPage::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    m_countdownStart = m_clock();
    Q_EMIT tick();
}

// Part seconds are cut off, not rounded: 65,999 ms gives 65 seconds and "1:05". A negative
// remainder, from a tick that comes late, gives "0:00".
QString PhoneLoginPage::formatRemaining(qint64 remainingMs)
{
    const qint64 seconds = std::max<qint64>(0, remainingMs) / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PhoneLoginPage::timerString() const
{
    return formatRemaining(kCountdownMs - (m_clock() - m_countdownStart));
}

void PhoneLoginPage::initPhoneData()
{
    // Without a stored number the members' defaults stand: phone step shown, PIN step hidden.
    if (!checkPhoneNumber())
        return;
    m_storedNumber = getPhoneNumber().value_or(QString());
    m_phoneFieldText = m_storedNumber;
    m_phoneStepShown = false;
    m_pinStepShown = true;
}

void PhoneLoginPage::setPhoneInput(const QString &text)
{
    m_phoneInput = text;
    m_phoneFieldText = text;
}

void PhoneLoginPage::setPinInput(const QString &text)
{
    m_pinInput = text;
    // An edit takes back an earlier rejection without judging the new text; that waits for the
    // next confirm().
    if (!m_pinAccepted) {
        m_pinAccepted = true;
        Q_EMIT changed();
    }
}

void PhoneLoginPage::showDialog(const QString &key)
{
    if (Navigator *nav = navigator())
        nav->push(DialogMessage::message(key), QStringLiteral("dialog-message"));
}

void PhoneLoginPage::submitPhone()
{
    if (m_checking || !m_phoneStepShown)
        return;
    if (!ValidatePhone::isValidLoginPhoneNumber(m_phoneInput)) {
        // Without buttons: a click outside closes it.
        if (Navigator *nav = navigator())
            nav->push(
                new DialogMessage({QStringLiteral("phone_login_error_phone")}, RouteKind::Dialog, false),
                QStringLiteral("dialog-message"));
        return;
    }
    initLogin(m_phoneInput);
}

QCoro::Task<> PhoneLoginPage::initLogin(QString phone)
{
    const Flow flow = startFlow(CheckFlow);
    m_phoneInput = ValidatePhone::transformLoginPhone(phone).value_or(phone);
    // Must be stored before the PIN step can be used, because confirmLogin() takes the number from
    // the store and not from m_phoneInput.
    savePhoneNumber(m_phoneInput);
    m_phoneStepShown = false;
    m_checking = true;
    Q_EMIT changed();
    m_phoneInput = getPhoneNumber().value_or(m_phoneInput);

    const std::optional<RequestResult> exists =
        co_await flow.request([this] { return ApiModel().isPhoneExist(m_phoneInput); });
    // An empty result means the flow has ended, so the coroutine leaves without touching the page
    // or emitting flowFinished().
    if (!exists)
        co_return;
    m_checking = false;
    if (exists->isJson()) {
        m_pinStepShown = true;
    } else {
        // No answer, or a refusal: the number could not be checked, so no PIN was sent.
        m_phoneStepShown = true;
        showDialog(QStringLiteral("phone_login_unknown_error"));
    }
    Q_EMIT changed();
    Q_EMIT flowFinished();
}

void PhoneLoginPage::editPhone()
{
    removePhoneNumber();
    // The field still shows the number (filled in from the store, or as last edited); without
    // this a screen opened with a stored number would call that shown number invalid.
    m_phoneInput = m_phoneFieldText;
    m_phoneStepShown = true;
    m_pinStepShown = false;
    m_pinAccepted = true;
    Q_EMIT changed();
}

void PhoneLoginPage::confirm()
{
    if (!m_pinStepShown)
        return;
    // Four characters are the least: "123" is rejected, "1234" passes. A PIN never typed has no
    // value and is rejected too, which is what makes the dereference in confirmLogin() valid.
    const bool accepted = m_pinInput.has_value() && m_pinInput->size() > 3;
    if (accepted != m_pinAccepted) {
        m_pinAccepted = accepted;
        Q_EMIT changed();
    }
    if (!m_pinAccepted || m_signingIn)
        return;
    confirmLogin();
}

QCoro::Task<> PhoneLoginPage::confirmLogin()
{
    const Flow flow = startFlow(SignInFlow);
    m_signingIn = true;
    Q_EMIT changed();
    const QString phone = getPhoneNumber().value_or(QString());

    const std::optional<RequestResult> login =
        co_await flow.request([this, &phone] { return ApiModel().phoneLogin(phone, *m_pinInput); });
    if (!login)
        co_return;
    // Clears m_signingIn first, as confirm() would otherwise refuse another try.
    auto fail = [&](const QString &key) {
        m_signingIn = false;
        Q_EMIT changed();
        showDialog(key);
        Q_EMIT flowFinished();
    };
    const auth::PhoneLoginAnswer read = auth::PhoneLoginAnswer::read(*login);
    if (read.kind == auth::PhoneLoginAnswer::NoToken)
        co_return fail(QStringLiteral("phone_login_wrong_pin"));
    if (read.kind != auth::PhoneLoginAnswer::Token)
        co_return fail(QStringLiteral("phone_login_unknown_error"));

    // The result is false for an ended flow as well as for a failed load, so the flow is tested
    // before the result; otherwise a closed screen would report an error.
    const bool done = co_await completeSignIn(m_app, flow, read.token, m_tabIndex);
    // Signed in (the main screen has taken the place of this one) or closed meanwhile: nothing is
    // left to do here.
    if (!flow)
        co_return;
    if (!done)
        co_return fail(QStringLiteral("phone_login_unknown_error"));
    m_signingIn = false;
    Q_EMIT changed();
    Q_EMIT flowFinished();
}

void PhoneLoginPage::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
