#include "model/enrolment_method_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult EnrolmentListData::enrolmentData(QList<EnrolmentListData> &enrolmentMethodData,
                                            const QJsonValue &json)
{
    enrolmentMethodData.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(enrolmentMethodData, data,
                               [](fill::ElementReader &in, EnrolmentListData &method) {
                                   in.read("identifier"_L1, method.enrolmentId);
                                   in.read("enrolType"_L1, method.enrolType);
                                   in.read("enrolmentDuration"_L1, method.enrolmentDuration);
                                   in.read("enrolmentCost"_L1, method.enrolmentCost);
                                   in.read("status"_L1, method.status);
                                   in.read("isAutoRenewal"_L1, method.enrolmentIsAutoRenewal);
                               });
}

} // namespace qiro
