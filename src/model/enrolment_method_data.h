#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One way to enrol in a course (a subscription method).
struct EnrolmentListData
{
    std::optional<int> enrolmentId;             // "identifier", the enrolment method id of the payment paths
    std::optional<QString> enrolType;           // "enrolType", the method's channel
    std::optional<int> enrolmentDuration;       // "enrolmentDuration", in days
    std::optional<int> enrolmentCost;           // "enrolmentCost"
    std::optional<int> status;                  // "status"
    std::optional<bool> enrolmentIsAutoRenewal; // "isAutoRenewal"

    // Replaces the list with the methods of a course's "courseEnrolmentMethods" object ("data" array).
    [[nodiscard]] static FillResult enrolmentData(QList<EnrolmentListData> &enrolmentMethodData,
                                                  const QJsonValue &json);

    friend bool operator==(const EnrolmentListData &, const EnrolmentListData &) = default;
};

} // namespace qiro
