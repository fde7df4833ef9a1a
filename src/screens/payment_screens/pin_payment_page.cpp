#include "screens/payment_screens/pin_payment_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/auth_screens/auth_answers.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

namespace qiro {

PinPaymentPage::PinPaymentPage(MyApp &app, PaymentChannel::Value channel, QString keyPrefix,
                               const ChosenPlan &plan)
    : m_app(app), m_channel(channel), m_keyPrefix(std::move(keyPrefix)), m_plan(plan),
      m_lines(payment::cardLines(channel, plan).value_or(payment::CardLines{})),
      m_ownNumber(payment::signedInPhone(plan.userResponse).value_or(QString())), m_phoneNumber(m_ownNumber)
{
}

QString PinPaymentPage::logo() const
{
    const std::optional<payment::SheetTexts> texts = payment::sheetTexts(m_channel);
    return texts ? texts->logo : QString();
}

void PinPaymentPage::setPhoneNumber(const QString &number)
{
    // A signed-in student pays with the account's own number.
    if (!m_ownNumber.isEmpty() || m_phoneNumber == number)
        return;
    m_phoneNumber = number;
    Q_EMIT phoneNumberChanged();
}

void PinPaymentPage::setPin(const QString &pin)
{
    if (m_pin == pin)
        return;
    m_pin = pin;
    Q_EMIT pinChanged();
}

QString PinPaymentPage::key(const char *name) const
{
    return m_keyPrefix + QLatin1Char('_') + QLatin1String(name);
}

void PinPaymentPage::subscribe()
{
    // Only from the phone step: while the start runs the button is gone, and a second click
    // sends nothing.
    if (isClosed() || !m_showPhoneStep)
        return;
    if (!isValidNumber(m_phoneNumber)) {
        if (Navigator *nav = navigator())
            nav->push(new DialogMessage({key("error_phone")}, RouteKind::Dialog, false),
                      QStringLiteral("dialog-message"));
        return;
    }
    courseInitPayment(m_plan.courseId, m_plan.enrolmentId, m_phoneNumber);
}

void PinPaymentPage::confirm()
{
    if (isClosed() || !m_showPinStep || m_isConfirming || m_returning)
        return;
    courseConfirmPayment(m_plan.courseId, m_plan.enrolmentId);
}

void PinPaymentPage::closePage()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

void PinPaymentPage::showPhone()
{
    m_showPhoneStep = true;
    m_showPinStep = false;
    m_showProgress = false;
    Q_EMIT stepChanged();
}

void PinPaymentPage::showSending()
{
    m_showPhoneStep = false;
    m_showPinStep = false;
    m_showProgress = true;
    Q_EMIT stepChanged();
}

void PinPaymentPage::showPin(bool confirmsPayment)
{
    m_showPhoneStep = false;
    m_showPinStep = true;
    m_showProgress = false;
    m_pinConfirmsPayment = confirmsPayment;
    Q_EMIT stepChanged();
}

void PinPaymentPage::setConfirming(bool confirming)
{
    if (m_isConfirming == confirming)
        return;
    m_isConfirming = confirming;
    Q_EMIT stepChanged();
}

void PinPaymentPage::showMessage(const QString &textKey)
{
    if (Navigator *nav = navigator())
        nav->push(DialogMessage::message(textKey), QStringLiteral("dialog-message"));
}

void PinPaymentPage::showResult(const QString &textKey, RouteKind kind, bool withProgress,
                                std::function<void()> onFailed)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *dialog = new DialogMessage({textKey}, kind);
    dialog->keepOpenOnOk();
    connect(dialog, &DialogMessage::okPressed, this,
            [this, withProgress, onFailed = std::move(onFailed)] { runResult(withProgress, onFailed); });
    nav->push(dialog, QStringLiteral("dialog-message"));
}

QCoro::Task<> PinPaymentPage::runResult(bool withProgress, std::function<void()> onFailed)
{
    const Return outcome = co_await returnToCourse(withProgress, return_to_course::Down::ToMainScreen);
    if (outcome != Return::Failed)
        co_return;
    if (onFailed)
        onFailed();
    showMessage(key("unknown_error"));
    Q_EMIT flowFinished();
}

QCoro::Task<PinPaymentPage::Return> PinPaymentPage::returnToCourse(bool withProgress,
                                                                   return_to_course::Down down)
{
    if (m_returning || isClosed())
        co_return Return::Busy;
    m_returning = true;
    QPointer<ProgressDialog> progress;
    if (withProgress) {
        progress = new ProgressDialog(RouteKind::Dialog);
        if (Navigator *nav = navigator())
            nav->push(progress, QStringLiteral("progress"));
    }
    const Flow flow = startFlow(ReturnFlow);
    const return_to_course::Outcome outcome =
        co_await return_to_course::run(m_app, flow, m_plan.courseId, down);
    // Done: this screen is closed with the others. Abandoned: it was closed first.
    if (outcome != return_to_course::Outcome::Failed)
        co_return Return::Closing;
    m_returning = false;
    // With a progress dialog, the failure shows there; closing it uncovers the result, whose
    // "ok" tries again. One the student dismissed already shows nothing.
    if (!progress)
        co_return Return::Failed;
    progress->fail();
    co_return Return::FailureShown;
}

QCoro::Task<> PinPaymentPage::signIn(Flow flow, const QString &phone)
{
    const QString code = pin();
    const std::optional<RequestResult> answer =
        co_await flow.request([&phone, &code] { return ApiModel().phoneLogin(phone, code); });
    if (!answer)
        co_return;
    const auth::PhoneLoginAnswer login = auth::PhoneLoginAnswer::read(*answer);
    if (login.kind != auth::PhoneLoginAnswer::Token) {
        setConfirming(false);
        // An answer without a token refuses the PIN; no answer at all says nothing of it.
        showMessage(key(answer->isJson() ? "wrong_pin" : "unknown_error"));
        Q_EMIT flowFinished();
        co_return;
    }
    saveAuthToken(login.token);
    const Return outcome = co_await returnToCourse(false, return_to_course::Down::ToCourseScreen);
    if (outcome == Return::Closing)
        co_return;
    setConfirming(false);
    if (outcome == Return::Failed)
        showMessage(key("unknown_error"));
    Q_EMIT flowFinished();
}

} // namespace qiro
