/*
 * Checks the text logic behind the payment screens without opening a window: the wording of the
 * notice on an operator's card, which channels have card and sheet texts at all, and which phone
 * number is taken from a user answer. The notice builder looks its words up through a function it
 * is handed, and here that function only echoes the key, so the expected strings spell out the
 * order of keys and values. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same name once for each row.
 */
#include "language/bidi_text.h"
#include "screens/payment_screens/payment_plan.h"

#include <QJsonObject>
#include <QTest>

using namespace qiro;

// The channel travels through the test table by value, so its type has to be known to Qt's
// meta-type system. The macro must stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(qiro::PaymentChannel::Value)

namespace {

// Each key stands for itself, in brackets, so the test sees which text goes where.
QString bracketed(const QString &key)
{
    return QLatin1Char('[') + key + QLatin1Char(']');
}

} // namespace

// The sentence an operator's card shows before the student pays, and the phone number the card
// takes from the chooser's user answer.
class TestPaymentPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void termsNotice_data()
    {
        QTest::addColumn<PaymentChannel::Value>("channel");
        QTest::addColumn<bool>("autoRenewal");
        QTest::addColumn<QString>("expected");
        // The notice wraps the course name so that Arabic and Latin text do not reorder each
        // other. The expected text uses the same helper instead of spelling out invisible control
        // characters.
        const QString course = bidi::isolate(QStringLiteral("فيزياء 1"));
        QTest::newRow("zain renewing") << PaymentChannel::Zain << true
                                       << "[zain_subscribe_to_qiro]QIRO [zain_subscribe_period]30 "
                                          "[zain_subscription_day][zain_subscribe_price]1000 "
                                          "[zain_subscription_currency][zain_subscribe_auto]";
        // The keys for Sudani begin with "spay", not with the channel's name.
        QTest::newRow("sudani renewing") << PaymentChannel::Sudani << true
                                         << "[spay_subscribe_to_qiro]QIRO [spay_subscribe_period]30 "
                                            "[spay_subscription_day][spay_subscribe_price]1000 "
                                            "[spay_subscription_currency][spay_subscribe_auto]";
        // MTN never speaks of renewal: the notice ends with the currency word.
        QTest::newRow("mtn renewing") << PaymentChannel::Mtn << true
                                      << "[mtn_subscribe_to_qiro]QIRO [mtn_subscribe_period]30 "
                                         "[mtn_subscription_day][mtn_subscribe_price]1000 "
                                         "[mtn_subscription_currency]";
        // Without renewal the course name takes the place of QIRO, the first key ends in
        // "subject", and the closing renewal key is gone.
        QTest::newRow("zain once") << PaymentChannel::Zain << false
                                   << "[zain_subscribe_to_subject]" + course +
                                          " [zain_subscribe_period]30 [zain_subscription_day]"
                                          "[zain_subscribe_price]1000 [zain_subscription_currency]";
        QTest::newRow("mtn once") << PaymentChannel::Mtn << false
                                  << "[mtn_subscribe_to_subject]" + course +
                                         " [mtn_subscribe_period]30 [mtn_subscription_day]"
                                         "[mtn_subscribe_price]1000 [mtn_subscription_currency]";
    }
    void termsNotice()
    {
        QFETCH(PaymentChannel::Value, channel);
        QFETCH(bool, autoRenewal);
        QFETCH(QString, expected);
        // Of the plan's numbers only 30 and 1000 reach an expected text; 7 and 72 are there so
        // that a mix-up of fields shows.
        const ChosenPlan plan{7, QStringLiteral("فيزياء 1"), 72, 30, 1000, autoRenewal, {}};
        const auto card = payment::cardTexts(channel);
        const auto words = payment::sheetTexts(channel);
        // A failed check leaves the slot here, so neither value is dereferenced below when it is
        // empty.
        QVERIFY(card && words);
        QCOMPARE(payment::termsNotice(*card, *words, plan, bracketed), expected);
    }

    // mBok pays from the wallet on a summary of its own; the free channel has no sheet at all.
    void onlyTheOperatorsHaveACard()
    {
        QVERIFY(!payment::cardTexts(PaymentChannel::Mbok));
        QVERIFY(!payment::cardTexts(PaymentChannel::Free));
        QVERIFY(payment::sheetTexts(PaymentChannel::Mbok));
        QVERIFY(!payment::sheetTexts(PaymentChannel::Free));
    }

    void signedInPhone_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("given");
        // The number sits three levels down: userInfo, then data, then userPhoneNumber.
        const QJsonObject record{
            {"userInfo", QJsonObject{{"data", QJsonObject{{"userPhoneNumber", "249912345678"}}}}}};
        QJsonObject signedIn = record;
        signedIn.insert("code", 200);
        QJsonObject signedOut = record;
        signedOut.insert("code", 401);
        QJsonObject noPhone{{"code", 200}, {"userInfo", QJsonObject{{"data", QJsonObject{}}}}};
        QTest::newRow("signed in") << signedIn << "249912345678" << true;
        // Whatever the record holds, a student who is not signed in types a number.
        QTest::newRow("not signed in") << signedOut << "" << false;
        QTest::newRow("no number") << noPhone << "" << false;
    }
    void signedInPhone()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, phone);
        QFETCH(bool, given);
        const std::optional<QString> found = payment::signedInPhone(user);
        QCOMPARE(found.has_value(), given);
        // An empty optional must not be dereferenced, so the text is compared only where a number
        // is expected.
        if (given)
            QCOMPARE(*found, phone);
    }
};

QTEST_GUILESS_MAIN(TestPaymentPlan)
#include "tst_paymentplan.moc"
