#include "screens/payment_screens/plan_sheet.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "screens/payment_screens/spay_payment_page.h"
#include "screens/payment_screens/zain_payment_page.h"

namespace qiro {

PlanSheet *PlanSheet::make(MyApp &app, PaymentChannel::Value channel, int courseId, const QString &courseName,
                           const QList<EnrolmentListData> &plans, const QJsonValue &userResponse,
                           bool fromFullList)
{
    PlanSheet *sheet = nullptr;
    switch (channel) {
    case PaymentChannel::Mbok:
        sheet = new MbokServicePage(app, courseId, courseName, plans, userResponse);
        break;
    case PaymentChannel::Mtn:
        sheet = new MtnServicePage(app, courseId, courseName, plans, userResponse);
        break;
    case PaymentChannel::Sudani:
        sheet = new SpayServicePage(app, courseId, courseName, plans, userResponse);
        break;
    case PaymentChannel::Zain:
        sheet = new ZainServicePage(app, courseId, courseName, plans, userResponse);
        break;
    case PaymentChannel::Free:
        break;
    }
    // Sudani's sheet over the list of every method stays narrow.
    if (sheet && channel == PaymentChannel::Sudani && fromFullList)
        sheet->m_maximumWidth = 500;
    return sheet;
}

bool PlanSheet::offered(PaymentChannel::Value channel)
{
    return channel != PaymentChannel::Free;
}

PlanSheet::PlanSheet(MyApp &app, PaymentChannel::Value channel, int courseId, QString courseName,
                     QList<EnrolmentListData> plans, QJsonValue userResponse)
    : m_app(app), m_channel(channel), m_texts(payment::sheetTexts(channel).value_or(payment::SheetTexts{})),
      m_courseId(courseId), m_courseName(std::move(courseName)), m_plans(std::move(plans)),
      m_userResponse(std::move(userResponse))
{
}

QUrl PlanSheet::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/PlanSheet.qml"));
}

QVariantList PlanSheet::plans() const
{
    QVariantList rows;
    rows.reserve(m_plans.size());
    for (const EnrolmentListData &plan : m_plans) {
        rows.append(QVariantMap{{QStringLiteral("days"), plan.enrolmentDuration.value_or(0)},
                                {QStringLiteral("cost"), plan.enrolmentCost.value_or(0)}});
    }
    return rows;
}

void PlanSheet::choose(int row)
{
    if (isClosed() || row < 0 || row >= m_plans.size())
        return;
    const EnrolmentListData &plan = m_plans.at(row);
    open(ChosenPlan{m_courseId, m_courseName, plan.enrolmentId.value_or(0),
                    plan.enrolmentDuration.value_or(0), plan.enrolmentCost.value_or(0),
                    plan.enrolmentIsAutoRenewal.value_or(false), m_userResponse});
}

void PlanSheet::closeSheet()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
