#include "screens/payment_screens/mtn_payment_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/view_url.h"
#include "platform/desktop_services.h"
#include "platform/link_stream.h"
#include "platform/window_control.h"
#include "screens/payment_screens/return_to_course.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QTimer>

namespace qiro {

namespace mtn {

QCoro::Task<std::optional<RequestResult>> courseInitPayment(Flow flow, int courseId, int enrolmentId)
{
    std::optional<RequestResult> answer = co_await flow.request(
        [courseId, enrolmentId] { return ApiModel().courseMtnInitPayment(courseId, enrolmentId); });
    if (!answer)
        co_return std::nullopt;
    const payment::MtnStart start = payment::MtnStart::read(*answer);
    if (start.kind == payment::MtnStart::Ready)
        saveMtnRequestId(start.requestId);
    co_return answer;
}

QUrl landingPage(const QString &requestId)
{
    return QUrl(QStringLiteral("https://") + kMtnLandingHost() + QStringLiteral("/LandingPage/?id=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(requestId)),
                QUrl::StrictMode);
}

QString successLink()
{
    return QStringLiteral("qiro://") + kUrlSchemeAuthority() + QStringLiteral("/mtn-subscription-success");
}

} // namespace mtn

MtnServicePage::MtnServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                               QJsonValue userResponse)
    : PlanSheet(app, PaymentChannel::Mtn, courseId, std::move(courseName), std::move(plans),
                std::move(userResponse))
{
}

void MtnServicePage::open(const ChosenPlan &plan)
{
    if (Navigator *nav = navigator())
        nav->push(new MtnPaymentPage(m_app, plan), QStringLiteral("mtn-payment"));
}

MtnPaymentPage::MtnPaymentPage(MyApp &app, const ChosenPlan &plan)
    : m_app(app), m_plan(plan), m_ownNumber(payment::signedInPhone(plan.userResponse).value_or(QString())),
      m_phoneNumber(m_ownNumber)
{
    listenForLinks();
    connect(this, &Screen::closed, this, [this] { stopListening(); });
    QTimer::singleShot(0, this, [this] { start(); });
}

MtnPaymentPage::~MtnPaymentPage()
{
    stopListening();
}

QUrl MtnPaymentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/MtnPaymentPage.qml"));
}

QString MtnPaymentPage::planLength() const
{
    const std::optional<payment::CardLines> lines = payment::cardLines(PaymentChannel::Mtn, m_plan);
    return lines ? lines->length : QString();
}

QString MtnPaymentPage::planPrice() const
{
    const std::optional<payment::CardLines> lines = payment::cardLines(PaymentChannel::Mtn, m_plan);
    return lines ? lines->price : QString();
}

QString MtnPaymentPage::notice() const
{
    const std::optional<payment::CardLines> lines = payment::cardLines(PaymentChannel::Mtn, m_plan);
    return lines ? lines->notice : QString();
}

void MtnPaymentPage::setPhoneNumber(const QString &phone)
{
    // A signed-in student pays from the account's own number.
    if (!m_ownNumber.isEmpty() || phone == m_phoneNumber)
        return;
    m_phoneNumber = phone;
    Q_EMIT phoneNumberChanged();
}

void MtnPaymentPage::setBody(Body body)
{
    if (m_body == body)
        return;
    m_body = body;
    Q_EMIT bodyChanged();
}

void MtnPaymentPage::setValidating(bool validating)
{
    if (m_isValidating == validating)
        return;
    m_isValidating = validating;
    Q_EMIT isValidatingChanged();
}

void MtnPaymentPage::setReturning(bool returning)
{
    if (m_returning == returning)
        return;
    m_returning = returning;
    Q_EMIT returningChanged();
}

void MtnPaymentPage::listenForLinks()
{
    if (LinkStream *links = m_app.linkStream())
        m_links = connect(links, &LinkStream::linkReceived, this, &MtnPaymentPage::onProtocolUrlReceived);
}

void MtnPaymentPage::stopListening()
{
    disconnect(m_links);
    m_links = {};
}

QCoro::Task<> MtnPaymentPage::start()
{
    const Flow flow = startFlow(StartFlow);
    const std::optional<RequestResult> answer =
        co_await mtn::courseInitPayment(flow, m_plan.courseId, m_plan.enrolmentId);
    if (!answer || !flow)
        co_return;
    const payment::MtnStart read = payment::MtnStart::read(*answer);
    if (read.kind == payment::MtnStart::Ready) {
        setBody(Body::Ready);
    } else if (read.kind == payment::MtnStart::WrongSim) {
        setBody(Body::WrongSim);
    } else if (read.kind == payment::MtnStart::AlreadySubscribed) {
        setBody(Body::AlreadySubscribed);
        // "ok" may be pressed again if the way back fails; the dialog stays until then.
        auto *message = new DialogMessage({QStringLiteral("mtn_already_subscribe_msg")});
        message->keepOpenOnOk();
        connect(message, &DialogMessage::okPressed, this, [this] { returnToCourse(false); });
        if (Navigator *nav = navigator())
            nav->push(message, QStringLiteral("dialog-message"));
    } else {
        setBody(Body::Refused);
    }
    Q_EMIT flowFinished();
}

