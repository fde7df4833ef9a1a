#include "screens/drawer_screens/my_subscription_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/view_url.h"
#include "model/user_response.h"
#include "screens/loading_screen.h"
#include "services/qiro_restfulapi.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QVariantMap>
#include <array>

namespace qiro {

namespace {

// The cancellation request of a cancellable channel.
QCoro::Task<RequestResult> sendCancellation(const QString &type, int courseId, int enrolmentId,
                                            const QString &phone)
{
    // The last return takes every type that is neither spay nor zain, so callers must check
    // cancellable() first, as cancel() does.
    if (type == QLatin1String("spay"))
        return ApiModel().spayUnSubscribe(courseId, enrolmentId, phone);
    if (type == QLatin1String("zain"))
        return ApiModel().zainUnSubscribe(courseId, enrolmentId, phone);
    return ApiModel().courseMtnUnSubscribe(courseId, enrolmentId, phone);
}

} // namespace

MySubscriptionPage::MySubscriptionPage(MyApp &app, const RequestResult & /*courseResponse*/,
                                       const QJsonValue &userResponse, QString languageCode, QObject *parent)
    : Screen(parent), m_app(app), m_languageCode(std::move(languageCode))
{
    getUserEnrolmentData(userResponse);
    getData(userResponse);
}

QUrl MySubscriptionPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/MySubscriptionPage.qml"));
}

void MySubscriptionPage::getUserEnrolmentData(const QJsonValue &userResponse)
{
    QList<UserEnrolmentListData> all;
    // A list that cannot be read shows as no subscription at all, like an empty one.
    (void)UserEnrolmentListData::userEnrolmentData(all, UserResponse::read(userResponse).enrolments);
    m_enrolments.clear();
    for (const UserEnrolmentListData &enrolment : std::as_const(all)) {
        if (enrolment.status == 1)
            m_enrolments << enrolment;
    }
}

void MySubscriptionPage::getData(const QJsonValue &userResponse)
{
    const UserResponse user = UserResponse::read(userResponse);
    if (user.code == 401)
        return;
    m_fullName = user.fullName;
    m_phoneNumber = user.trimmedPhoneNumber();
}

QString MySubscriptionPage::channelPicture(const QString &enrolmentType)
{
    // Only the pictures the program carries: the type comes from the service and never makes a
    // path of its own.
    static const std::array<QLatin1String, 4> withPicture = {QLatin1String("mbok"), QLatin1String("mtn"),
                                                             QLatin1String("spay"), QLatin1String("zain")};
    // "mtn" gives qrc:/assets/payment_image/mtn.png, while an unlisted type, or "MTN" in capitals,
    // gives no_money.png.
    for (const QLatin1String &channel : withPicture) {
        if (enrolmentType == channel)
            return QStringLiteral("qrc:/assets/payment_image/") + channel + QStringLiteral(".png");
    }
    return QStringLiteral("qrc:/assets/payment_image/no_money.png");
}

// One card per entry of m_enrolments in the same order; leaving one out here would make the view's
// index point at another subscription.
QVariantList MySubscriptionPage::cards() const
{
    QVariantList cards;
    for (const UserEnrolmentListData &enrolment : m_enrolments) {
        const QString type = enrolment.enrolmentType.value_or(QString());
        cards << QVariantMap{{QStringLiteral("typeKey"), type},
                             {QStringLiteral("active"), enrolment.isEnrolled.value_or(false)},
                             {QStringLiteral("picture"), channelPicture(type)}};
    }
    return cards;
}

void MySubscriptionPage::unsubscribe(int card)
{
    Navigator *nav = navigator();
    if (!nav || card < 0 || card >= m_enrolments.size())
        return;
    // The cancellation names the number; without one the operator cannot tell whose it is.
    if (!m_phoneNumber) {
        nav->push(DialogMessage::message(QStringLiteral("my_subscription_phone_needed")),
                  QStringLiteral("dialog-message"));
        return;
    }
    auto *confirmation = new UnsubscribeConfirmDialog;
    // The page is the receiver, so the connection ends with it. The index is captured now and
    // checked again in cancel().
    connect(confirmation, &UnsubscribeConfirmDialog::yesPressed, this, [this, card] { cancel(card); });
    nav->push(confirmation, QStringLiteral("unsubscribe-confirm"));
}

void MySubscriptionPage::closePage()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

