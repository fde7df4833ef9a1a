#include "screens/payment_screens/subscription_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/view_url.h"
#include "model/record_lists.h"
#include "screens/payment_screens/payment_answers.h"
#include "screens/payment_screens/plan_sheet.h"
#include "screens/payment_screens/return_to_course.h"
#include "services/qiro_restfulapi.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QTimer>

namespace qiro {

namespace {

// The chooser's rows, as the student reads them.
QVariantMap entryOf(PaymentChannel::Value channel, const subscription::ChannelLists &lists)
{
    QVariantMap entry{{QStringLiteral("channel"), int(channel)}};
    const auto set = [&](const char *logo, const char *titleKey, const char *literalTitle,
                         const char *subtitleKey) {
        entry.insert(QStringLiteral("logo"),
                     QStringLiteral("qrc:/assets/payment_image/") + QLatin1String(logo));
        entry.insert(QStringLiteral("titleKey"), QLatin1String(titleKey));
        entry.insert(QStringLiteral("literalTitle"), QLatin1String(literalTitle));
        entry.insert(QStringLiteral("subtitleKey"), QLatin1String(subtitleKey));
    };
    switch (channel) {
    case PaymentChannel::Free:
        set("no_money.png", "free_subscription", "", "free_subscription_msg");
        entry.insert(QStringLiteral("days"), lists.free.first().enrolmentDuration.value_or(0));
        break;
    case PaymentChannel::Sudani:
        set("sudani.jpg", "Spay_Sudani_title", "", "Spay_msg");
        break;
    case PaymentChannel::Zain:
        set("zain.png", "", "Zain", "zain_msg");
        break;
    case PaymentChannel::Mtn:
        set("mtn.png", "", "MTN", "MTN_sub_msg");
        break;
    case PaymentChannel::Mbok:
        set("mbok.png", "mbok", "", "mbok_msg");
        break;
    }
    return entry;
}

} // namespace

SubscriptionPage::SubscriptionPage(MyApp &app, int courseId, QString courseName, QJsonValue enrolmentMethods,
                                   QJsonValue userEnrolmentInfo)
    : m_app(app), m_courseId(courseId), m_courseName(std::move(courseName)),
      m_userEnrolmentInfo(std::move(userEnrolmentInfo))
{
    // The process-wide list keeps this course's methods after the panel closes.
    QList<EnrolmentListData> &methods = m_app.records().enrolmentMethodData;
    if (!EnrolmentListData::enrolmentData(methods, enrolmentMethods).ok())
        methods.clear();
    m_lists = subscription::ChannelLists::of(methods);
    QTimer::singleShot(0, this, [this] { getUserInfo(); });
}

SubscriptionPage::SubscriptionPage(MyApp &app, const Course &course)
    : SubscriptionPage(app, course->id, course->name, course->enrolmentMethods, course->userEnrolmentInfo)
{
}

SubscriptionPage::~SubscriptionPage() = default;

QUrl SubscriptionPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/SubscriptionPage.qml"));
}

QString SubscriptionPage::enrolmentType() const
{
    return subscription::runningEnrolment(m_userEnrolmentInfo).enrolmentType;
}

QString SubscriptionPage::enrolEndDate() const
{
    return subscription::runningEnrolment(m_userEnrolmentInfo).endDate;
}

QCoro::Task<> SubscriptionPage::getUserInfo()
{
    const Flow flow = startFlow(UserFlow);
    const std::optional<RawResponse> answer = co_await flow.request([] { return ApiModel().currentUser(); });
    if (!answer)
        co_return;
    const subscription::UserAnswer user = subscription::UserAnswer::read(*answer);
    m_user = user;
    if (!answer->failure)
        m_userResponse = answer->body;
    // Derived from a signed-in record only; another answer leaves the operator as it was.
    if (user.kind == subscription::UserAnswer::SignedIn)
        m_userOperator = subscription::operatorOfPhone(user.phone);
    decide();
    Q_EMIT flowFinished();
}

void SubscriptionPage::decide()
{
    if (!m_user)
        return;
    const subscription::ChooserBody chosen = subscription::chooserBody(
        subscription::standingOf(m_userEnrolmentInfo), *m_user, m_userOperator, m_lists);
    switch (chosen.kind) {
    case subscription::ChooserBody::Waiting:
        m_body = Body::Waiting;
        break;
    case subscription::ChooserBody::Failed:
        m_body = Body::Failed;
        break;
    case subscription::ChooserBody::PhoneNeeded:
        m_body = Body::PhoneNeeded;
        break;
    case subscription::ChooserBody::Methods:
        m_body = Body::Methods;
        break;
    case subscription::ChooserBody::AlreadySubscribed:
        m_body = Body::AlreadySubscribed;
        break;
    }
    m_titled = chosen.titled;
    m_entries.clear();
    for (PaymentChannel::Value channel : chosen.entries) {
        // A channel this build cannot take a payment through is not offered at all.
        if (channel == PaymentChannel::Free || PlanSheet::offered(channel))
            m_entries.append(entryOf(channel, m_lists));
    }
    Q_EMIT bodyChanged();
}

