#pragma once

#include "screens/payment_screens/subscription_choice.h"

#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

namespace qiro {

// The plan a student picked on a channel's plan sheet, with what the payment screen needs to
// go on: the course, the plan's terms, and the user answer the chooser loaded.
struct ChosenPlan
{
    int courseId = 0;
    QString courseName;
    int enrolmentId = 0;
    int duration = 0; // days
    int cost = 0;     // in the channel's currency
    bool autoRenewal = false;
    QJsonValue userResponse;
};

namespace payment {

// How a channel's plans are listed: the sheet's title, the words after a plan's length and
// cost, the line under each plan, and the channel's logo (a resource URL). Keys are
// translation keys.
struct SheetTexts
{
    QString planTitleKey;
    QString dayWordKey;
    QString messageKey;
    QString currencyWordKey;
    QString logo;
};

// The texts of an operator's payment card: its header and the pieces of its terms notice.
// "autoRenewalKey" is empty for a channel whose notice never speaks of renewal.
struct CardTexts
{
    QString headerKey;
    QString toServiceKey;
    QString toCourseKey;
    QString periodKey;
    QString priceKey;
    QString autoRenewalKey;
};

// For Sudani, Zain, MTN and mBok; the free channel has no sheet.
[[nodiscard]] std::optional<SheetTexts> sheetTexts(PaymentChannel::Value channel);
// For Sudani, Zain and MTN; mBok shows a summary instead of a card.
[[nodiscard]] std::optional<CardTexts> cardTexts(PaymentChannel::Value channel);

using Translate = std::function<QString(const QString &key)>;

// What the student agrees to, in one sentence: the service (for a renewing plan) or the course,
// the length, the price and, where the channel says so, that it renews by itself. The course
// name keeps its own direction inside a sentence of the other script.
[[nodiscard]] QString termsNotice(const CardTexts &texts, const SheetTexts &words, const ChosenPlan &plan,
                                  const Translate &translate);

// What an operator's card shows of the plan, in the current language: its length and its price
// (the two halves of the plan line) and the terms notice. Nothing for a channel without a card.
struct CardLines
{
    QString length;
    QString price;
    QString notice;
};
[[nodiscard]] std::optional<CardLines> cardLines(PaymentChannel::Value channel, const ChosenPlan &plan);

// The phone number of a signed-in user answer (its "code" is 200), which the payment screens
// show and do not let the student change; nothing for anyone else.
[[nodiscard]] std::optional<QString> signedInPhone(const QJsonValue &userResponse);

// Whether a user answer is that of a signed-in student.
[[nodiscard]] bool isSignedIn(const QJsonValue &userResponse);

} // namespace payment
} // namespace qiro
