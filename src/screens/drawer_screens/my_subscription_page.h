#pragma once

#include "app/screen.h"
#include "model/user_enrolment_list_data.h"
#include "screens/drawer_screens/account_answers.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;
class ProgressDialog;
class UnsubscribeConfirmDialog;

// The signed-in student's running subscriptions, one card each, and the cancellation of those
// paid through an operator. The list is the one the account tab was given; it changes only
// through the reload that follows a cancellation.
class MySubscriptionPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MySubscriptionPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    // "" when the account has no name: the view shows the no-name text.
    Q_PROPERTY(QString fullName READ fullName CONSTANT)
    // "" when the account has no phone number: the view shows the not-provided text.
    Q_PROPERTY(QString phoneNumber READ phoneNumber CONSTANT)
    // The cards, in the answer's order: each {typeKey, active, picture}.
    Q_PROPERTY(QVariantList cards READ cards CONSTANT)

public:
    // The account tab hands on the catalogue's answer as well; this screen has no use for it.
    MySubscriptionPage(MyApp &app, const RequestResult &courseResponse, const QJsonValue &userResponse,
                       QString languageCode, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] QString fullName() const { return m_fullName.value_or(QString()); }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber.value_or(QString()); }
    [[nodiscard]] QVariantList cards() const;
    [[nodiscard]] const QList<UserEnrolmentListData> &shownEnrolments() const { return m_enrolments; }
    [[nodiscard]] QString languageCode() const { return m_languageCode; }
    // A cancellation is under way: "yes" does nothing until it has an answer.
    [[nodiscard]] bool cancelling() const { return m_cancelling; }

    // The picture of a channel: its own where the program has one, the free entry's badge
    // otherwise.
    [[nodiscard]] static QString channelPicture(const QString &enrolmentType);

    // The card's cancel button: the confirmation, or why nothing can be sent.
    Q_INVOKABLE void unsubscribe(int card);
    Q_INVOKABLE void closePage();

Q_SIGNALS:
    // A cancellation has shown its outcome (for tests).
    void cancellationFinished();

private:
    void getUserEnrolmentData(const QJsonValue &userResponse);
    void getData(const QJsonValue &userResponse);
    // "Yes" of the confirmation of card `card`.
    QCoro::Task<> cancel(int card);
    void closeWaitingDialog();
    void showError(const QString &textKey);
    void showResult(const QString &textKey);
    // The result's "ok": back to the first screen, which loads everything again.
    void reload();

    MyApp &m_app;
    QString m_languageCode;
    std::optional<QString> m_fullName;
    std::optional<QString> m_phoneNumber;
    QList<UserEnrolmentListData> m_enrolments;
    bool m_cancelling = false;
    QPointer<ProgressDialog> m_waiting;
};

// The question before a cancellation; its "yes" is the subscriptions screen's to answer.
class UnsubscribeConfirmDialog : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UnsubscribeConfirmDialogState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    using Screen::Screen;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    Q_INVOKABLE void yes();
    Q_INVOKABLE void no();

Q_SIGNALS:
    void yesPressed();
};

} // namespace qiro