void SubscriptionPage::choose(int entry)
{
    if (isClosed() || m_body != Body::Methods || entry < 0 || entry >= m_entries.size())
        return;
    const auto channel =
        PaymentChannel::Value(m_entries.at(entry).toMap().value(QStringLiteral("channel")).toInt());
    if (channel == PaymentChannel::Free)
        openFreeEnrolmentDialog();
    else
        openPlanSheet(channel);
}

void SubscriptionPage::closePanel()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

void SubscriptionPage::openFreeEnrolmentDialog()
{
    Navigator *nav = navigator();
    if (!nav || m_lists.free.isEmpty())
        return;
    auto *dialog = new FreeEnrolmentDialog(*this, m_lists.free.first().enrolmentDuration.value_or(0));
    m_freeDialog = dialog;
    nav->push(dialog, QStringLiteral("free-enrolment"));
}

void SubscriptionPage::openPlanSheet(PaymentChannel::Value channel)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    PlanSheet *sheet = PlanSheet::make(m_app, channel, m_courseId, m_courseName, m_lists.of(channel),
                                       m_userResponse, m_titled);
    if (sheet)
        nav->push(sheet, QStringLiteral("plan-sheet"));
}

void SubscriptionPage::setEnrolling(bool enrolling)
{
    if (m_isEnrolling == enrolling)
        return;
    m_isEnrolling = enrolling;
    Q_EMIT enrollingChanged();
}

QCoro::Task<> SubscriptionPage::checkAndConfirmFreeEnrolment()
{
    if (m_isEnrolling || m_lists.free.isEmpty())
        co_return;
    setEnrolling(true);
    const int methodId = m_lists.free.first().enrolmentId.value_or(0);
    const Flow flow = startFlow(FreeFlow);
    const std::optional<RequestResult> answer = co_await flow.request(
        [this, methodId] { return ApiModel().courseFreeEnrolment(m_courseId, methodId); });
    if (!answer)
        co_return;
    setEnrolling(false);
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    const payment::FreeEnrolmentOutcome outcome = payment::freeEnrolmentOutcome(*answer);
    if (outcome == payment::FreeEnrolmentOutcome::TrialUsed) {
        // "ok" closes the message and the free-enrolment dialog; the panel stays.
        const QCoro::Task<QVariant> closing =
            nav->pushForResult(new DialogMessage({QStringLiteral("alert_free_subscription_used")},
                                                 RouteKind::Dialog, true, DialogMessage::Style::Alert),
                               QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
        const QVariant result = co_await closing;
        if (flow && DialogMessage::isOk(result) && m_freeDialog) {
            if (Navigator *current = navigator())
                current->close(m_freeDialog);
        }
        co_return;
    }
    if (outcome == payment::FreeEnrolmentOutcome::Enrolled) {
        auto *message =
            new DialogMessage({QStringLiteral("subscribed_successfully_msg")}, RouteKind::BackProofDialog);
        message->keepOpenOnOk();
        connect(message, &DialogMessage::okPressed, this, [this] { loadCourseForFreeEnrolment(); });
        nav->push(message, QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
        co_return;
    }
    // No answer, or an answer that is neither: the progress bar stops and the student is told.
    // A student the service does not know as signed in is asked to sign in.
    const bool signedOut = outcome == payment::FreeEnrolmentOutcome::SignedOut;
    nav->push(DialogMessage::message(signedOut ? QStringLiteral("subscription_sign_in_first")
                                               : QStringLiteral("connection_error_msg1")),
              QStringLiteral("dialog-message"));
    Q_EMIT flowFinished();
}

QCoro::Task<> SubscriptionPage::loadCourseForFreeEnrolment()
{
    Navigator *nav = navigator();
    if (m_returning || !nav)
        co_return;
    m_returning = true;
    auto *progress = new ProgressDialog(RouteKind::BackProofDialog);
    QPointer<ProgressDialog> shown = progress;
    nav->push(progress, QStringLiteral("progress"));
    const Flow flow = startFlow(ReturnFlow);
    const return_to_course::Outcome outcome =
        co_await return_to_course::run(m_app, flow, m_courseId, return_to_course::Down::ToCourseScreen);
    // Done: this panel is closed and gone with the others. Abandoned: it was closed first.
    if (outcome != return_to_course::Outcome::Failed)
        co_return;
    m_returning = false;
    if (shown)
        shown->fail();
    Q_EMIT flowFinished();
}

FreeEnrolmentDialog::FreeEnrolmentDialog(SubscriptionPage &chooser, int days)
    : m_chooser(&chooser), m_days(days)
{
    connect(&chooser, &SubscriptionPage::enrollingChanged, this, &FreeEnrolmentDialog::enrollingChanged);
}

QUrl FreeEnrolmentDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/FreeEnrolmentDialog.qml"));
}

bool FreeEnrolmentDialog::enrolling() const
{
    return m_chooser && m_chooser->isEnrolling();
}

void FreeEnrolmentDialog::cancel()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

void FreeEnrolmentDialog::confirm()
{
    if (m_chooser && !isClosed())
        m_chooser->checkAndConfirmFreeEnrolment();
}

} // namespace qiro
