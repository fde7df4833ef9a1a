#pragma once

#include "app/load_status.h"
#include "app/screen.h"
#include "screens/payment_screens/plan_sheet.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// mBok's plans. Only a signed-in student goes on to the payment; anyone else is asked to sign
// in or create an account first, since the wallet belongs to the account.
class MbokServicePage final : public PlanSheet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MbokServicePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    MbokServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                    QJsonValue userResponse);

protected:
    void open(const ChosenPlan &plan) override;
};

// Who subscribes to what, for how long and at what cost, and one button that pays it from the
// student's mBok wallet. The service checks the balance and answers whether it went through.
class MbokPaymentPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MbokPaymentPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::LoadStatus::Value status READ status NOTIFY statusChanged)
    // [{labelKey, value, unitKey}], the six rows; an empty value is not known.
    Q_PROPERTY(QVariantList summary READ summary NOTIFY statusChanged)
    Q_PROPERTY(bool subscribing READ subscribing NOTIFY subscribingChanged)

public:
    MbokPaymentPage(MyApp &app, int courseId, QString courseName, int enrolmentId, int enrolmentDuration,
                    int enrolmentCost);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] LoadStatus::Value status() const { return m_status; }
    [[nodiscard]] QVariantList summary() const;
    [[nodiscard]] bool subscribing() const { return m_isSubscribing; }

    // The subscribe button.
    Q_INVOKABLE void subscribe();
    Q_INVOKABLE void closePage();

    // Loads the student's record for the summary and the phone number the payment is sent with.
    QCoro::Task<> getUserInfo();
    QCoro::Task<> courseInitSubscription(int courseId, int enrolmentId);

Q_SIGNALS:
    void statusChanged();
    void subscribingChanged();
    // A flow of this screen has finished its step (for tests).
    void flowFinished();

private:
    enum Flows
    {
        UserFlow = 1,
        SubscribeFlow
    };

    void setSubscribing(bool subscribing);
    // Brings the student back to the main screen as it was, once the payment went through.
    void returnToMainScreen();

    MyApp &m_app;
    int m_courseId;
    QString m_courseName;
    int m_enrolmentId;
    int m_enrolmentDuration;
    int m_enrolmentCost;
    LoadStatus::Value m_status = LoadStatus::Waiting;
    std::optional<QString> m_userFullName;
    std::optional<QString> m_userEmail;
    std::optional<QString> m_userPhoneNumber;
    bool m_isSubscribing = false;
};

} // namespace qiro
