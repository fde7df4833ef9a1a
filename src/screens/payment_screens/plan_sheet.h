#pragma once

#include "app/screen.h"
#include "model/enrolment_method_data.h"
#include "screens/payment_screens/payment_plan.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// One channel's plans for a course, each with its length and cost, in the service's order; a
// click on a plan opens the channel's payment screen. Each channel is a subclass that knows its
// payment screen; the texts come from the channel's row of one table.
class PlanSheet : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlanSheetState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
    Q_PROPERTY(QString dayWordKey READ dayWordKey CONSTANT)
    Q_PROPERTY(QString messageKey READ messageKey CONSTANT)
    Q_PROPERTY(QString currencyWordKey READ currencyWordKey CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    // [{days, cost}], one per plan.
    Q_PROPERTY(QVariantList plans READ plans CONSTANT)
    // The widest the sheet may be (0: as wide as the window allows).
    Q_PROPERTY(int maximumWidth READ maximumWidth CONSTANT)

public:
    // A sheet for each channel that this build can take a payment through; null for the rest.
    [[nodiscard]] static PlanSheet *make(MyApp &app, PaymentChannel::Value channel, int courseId,
                                         const QString &courseName, const QList<EnrolmentListData> &plans,
                                         const QJsonValue &userResponse, bool fromFullList);
    // Whether make() has a sheet for the channel, so that the chooser offers only what leads on.
    [[nodiscard]] static bool offered(PaymentChannel::Value channel);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::BottomSheet; }

    [[nodiscard]] QString titleKey() const { return m_texts.planTitleKey; }
    [[nodiscard]] QString dayWordKey() const { return m_texts.dayWordKey; }
    [[nodiscard]] QString messageKey() const { return m_texts.messageKey; }
    [[nodiscard]] QString currencyWordKey() const { return m_texts.currencyWordKey; }
    [[nodiscard]] QString logo() const { return m_texts.logo; }
    [[nodiscard]] QVariantList plans() const;
    [[nodiscard]] int maximumWidth() const { return m_maximumWidth; }
    [[nodiscard]] PaymentChannel::Value channel() const { return m_channel; }

    // A click on the plan at `row`.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void closeSheet();

protected:
    PlanSheet(MyApp &app, PaymentChannel::Value channel, int courseId, QString courseName,
              QList<EnrolmentListData> plans, QJsonValue userResponse);

    // Opens what follows the plan: the channel's payment screen.
    virtual void open(const ChosenPlan &plan) = 0;

    MyApp &m_app;

private:
    PaymentChannel::Value m_channel;
    payment::SheetTexts m_texts;
    int m_courseId;
    QString m_courseName;
    QList<EnrolmentListData> m_plans;
    QJsonValue m_userResponse;
    int m_maximumWidth = 0;
};

} // namespace qiro