QCoro::Task<> MySubscriptionPage::cancel(int card)
{
    Navigator *nav = navigator();
    // One cancellation at a time: the waiting dialog can be clicked away, which uncovers "yes".
    if (m_cancelling || !nav || card < 0 || card >= m_enrolments.size())
        co_return;
    // Set before the first suspension, so a second "yes" returns at the check above. Only
    // showError() clears it; after showResult() it stays set, as the page is about to be replaced.
    m_cancelling = true;
    m_waiting = new ProgressDialog(RouteKind::Dialog);
    nav->push(m_waiting, QStringLiteral("progress"));

    // A copy in the coroutine frame, so the wait below does not depend on the list keeping its
    // elements.
    const UserEnrolmentListData enrolment = m_enrolments.at(card);
    const QString type = enrolment.enrolmentType.value_or(QString());
    if (!unsubscribe::cancellable(type)) {
        // A free or mBok subscription simply runs out; there is no request for it.
        showError(QStringLiteral("my_subscription_cannot_cancel"));
        co_return;
    }
    // The request needs both ids. Without them nothing is sent, and judge() only supplies the
    // error text that fits the channel.
    if (!enrolment.courseId || !enrolment.enrolmentId) {
        showError(unsubscribe::judge(type, RequestResult::absent()).textKey);
        co_return;
    }

    const Flow flow = startFlow();
    const int courseId = *enrolment.courseId;
    const int enrolmentId = *enrolment.enrolmentId;
    const QString phone = *m_phoneNumber;
    // The references captured here point to locals of this coroutine, which live on in its frame
    // while it is suspended.
    const std::optional<RequestResult> answer = co_await flow.request([&type, courseId, enrolmentId, &phone] {
        return sendCancellation(type, courseId, enrolmentId, phone);
    });
    if (!answer)
        co_return;
    const unsubscribe::Judgement judgement = unsubscribe::judge(type, *answer);
    // NoSubscription goes to showResult() as well, since a reload is then due just as after a
    // cancellation.
    if (judgement.verdict == unsubscribe::Verdict::Failed)
        showError(judgement.textKey);
    else
        showResult(judgement.textKey);
}

void MySubscriptionPage::closeWaitingDialog()
{
    // By identity: the student may have clicked it away, and what is on top is then the
    // confirmation, which must stay.
    if (m_waiting && m_waiting->isOnStack()) {
        if (Navigator *nav = navigator())
            nav->close(m_waiting);
    }
    // The reference is dropped whether the dialog was closed here or had already gone.
    m_waiting.clear();
}

void MySubscriptionPage::showError(const QString &textKey)
{
    closeWaitingDialog();
    // Released before the message is shown, so that the confirmation still lying underneath can be
    // used to try again.
    m_cancelling = false;
    if (Navigator *nav = navigator())
        nav->push(DialogMessage::message(textKey), QStringLiteral("dialog-message"));
    Q_EMIT cancellationFinished();
}

void MySubscriptionPage::showResult(const QString &textKey)
{
    closeWaitingDialog();
    Navigator *nav = navigator();
    if (!nav)
        return;
    // The subscription has changed on the service: the only way on is the reload.
    auto *dialog = new DialogMessage({textKey}, RouteKind::BackProofDialog);
    // OK does not close the dialog by itself; reload() removes it together with the other screens.
    dialog->keepOpenOnOk();
    connect(dialog, &DialogMessage::okPressed, this, &MySubscriptionPage::reload);
    nav->push(dialog, QStringLiteral("dialog-message"));
    Q_EMIT cancellationFinished();
}

void MySubscriptionPage::reload()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    // Taken into a local because m_app belongs to the page, which may be gone when the loading
    // screen is made below.
    MyApp &app = m_app;
    // Closing the screens above the first one closes this one too: nothing of it is touched
    // afterwards. A loading screen first reloads as it is uncovered; a main screen from a
    // sign-in during this run gives way to a fresh loading screen, which loads everything again.
    nav->popUntilFirst();
    if (!qobject_cast<LoadingScreen *>(nav->at(0)))
        nav->pushAndRemoveAll(new LoadingScreen(app), QStringLiteral("loading"));
}

QUrl UnsubscribeConfirmDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/UnsubscribeConfirmDialog.qml"));
}

// Only reports the choice and stays open: the waiting dialog is pushed over it, and after a
// failure "yes" can be pressed again.
void UnsubscribeConfirmDialog::yes()
{
    Q_EMIT yesPressed();
}

// Closes without a signal, so nothing is sent.
void UnsubscribeConfirmDialog::no()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
