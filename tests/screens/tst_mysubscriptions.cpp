/*
 * Exercises the student's subscription list and its cancellations against a scripted service:
 * which enrolments become cards, what each channel's answer leads to, and how the screens are
 * rebuilt after a success. The account record and the expected request path are derived from the
 * same course id, so a test names a subscription once. open() makes the page through the
 * registered routes, which init() has to set up first, and cancelCard() takes a card through the
 * confirmation to its outcome. Results are read from the navigator's stack, the page's state and
 * the recorded cancellations.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/routes.h"
#include "screens/drawer_screens/my_subscription_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/screen_routes.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using namespace qiro;
using namespace qiro::test;

namespace {

// Already in the 249 form, so the same text is expected on the page and in the cancellation's
// query.
const QString kPhone = QStringLiteral("249912345678");

// The enrolment id is made from the course id, 135 giving 1352, so a test can tell which of the
// two numbers landed where in the path. cancelPath() repeats the formula and has to change with
// it.
QJsonObject enrolment(const QString &type, int courseId, int status, bool enrolled = true)
{
    return {{"enrolmentType", type},
            {"isEnrolled", enrolled},
            {"courseId", courseId},
            {"enrolmentId", courseId * 10 + 2},
            {"status", status}};
}

QJsonObject userWith(const QJsonArray &enrolments, const QJsonValue &name = QStringLiteral("Amna Osman"),
                     const QJsonValue &phone = kPhone)
{
    QJsonObject data{{"userEmail", "amna@qiro.test"},
                     {"mBok_balance", 2500},
                     {"userEnrolment", QJsonObject{{"data", enrolments}}}};
    // An undefined value leaves the key out, while a null value is written as null. The two are
    // different answers of the service, and anAccountWithoutPhone() needs both.
    if (!name.isUndefined())
        data.insert("userFullName", name);
    if (!phone.isUndefined())
        data.insert("userPhoneNumber", phone);
    return {{"code", 200}, {"userInfo", QJsonObject{{"data", data}}}};
}

// The path names the channel by the type, except that spay goes out as sudani: course 136 of type
// spay gives /api/course/136/Subscription/1362/sudani/un-subscribe. The result includes /api, so
// callers cut four characters off before they script an answer for it.
QString cancelPath(const QString &type, int courseId)
{
    const QString channel = type == QLatin1String("spay") ? QStringLiteral("sudani") : type;
    return QStringLiteral("/api/course/%1/Subscription/%2/%3/un-subscribe")
        .arg(courseId)
        .arg(courseId * 10 + 2)
        .arg(channel);
}

// Both codes are text, as the channel's check expects; a number in resultCode is a case of its own
// in the table below.
QJsonObject mtnAnswer(const QString &resultCode, const QString &errorCode)
{
    return {{"SBody", QJsonObject{{"ns2RemoveUserDistributionListResponse",
                                   QJsonObject{{"resultCode", resultCode}, {"errorCode", errorCode}}}}}};
}

} // namespace

// The student's running subscriptions and their cancellation, as the student meets them.
class TestMySubscriptions : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // Picks requests by the end of their path, whatever the channel or course, so an empty list
    // means that no cancellation at all was sent.
    [[nodiscard]] QList<RecordedRequest> cancellations() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.path.endsWith(QLatin1String("/un-subscribe")))
                found << request;
        }
        return found;
    }

    // The screen as the account tab opens it, over a first screen.
    MySubscriptionPage *open(const QJsonObject &user)
    {
        // A screen is put underneath only if the stack is empty. theResultReloadsEverything()
        // builds its own stack beforehand, and an extra screen would spoil its depth.
        if (nav().depth() == 0)
            nav().push(new PlainScreen, QStringLiteral("first"));
        auto *page = qobject_cast<MySubscriptionPage *>(
            m_app->routes().make(*m_app, SubscriptionsRoute{RequestResult::fromJson(courseListAnswer(2)),
                                                            user, QStringLiteral("en")}));
        // A page of the wrong type or none at all is not pushed; the caller gets null and has to
        // check it.
        if (page)
            nav().push(page, QStringLiteral("my-subscription"));
        return page;
    }

    [[nodiscard]] bool waitingDialogOpen() const
    {
        // Searches the whole stack, not just the top, because a waiting dialog left behind would
        // lie hidden beneath the result.
        for (int index = 0; index < m_app->navigator()->depth(); ++index) {
            if (qobject_cast<ProgressDialog *>(m_app->navigator()->at(index)))
                return true;
        }
        return false;
    }

    // "Yes" on the confirmation of the card; true once the outcome shows.
    bool cancelCard(MySubscriptionPage *page, int card)
    {
        page->unsubscribe(card);
        auto *confirmation = qobject_cast<UnsubscribeConfirmDialog *>(nav().top());
        // Without a confirmation there is nothing to say yes to. That happens for an account
        // without a phone number, where unsubscribe() shows a message instead.
        if (!confirmation)
            return false;
        // Has to exist before yes(): a subscription that needs no request may finish inside that
        // call.
        QSignalSpy finished(page, &MySubscriptionPage::cancellationFinished);
        confirmation->yes();
        // A signal already caught is looked at first, since wait() only notices new ones and would
        // sit out its five seconds and then report a failure.
        return !finished.isEmpty() || finished.wait(5000);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        // open() asks these routes for the page, so they have to be registered before the first
        // call.
        registerScreenRoutes(m_app->routes());
    }
    void cleanup() { m_fixture.reset(); }

    // Only running subscriptions show, in the service's order, each with its channel and
    // whether it is paid up; a lapsed renewal still shows (and can still be cancelled).
    void theCardsAreTheRunningSubscriptions()
    {
        // Status decides whether a card shows: mtn with 0 and zain 140 with 2 drop out, which
        // leaves four of six. The enrolled flag decides only whether the card is active, so zain
        // 139, not enrolled but with status 1, stays as an inactive card.
        MySubscriptionPage *page = open(userWith({enrolment("zain", 135, 1), enrolment("mtn", 134, 0),
                                                  enrolment("spay", 136, 1), enrolment("zain", 139, 1, false),
                                                  enrolment("zain", 140, 2), enrolment("free", 101, 1)}));
        QVERIFY(page);
        QCOMPARE(page->fullName(), QStringLiteral("Amna Osman"));
        QCOMPARE(page->phoneNumber(), kPhone);
        const QVariantList cards = page->cards();
        QCOMPARE(cards.size(), 4);
        const QStringList types = {"zain", "spay", "zain", "free"};
        const QList<bool> active = {true, true, false, true};
        for (int i = 0; i < cards.size(); ++i) {
            const QVariantMap card = cards.at(i).toMap();
            QCOMPARE(card.value("typeKey").toString(), types.at(i));
            QCOMPARE(card.value("active").toBool(), active.at(i));
        }
        // The list behind the cards has the same order as the cards, so index 2 is course 139.
        // unsubscribe() takes such an index.
        QCOMPARE(page->shownEnrolments().at(2).courseId, 139);

        // The not-active card has its cancel button like any other.
        page->unsubscribe(2);
        QVERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
    }

    void theChannelPicture_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("picture");
        QTest::newRow("zain") << "zain"
                              << "qrc:/assets/payment_image/zain.png";
        QTest::newRow("spay") << "spay"
                              << "qrc:/assets/payment_image/spay.png";
        QTest::newRow("mtn") << "mtn"
                             << "qrc:/assets/payment_image/mtn.png";
        QTest::newRow("mbok") << "mbok"
                              << "qrc:/assets/payment_image/mbok.png";
        QTest::newRow("free has none") << "free"
                                       << "qrc:/assets/payment_image/no_money.png";
        // The type comes from the service and is matched against the known channels; text that
        // looks like a path may not find its way into the picture's address.
        QTest::newRow("a path is no channel") << "../images/logo"
                                              << "qrc:/assets/payment_image/no_money.png";
        QTest::newRow("empty") << ""
                               << "qrc:/assets/payment_image/no_money.png";
    }
    void theChannelPicture()
    {
        QFETCH(QString, type);
        QFETCH(QString, picture);
        MySubscriptionPage *page = open(userWith({enrolment(type, 135, 1)}));
        QVERIFY(page);
        // value(0) gives an empty value if there is no card, so a missing card fails the
        // comparison instead of reading past the end.
        QCOMPARE(page->cards().value(0).toMap().value("picture").toString(), picture);
    }

    void noRunningSubscriptionShowsNoCard_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::newRow("none") << userWith({});
        QTest::newRow("all ended") << userWith({enrolment("zain", 140, 2), enrolment("mtn", 134, 0)});
        // The account record lacks the whole userEnrolment member here, which has to read as an
        // empty list just like the first row.
        QTest::newRow("no list") << QJsonObject{{"code", 200},
                                                {"userInfo", QJsonObject{{"data", QJsonObject{}}}}};
    }
    void noRunningSubscriptionShowsNoCard()
    {
        QFETCH(QJsonObject, user);
        MySubscriptionPage *page = open(user);
        QVERIFY(page);
        QVERIFY(page->cards().isEmpty());
    }

    // Every answer of the three channels, and the answers that are no answer, as the student
    // sees them: the waiting dialog always goes; a success is a result whose only way on is
    // its "ok"; a failure leaves the confirmation for another try.
    void theChannelTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("text");
        // True for an answer after which the subscription is over: the dialog then resists the
        // back action. False for an error, whose dialog can be closed to try again.
        QTest::addColumn<bool>("result");

        // The parameter's type lets the rows pass plain brace lists, which turn into a QJsonObject
        // here.
        const auto json = [](const QJsonObject &body) { return FakeResponse::json(body); };
        QTest::newRow("sudani status true") << "spay" << json({{"status", true}, {"responseCode", 0}})
                                            << "spay_un_subscribe_successfully" << true;
        // 116 and 117 count as a success even though status is false.
        QTest::newRow("sudani 116") << "spay" << json({{"status", false}, {"responseCode", 116}})
                                    << "spay_un_subscribe_successfully" << true;
        QTest::newRow("sudani 117") << "spay" << json({{"status", false}, {"responseCode", 117}})
                                    << "spay_un_subscribe_successfully" << true;
        QTest::newRow("sudani other")
            << "spay" << json({{"status", false}, {"responseCode", 500}}) << "spay_unknown_error" << false;
        // An empty object has neither status nor code, and a missing code must not be taken for a
        // good one.
        QTest::newRow("sudani no members") << "spay" << json({}) << "spay_unknown_error" << false;
        QTest::newRow("zain success 0") << "zain" << json({{"success", true}, {"error_code", 0}})
                                        << "spay_un_subscribe_successfully" << true;
        // Code 111 counts as a success although the flag says false. The other way round, a true
        // flag needs code 0 beside it: with 5, or with no code at all, the next two rows end in an
        // error.
        QTest::newRow("zain 111") << "zain" << json({{"success", false}, {"error_code", 111}})
                                  << "spay_un_subscribe_successfully" << true;
        QTest::newRow("zain success with 5")
            << "zain" << json({{"success", true}, {"error_code", 5}}) << "spay_unknown_error" << false;
        QTest::newRow("zain success without a code")
            << "zain" << json({{"success", true}}) << "spay_unknown_error" << false;
        QTest::newRow("mtn 0") << "mtn" << json(mtnAnswer("0", "")) << "mtn_un_subscribe_successfully"
                               << true;
        QTest::newRow("mtn ERR-104") << "mtn" << json(mtnAnswer("1", "ERR-104"))
                                     << "mtn_un_subscribe_no_subscription" << true;
        QTest::newRow("mtn other") << "mtn" << json(mtnAnswer("1", "ERR-500")) << "mtn_unknown_error"
                                   << false;
        // The number 0 is not the text "0", so it is no success here, unlike the first mtn row.
        QTest::newRow("mtn code as a number")
            << "mtn"
            << json({{"SBody", QJsonObject{{"ns2RemoveUserDistributionListResponse",
                                            QJsonObject{{"resultCode", 0}}}}}})
            << "mtn_unknown_error" << false;
        QTest::newRow("sudani dropped") << "spay" << FakeResponse::dropped() << "spay_unknown_error" << false;
        QTest::newRow("zain dropped") << "zain" << FakeResponse::dropped() << "spay_unknown_error" << false;
        QTest::newRow("mtn dropped") << "mtn" << FakeResponse::dropped() << "mtn_unknown_error" << false;
        QTest::newRow("zain 401") << "zain"
                                  << FakeResponse::json(QJsonObject{{"message", "Unauthenticated."}}, 401)
                                  << "spay_unknown_error" << false;
        QTest::newRow("mtn 500") << "mtn" << FakeResponse::withStatus(500) << "mtn_unknown_error" << false;
        QTest::newRow("sudani not json")
            << "spay" << FakeResponse::raw("<html>502</html>", "text/html") << "spay_unknown_error" << false;
    }
    void theChannelTable()
    {
        QFETCH(QString, type);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, text);
        QFETCH(bool, result);

        // mid(4) takes off the leading /api, which the service's on() does without. For course 135
        // and type zain this leaves /course/135/Subscription/1352/zain/un-subscribe.
        m_service->on("POST", cancelPath(type, 135).mid(4), answer);
        // The free subscription comes first so that the card to cancel has index 1. Cancelling the
        // wrong card would show up as course 101 in the path, or as no request at all.
        MySubscriptionPage *page = open(userWith({enrolment("free", 101, 1), enrolment(type, 135, 1)}));
        QVERIFY(page);
        QVERIFY(cancelCard(page, 1));

        // The request names the course, the enrolment and the account's number.
        QVERIFY(!cancellations().isEmpty());
        // The first request is enough to look at, as a dropped connection may have been sent more
        // than once.
        const RecordedRequest request = cancellations().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, cancelPath(type, 135));
        QCOMPARE(request.query().queryItemValue("phone"), kPhone);

        QVERIFY(!waitingDialogOpen());
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList{text});
        // The kind carries the rule for the student: a back-proof result can be left only by its
        // ok, an ordinary dialog in other ways too.
        QCOMPARE(dialog->kind(), result ? RouteKind::BackProofDialog : RouteKind::Dialog);
        // The result or the error stands over the confirmation.
        QVERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().at(nav().depth() - 2)));

        if (result) {
            // Neither the back action nor the scrim closes a result.
            nav().back();
            nav().scrimClicked(dialog);
            QCOMPARE(nav().top(), dialog);
            return;
        }
        // The error's "ok" leaves the confirmation, and "yes" can be tried again.
        dialog->ok();
        QTRY_VERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
        QVERIFY(!page->cancelling());
        // The second try gets a fixed 500, whatever the row's first answer was; it only has to
        // end, so that the signal comes once more.
        m_service->on("POST", cancelPath(type, 135).mid(4), FakeResponse::withStatus(500));
        QSignalSpy finished(page, &MySubscriptionPage::cancellationFinished);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QVERIFY(finished.wait(5000));
        // At least two, one for each yes, and possibly more where a dropped request was sent
        // again.
        QVERIFY(cancellations().size() >= 2);
    }

    // The waiting dialog can be clicked away while the request runs; "yes" is uncovered but
    // sends nothing more, and the answer, when it comes, closes nothing the student needs.
    void oneCancellationAtATime()
    {
        FakeResponse held = FakeResponse::json(QJsonObject{{"success", true}, {"error_code", 5}});
        // Keeps the request open until releaseHeld(), which leaves time to close the waiting
        // dialog and press yes again while it runs.
        held.hold = true;
        m_service->on("POST", cancelPath("zain", 135).mid(4), held);
        MySubscriptionPage *page = open(userWith({enrolment("zain", 135, 1)}));
        QVERIFY(page);
        page->unsubscribe(0);
        auto *confirmation = qobject_cast<UnsubscribeConfirmDialog *>(nav().top());
        QVERIFY(confirmation);
        QSignalSpy finished(page, &MySubscriptionPage::cancellationFinished);
        confirmation->yes();
        auto *waiting = qobject_cast<ProgressDialog *>(nav().top());
        QVERIFY(waiting);
        // Waits until the request has reached the service, so that closing the dialog afterwards
        // cannot come before it.
        QTRY_COMPARE(cancellations().size(), 1);

        nav().scrimClicked(waiting);
        QCOMPARE(nav().top(), confirmation);
        confirmation->yes();
        confirmation->yes();
        // Still cancelling although the waiting dialog is gone: the page's own flag blocks a
        // second request, not the dialog that covers the button.
        QVERIFY(page->cancelling());
        QCOMPARE(nav().top(), confirmation);

        m_service->releaseHeld();
        QVERIFY(finished.wait(5000));
        // Counted after the answer has been handled, so a second request queued by the extra
        // clicks would show here.
        QCOMPARE(cancellations().size(), 1);
        // The confirmation is still there beneath the error.
        QCOMPARE(nav().at(nav().depth() - 2), confirmation);
        QCOMPARE(qobject_cast<DialogMessage *>(nav().top())->textKeys(), QStringList{"spay_unknown_error"});
    }

    // Free and mBok subscriptions run out by themselves: there is nothing to send.
    void aSubscriptionWithoutCancellation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("free") << "free";
        QTest::newRow("mbok") << "mbok";
        // A type the program does not know is treated like free: it gets the message and no
        // request.
        QTest::newRow("unknown") << "visa";
    }
    void aSubscriptionWithoutCancellation()
    {
        QFETCH(QString, type);
        MySubscriptionPage *page = open(userWith({enrolment(type, 137, 1)}));
        QVERIFY(page);
        // The outcome is signalled even though nothing is sent, so cancelCard() returns true here
        // as it does after a real answer.
        QVERIFY(cancelCard(page, 0));
        QVERIFY(!waitingDialogOpen());
        QCOMPARE(qobject_cast<DialogMessage *>(nav().top())->textKeys(),
                 QStringList{"my_subscription_cannot_cancel"});
        QTest::qWait(50);
        QVERIFY(cancellations().isEmpty());
        // The flag may not stay set on this way out, or no other card could be cancelled
        // afterwards.
        QVERIFY(!page->cancelling());
    }

    // Without a phone number the operator cannot be told whose subscription it is.
    void anAccountWithoutPhone_data()
    {
        QTest::addColumn<QJsonValue>("phone");
        // userWith() leaves the key out for this row, while the next one writes it as null.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("empty") << QJsonValue(QString());
    }
    void anAccountWithoutPhone()
    {
        QFETCH(QJsonValue, phone);
        MySubscriptionPage *page = open(userWith({enrolment("zain", 135, 1)}, QStringLiteral("Noor"), phone));
        QVERIFY(page);
        // Absent, null and empty all come out as empty text, so one check is enough to refuse the
        // cancellation.
        QCOMPARE(page->phoneNumber(), QString());
        page->unsubscribe(0);
        // The message comes in place of the confirmation, so the student is not asked to agree to
        // something that cannot be sent.
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList{"my_subscription_phone_needed"});
        QTest::qWait(50);
        QVERIFY(cancellations().isEmpty());
    }

    // After a cancellation the student lands on a fresh main screen whose account no longer
    // lists it, whichever screen the program started from.
    void theResultReloadsEverything_data()
    {
        QTest::addColumn<bool>("loadingFirst");
        QTest::newRow("loading screen first") << true;
        QTest::newRow("main screen first (signed in during this run)") << false;
    }
    void theResultReloadsEverything()
    {
        QFETCH(bool, loadingFirst);
        // The general answers go in first, because the later on() calls replace some of them with
        // the ones this test controls.
        scriptHealthyService(*m_service, 1);
        m_service->on("GET", QStringLiteral("/ads"), FakeResponse::json(adsAnswer(false)));
        // The service's own record of the subscription, which the cancellation ends.
        const auto cancelled = std::make_shared<bool>(false);
        // Each handler holds its own share of the flag, so it lives as long as the service keeps
        // the handlers, even once this function has returned.
        m_service->on("GET", QStringLiteral("/auth/user"), [cancelled](const RecordedRequest &) {
            return FakeResponse::json(*cancelled
                                          ? userWith({enrolment("spay", 136, 1)})
                                          : userWith({enrolment("zain", 135, 1), enrolment("spay", 136, 1)}));
        });
        // Answering the cancellation flips the flag, so the next request for the account lists
        // course 136 only. The new main screen can show the right list only if it asks again.
        m_service->on("POST", cancelPath("zain", 135).mid(4), [cancelled](const RecordedRequest &) {
            *cancelled = true;
            return FakeResponse::json(QJsonObject{{"success", true}, {"error_code", 0}});
        });

        const QJsonObject before = userWith({enrolment("zain", 135, 1), enrolment("spay", 136, 1)});
        // The loading screen reaches the main screen by itself through the scripted answers, so
        // this row waits for it; the other row pushes the main screen directly and passes the wait
        // at once.
        if (loadingFirst)
            nav().push(new LoadingScreen(*m_app), QStringLiteral("loading"));
        QTRY_VERIFY(qobject_cast<NavigationHomeScreen *>(nav().top()) || !loadingFirst);
        if (!loadingFirst)
            nav().push(
                new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(3)), before, 2),
                QStringLiteral("loading-screen"));
        // Watched, not compared: the fresh main screen may be made where the old one was.
        const QPointer<Screen> oldHome = nav().top();

        // Gets the account as it was before the cancellation, so card 0 is the zain subscription
        // of course 135.
        MySubscriptionPage *page = open(before);
        QVERIFY(page);
        QVERIFY(cancelCard(page, 0));
        auto *result = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(result);
        result->ok();

        const auto reloaded = [&] {
            // Depth and type alone would not do: with the loading screen first, the old stack
            // without the subscription page also has two entries with a main screen on top. Only
            // the death of the old main screen proves that a new one was made.
            return nav().depth() == 2 && qobject_cast<NavigationHomeScreen *>(nav().top()) &&
                   oldHome.isNull();
        };
        QTRY_VERIFY2(reloaded(), qPrintable(nav().routeNames().join(QLatin1Char(' '))));
        // The bottom is a loading screen in both rows, also where the program started from the
        // main screen.
        QVERIFY(qobject_cast<LoadingScreen *>(nav().at(0)));
        const auto *home = qobject_cast<NavigationHomeScreen *>(nav().top());
        // A missing member on the way gives an undefined value and in the end an empty array, so a
        // wrong record fails the size check before the first entry is read.
        const QJsonArray listed = home->userRecord()["userInfo"]["data"]["userEnrolment"]["data"].toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)["courseId"].toInt(), 136);
    }
};

// The moc output comes in after the class, as is needed for a Q_OBJECT class that is declared in a
// source file.
QIRO_GUI_TEST_MAIN(TestMySubscriptions)
#include "tst_mysubscriptions.moc"
