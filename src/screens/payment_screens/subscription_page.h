#pragma once

#include "app/routes.h"
#include "app/screen.h"
#include "screens/payment_screens/subscription_choice.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;
class FreeEnrolmentDialog;

// The panel in which a student who is not subscribed chooses how to subscribe to a course: the
// course's active methods that suit the student, or that a subscription already runs. Free
// enrolment happens here; a paid channel opens its plan sheet.
class SubscriptionPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SubscriptionPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::SubscriptionPage::Body body READ body NOTIFY bodyChanged)
    // "subscription_methods" above the list of every method.
    Q_PROPERTY(bool titled READ titled NOTIFY bodyChanged)
    // [{channel, logo, titleKey, literalTitle, subtitleKey, days}]: "literalTitle" when the title is
    // not translated ("Zain", "MTN"); "days" (the free entry only) follows the subtitle.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY bodyChanged)
    // The running subscription, for the already-subscribed view.
    Q_PROPERTY(QString enrolmentType READ enrolmentType NOTIFY bodyChanged)
    Q_PROPERTY(QString enrolEndDate READ enrolEndDate NOTIFY bodyChanged)

public:
    enum class Body
    {
        Waiting,
        Failed,
        PhoneNeeded,
        Methods,
        AlreadySubscribed
    };
    Q_ENUM(Body)

    SubscriptionPage(MyApp &app, int courseId, QString courseName, QJsonValue enrolmentMethods,
                     QJsonValue userEnrolmentInfo);
    SubscriptionPage(MyApp &app, const Course &course);
    ~SubscriptionPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] bool titled() const { return m_titled; }
    [[nodiscard]] QVariantList entries() const { return m_entries; }
    [[nodiscard]] QString enrolmentType() const;
    [[nodiscard]] QString enrolEndDate() const;
    [[nodiscard]] int courseId() const { return m_courseId; }
    [[nodiscard]] const subscription::ChannelLists &lists() const { return m_lists; }
    [[nodiscard]] const QJsonValue &userResponse() const { return m_userResponse; }
    [[nodiscard]] bool isEnrolling() const { return m_isEnrolling; }

    // The view's actions.
    Q_INVOKABLE void choose(int entry);
    Q_INVOKABLE void closePanel();

    // Loads the user record and decides the body with it.
    QCoro::Task<> getUserInfo();
    // The free-enrolment dialog's "confirm_subscription".
    QCoro::Task<> checkAndConfirmFreeEnrolment();
    // The success message's "ok": back to the course, now enrolled. One run at a time.
    QCoro::Task<> loadCourseForFreeEnrolment();

Q_SIGNALS:
    void bodyChanged();
    void enrollingChanged();
    // A flow of this panel has finished its step (for tests and benchmarks).
    void flowFinished();

private:
    enum Flows
    {
        UserFlow = 1,
        FreeFlow,
        ReturnFlow
    };

    void decide();
    void setEnrolling(bool enrolling);
    void openPlanSheet(PaymentChannel::Value channel);
    void openFreeEnrolmentDialog();

    MyApp &m_app;
    int m_courseId;
    QString m_courseName;
    QJsonValue m_userEnrolmentInfo;
    subscription::ChannelLists m_lists;
    std::optional<subscription::UserAnswer> m_user;
    std::optional<QString> m_userOperator;
    QJsonValue m_userResponse;
    Body m_body = Body::Waiting;
    bool m_titled = false;
    QVariantList m_entries;
    bool m_isEnrolling = false;
    bool m_returning = false;
    QPointer<FreeEnrolmentDialog> m_freeDialog;
};

// Confirms a free enrolment: its length, "cancel" and "confirm_subscription", and a thin
// progress bar while the enrolment is sent. Only its buttons close it.
class FreeEnrolmentDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FreeEnrolmentDialogState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(int days READ days CONSTANT)
    Q_PROPERTY(bool enrolling READ enrolling NOTIFY enrollingChanged)

public:
    FreeEnrolmentDialog(SubscriptionPage &chooser, int days);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::BackProofDialog; }

    [[nodiscard]] int days() const { return m_days; }
    [[nodiscard]] bool enrolling() const;

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void enrollingChanged();

private:
    QPointer<SubscriptionPage> m_chooser;
    int m_days;
};

} // namespace qiro
