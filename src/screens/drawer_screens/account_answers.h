#pragma once

#include "services/request_result.h"

#include <QString>

namespace qiro {

// How the service judged a cancellation, read from its answer by the channel's own rules.
namespace unsubscribe {

enum class Verdict
{
    Cancelled,      // the subscription has ended: the result dialog, then the reload
    NoSubscription, // the operator had none to end (MTN): shown as such, then the same reload
    Failed,         // the channel's error text; the confirmation stays for another try
};

struct Judgement
{
    Verdict verdict = Verdict::Failed;
    QString textKey;

    friend bool operator==(const Judgement &, const Judgement &) = default;
};

// The channels whose subscriptions can be cancelled from the program.
[[nodiscard]] bool cancellable(const QString &enrolmentType);
// The answer of the cancellation request of `enrolmentType` (one of the cancellable ones). An
// answer that never came, a status code instead of JSON, or one without the members read all
// count as the channel's failure.
[[nodiscard]] Judgement judge(const QString &enrolmentType, const RequestResult &answer);

} // namespace unsubscribe

// Whether the service saved the profile: its answer's "status" is the number 1.
[[nodiscard]] bool profileSaved(const RequestResult &answer);

} // namespace qiro
