#include "screens/payment_screens/mbok_payment_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/view_url.h"
#include "model/user_response.h"
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"
#include "screens/payment_screens/payment_answers.h"
#include "screens/payment_screens/return_to_course.h"
#include "services/qiro_restfulapi.h"
#include "widgets/dialog_message.h"

#include <QTimer>

namespace qiro {

namespace {

// The tab a sign-in started here returns to: the wallet, where the balance is charged.
constexpr int kWalletTab = 1;

} // namespace

MbokServicePage::MbokServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                                 QJsonValue userResponse)
    : PlanSheet(app, PaymentChannel::Mbok, courseId, std::move(courseName), std::move(plans),
                std::move(userResponse))
{
}

void MbokServicePage::open(const ChosenPlan &plan)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    if (!payment::isSignedIn(plan.userResponse)) {
        nav->push(new SignInChoiceDialog(m_app, kWalletTab, QStringLiteral("mbok")),
                  QStringLiteral("mbok-account"));
        return;
    }
    nav->push(new MbokPaymentPage(m_app, plan.courseId, plan.courseName, plan.enrolmentId, plan.duration,
                                  plan.cost),
              QStringLiteral("mbok-payment"));
}

MbokPaymentPage::MbokPaymentPage(MyApp &app, int courseId, QString courseName, int enrolmentId,
                                 int enrolmentDuration, int enrolmentCost)
    : m_app(app), m_courseId(courseId), m_courseName(std::move(courseName)), m_enrolmentId(enrolmentId),
      m_enrolmentDuration(enrolmentDuration), m_enrolmentCost(enrolmentCost)
{
    QTimer::singleShot(0, this, [this] { getUserInfo(); });
}

QUrl MbokPaymentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/MbokPaymentPage.qml"));
}

QVariantList MbokPaymentPage::summary() const
{
    const auto row = [](const char *labelKey, const QString &value, const char *unitKey = "") {
        return QVariantMap{{QStringLiteral("labelKey"), QLatin1String(labelKey)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("unitKey"), QLatin1String(unitKey)}};
    };
    return {row("mbok_subscription_Subscriber", m_userFullName.value_or(QString())),
            row("mbok_subscription_email", m_userEmail.value_or(QString())),
            row("mbok_subscription_phone", m_userPhoneNumber.value_or(QString())),
            row("mbok_subscription_course", m_courseName),
            row("mbok_subscription_Duration", QString::number(m_enrolmentDuration), "mbok_subscription_day"),
            row("mbok_subscription_Cost", QString::number(m_enrolmentCost), "mbok_subscription_currency")};
}

QCoro::Task<> MbokPaymentPage::getUserInfo()
{
    const Flow flow = startFlow(UserFlow);
    const std::optional<RequestResult> answer = co_await flow.request([] { return ApiModel().auth(); });
    if (!answer)
        co_return;
    const UserResponse user = answer->isJson() ? UserResponse::read(answer->json()) : UserResponse();
    if (!user.hasRecord) {
        m_status = LoadStatus::Failed;
    } else {
        m_userFullName = user.fullName;
        m_userEmail = user.email;
        m_userPhoneNumber = user.phoneNumber;
        m_status = LoadStatus::Loaded;
    }
    Q_EMIT statusChanged();
    Q_EMIT flowFinished();
}

void MbokPaymentPage::subscribe()
{
    if (isClosed() || m_isSubscribing || m_status != LoadStatus::Loaded)
        return;
    courseInitSubscription(m_courseId, m_enrolmentId);
}

void MbokPaymentPage::closePage()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

void MbokPaymentPage::setSubscribing(bool subscribing)
{
    if (m_isSubscribing == subscribing)
        return;
    m_isSubscribing = subscribing;
    Q_EMIT subscribingChanged();
}

QCoro::Task<> MbokPaymentPage::courseInitSubscription(int courseId, int enrolmentId)
{
    if (m_isSubscribing)
        co_return;
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    // The wallet is found by the account's phone number; without one nothing can be paid.
    const QString phone = m_userPhoneNumber.value_or(QString());
    if (phone.isEmpty()) {
        nav->push(DialogMessage::message(QStringLiteral("subscription_phone_needed")),
                  QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
        co_return;
    }
    setSubscribing(true);
    const Flow flow = startFlow(SubscribeFlow);
    const std::optional<RequestResult> answer = co_await flow.request([courseId, enrolmentId, &phone] {
        return ApiModel().courseMbokConfirmSubscription(courseId, enrolmentId, phone);
    });
    if (!answer)
        co_return;
    setSubscribing(false);
    nav = navigator();
    if (!nav)
        co_return;
    const payment::MbokOutcome outcome = payment::mbokOutcome(*answer);
    if (outcome == payment::MbokOutcome::Subscribed) {
        const QCoro::Task<QVariant> closing =
            nav->pushForResult(new DialogMessage({QStringLiteral("mbok_subscribe_successfully_msg")},
                                                 RouteKind::BackProofDialog),
                               QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
        const QVariant result = co_await closing;
        if (flow && DialogMessage::isOk(result))
            returnToMainScreen();
        co_return;
    }
    if (outcome == payment::MbokOutcome::ServerError) {
        nav->push(DialogMessage::message(QStringLiteral("mbok_unknown_error")),
                  QStringLiteral("dialog-message"));
    } else {
        // Too little balance, another refusal, or an answer the flow cannot read: the student
        // may try again, for instance after charging the wallet.
        const bool noBalance = outcome == payment::MbokOutcome::NoBalance;
        nav->push(new DialogMessage(
                      {noBalance ? QStringLiteral("mbok_no_balance") : QStringLiteral("mbok_unknown_error")},
                      RouteKind::BackProofDialog),
                  QStringLiteral("dialog-message"));
    }
    Q_EMIT flowFinished();
}

void MbokPaymentPage::returnToMainScreen()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    // The main screen the student came from, found by what it is: the first screen of the
    // program may be the loading screen or the introduction, which would start over.
    nav->popUntil(return_to_course::stopAt(*nav, return_to_course::Down::ToMainScreen, m_courseId));
}

} // namespace qiro