void MtnPaymentPage::confirm()
{
    if (isClosed() || m_body != Body::Ready || m_isValidating || m_returning)
        return;
    courseValidatePayment(m_plan.courseId, m_plan.enrolmentId);
}

QCoro::Task<> MtnPaymentPage::courseValidatePayment(int courseId, int enrolmentId)
{
    if (m_isValidating)
        co_return;
    const QString phone = ValidatePhone::transformMtnPhone(m_phoneNumber).value_or(QString());
    if (phone.isEmpty()) {
        // Nothing the service could take: it is not asked.
        if (Navigator *nav = navigator())
            nav->push(DialogMessage::message(QStringLiteral("mtn_wrong_phone_number")),
                      QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
        co_return;
    }
    if (m_ownNumber.isEmpty() && phone != m_phoneNumber) {
        m_phoneNumber = phone;
        Q_EMIT phoneNumberChanged();
    }
    setValidating(true);
    m_requestId = getMtnRequestId().value_or(QString());
    const QString requestId = m_requestId;
    const Flow flow = startFlow(ValidateFlow);
    const std::optional<RequestResult> answer =
        co_await flow.request([courseId, enrolmentId, &phone, &requestId] {
            return ApiModel().courseMtnValidatePayment(courseId, enrolmentId, phone, requestId);
        });
    if (!answer)
        co_return;
    setValidating(false);
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    const payment::MtnValidation validation = payment::MtnValidation::read(*answer);
    if (validation.kind == payment::MtnValidation::Paid) {
        // Both live in the protected store; from here on the student is signed in with it.
        saveMtnAuthToken(validation.token);
        const QString stored = getMtnAuthToken().value_or(QString());
        saveAuthToken(stored);
        authToken() = stored;
        auto *dialog = new MtnContinueDialog(*this);
        m_continueDialog = dialog;
        nav->push(dialog, QStringLiteral("mtn-continue"));
    } else if (validation.kind == payment::MtnValidation::WrongNumber) {
        nav->push(DialogMessage::message(QStringLiteral("mtn_wrong_phone_number")),
                  QStringLiteral("dialog-message"));
    } else {
        // Another refusal, an answer the flow cannot read, or none at all: the student may try again.
        nav->push(DialogMessage::message(QStringLiteral("mtn_something_went_wrong")),
                  QStringLiteral("dialog-message"));
    }
    Q_EMIT flowFinished();
}

void MtnPaymentPage::openLandingPage()
{
    if (isClosed() || m_returning)
        return;
    // Nothing took the page: the window stays, and so does the dialog.
    if (!DesktopServices::instance().openUrl(mtn::landingPage(m_requestId)))
        return;
    if (m_continueDialog)
        m_continueDialog->setHandedOver();
    // The window only steps aside: the page's success link comes back to this screen.
    WindowControl::instance().minimise();
}

void MtnPaymentPage::onProtocolUrlReceived(const QString &url)
{
    if (isClosed() || url != mtn::successLink())
        return;
    WindowControl::instance().restoreAndRaise();
    returnToCourse(true);
}

QCoro::Task<> MtnPaymentPage::returnToCourse(bool withProgress)
{
    Navigator *nav = navigator();
    if (m_returning || !nav)
        co_return;
    setReturning(true);
    QPointer<ProgressDialog> shown;
    if (withProgress) {
        auto *progress = new ProgressDialog(RouteKind::BackProofDialog);
        shown = progress;
        nav->push(progress, QStringLiteral("progress"));
    }
    const Flow flow = startFlow(ReturnFlow);
    const return_to_course::Outcome outcome =
        co_await return_to_course::run(m_app, flow, m_plan.courseId, return_to_course::Down::ToMainScreen);
    // Done: this screen is closed and gone with the others. Abandoned: it was closed first.
    if (outcome != return_to_course::Outcome::Failed)
        co_return;
    setReturning(false);
    if (shown) {
        // Closing the failure uncovers the continue dialog; the link tries again.
        shown->fail();
    } else if (Navigator *current = navigator()) {
        current->push(DialogMessage::message(QStringLiteral("mtn_something_went_wrong")),
                      QStringLiteral("dialog-message"));
    }
    Q_EMIT flowFinished();
}

void MtnPaymentPage::leave()
{
    Navigator *nav = navigator();
    if (!nav || isClosed())
        return;
    // This screen and the plan sheet beneath it, back to the chooser.
    Screen *below = nullptr;
    for (int index = 1; index < nav->depth(); ++index) {
        if (nav->at(index) == this)
            below = nav->at(index - 1);
    }
    nav->close(this);
    if (qobject_cast<PlanSheet *>(below))
        nav->close(below);
}

void MtnPaymentPage::closePage()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

MtnContinueDialog::MtnContinueDialog(MtnPaymentPage &page) : m_page(&page) {}

QUrl MtnContinueDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/MtnContinueDialog.qml"));
}

void MtnContinueDialog::setHandedOver()
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    Q_EMIT handedOverChanged();
}

void MtnContinueDialog::proceed()
{
    if (m_page && !isClosed())
        m_page->openLandingPage();
}

void MtnContinueDialog::dismiss()
{
    if (!m_handedOver)
        return;
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
